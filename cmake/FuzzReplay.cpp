// Runs a fuzz target once over every file of its committed corpus, so builds
// without libFuzzer keep the inputs that once failed as regression tests.
// Under LeakSanitizer the heap is searched after every input, as libFuzzer
// does, so a leak is reported at the input that made it rather than once for
// the whole corpus at exit.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) int __lsan_do_recoverable_leak_check();

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  int inputs = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i])) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++inputs;
      if (__lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check() != 0) {
        std::fprintf(stderr, "leak after input %s\n", entry.path().c_str());
        return 1;
      }
    }
  }
  std::printf("%d inputs replayed\n", inputs);
  return inputs > 0 ? 0 : 1;
}

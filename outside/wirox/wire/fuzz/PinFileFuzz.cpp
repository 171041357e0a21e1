// The certificate pin file as a user, another program or a cut write may
// leave it: looking an endpoint up, then pinning one. A pin just written is
// found again and leaves every other endpoint's pin as it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzScratch.h"
#include "PinStore.h"

namespace {

const char kKnown[] = "10.1.1.1:6605";
const char kNew[] = "10.2.2.2:6605";
const char kFingerprint[] = "5f0c8a1d9e3b7a2c4d6e8f0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e";

std::string PinFilePath() {
  static const std::string path = FuzzScratch::Path("pins");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = PinFilePath();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  wiroxwire::PinStore store(path);
  std::string knownBefore, knownAfter, pinned;
  const auto knownVerdict = store.Find(kKnown, kFingerprint, &knownBefore);
  if (store.Check(kNew, kFingerprint, &pinned) == wiroxwire::PinStore::Verdict::Pinned) {
    if (store.Find(kNew, kFingerprint, &pinned) != wiroxwire::PinStore::Verdict::Matches) __builtin_trap();
    if (store.Find(kKnown, kFingerprint, &knownAfter) != knownVerdict || knownAfter != knownBefore) __builtin_trap();
  }
  std::filesystem::remove(path);
  return 0;
}

// The test executable doubles as a child process for the process tests:
// "--kernel-child echo <file> <args...>" writes its arguments to <file>, one a
// line; "--kernel-child mutex <name>" creates the named mutex and exits with
// 7 when it existed already, else 3.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qw/Paths.h"
#include "win/kernel.h"

namespace {

std::vector<std::string> OwnArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  size_t start = 0;
  while (start < raw.size()) {
    const size_t end = raw.find('\0', start);
    arguments.push_back(raw.substr(start, end - start));
    start = end == std::string::npos ? raw.size() : end + 1;
  }
  return arguments;
}

int RunChild(const std::vector<std::string>& arguments) {
  if (arguments.size() >= 4 && arguments[2] == "echo") {
    std::ofstream out(arguments[3]);
    for (size_t i = 4; i < arguments.size(); ++i) out << arguments[i] << '\n';
    return 0;
  }
  if (arguments.size() >= 4 && arguments[2] == "mutex") {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, qw::Utf8ToWide(arguments[3]).c_str());
    const bool existed = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
    return existed ? 7 : 3;
  }
  return 99;
}

const bool kChildModeChecked = [] {
  const auto arguments = OwnArguments();
  if (arguments.size() >= 2 && arguments[1] == "--kernel-child") ::_exit(RunChild(arguments));
  return true;
}();

}  // namespace

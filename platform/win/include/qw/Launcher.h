// Program starts (CreateProcess, ShellExecute, WinExec) go through one place,
// so tests can record them instead of launching.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qw {

struct LaunchRequest {
  std::string verb;                // "open" for ShellExecute, empty for CreateProcess and WinExec
  std::string program;             // native path of the program ("xdg-open" for documents)
  std::vector<std::string> argv;   // argv[0] included
  std::string directory;           // working folder; empty: the caller's
};

// Takes over every start: the hook answers whether the start succeeded. A
// recorded start looks like a process that has already ended with code 0.
// An empty hook restores real starts.
using LaunchHook = std::function<bool(const LaunchRequest&)>;
void SetLaunchHook(LaunchHook hook);

}  // namespace qw

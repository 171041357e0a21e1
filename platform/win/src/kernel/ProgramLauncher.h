// Starts programs for CreateProcess, ShellExecute and WinExec: with an
// argument vector through posix_spawn, never through a shell, unless a launch
// hook (qw/Launcher.h) takes the start over.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ProcessObject.h"
#include "qw/Launcher.h"

namespace qw {

// The started process, or null with `error` set (a Win32 error code).
// `environment` ("NAME=value" entries) replaces the caller's when given.
std::shared_ptr<ProcessObject> LaunchProgram(const LaunchRequest& request,
                                             const std::vector<std::string>* environment, DWORD& error);

// The native path of a program named on a command line: a path is mapped as
// given; a bare name is looked up in the program folder, then along PATH.
// A trailing ".exe" is dropped when only the name without it exists.
// Empty when nothing executable is found.
std::string ResolveProgram(const std::wstring& name, bool searchAllowed);

}  // namespace qw

// Records program starts (CreateProcess, ShellExecute, WinExec) instead of
// launching them, for the lifetime of the object.
#pragma once

#include <mutex>
#include <vector>

#include "qw/Launcher.h"

namespace qt {

class ProcessRecorder {
 public:
  ProcessRecorder();
  ~ProcessRecorder();
  ProcessRecorder(const ProcessRecorder&) = delete;
  ProcessRecorder& operator=(const ProcessRecorder&) = delete;

  // What was asked for, in order: verb, program, argv and folder.
  std::vector<qw::LaunchRequest> Launches() const;
  // Makes later starts fail (as a missing program would) or succeed again.
  void SetStartsSucceed(bool succeed);

 private:
  bool Record(const qw::LaunchRequest& request);

  mutable std::mutex mutex_;
  std::vector<qw::LaunchRequest> launches_;
  bool succeed_ = true;
};

}  // namespace qt

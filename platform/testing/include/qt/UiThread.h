// A thread with its own message queue on which a test runs code.
#pragma once

#include <functional>
#include <future>
#include <thread>

#include "win/base.h"

namespace qt {

// The thread runs a GetMessage loop until destroyed. Code handed to Run or
// RunAsync executes on it as a posted thread message, so it runs between
// messages, like any handler of that thread.
class UiThread {
 public:
  UiThread();
  ~UiThread();
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  DWORD ThreadId() const { return threadId_; }
  // Runs `work` on the thread and waits for it (without pumping the caller's queue).
  void Run(const std::function<void()>& work);
  std::future<void> RunAsync(std::function<void()> work);

 private:
  void Loop(std::promise<DWORD>& started);

  std::thread thread_;
  DWORD threadId_ = 0;
};

}  // namespace qt

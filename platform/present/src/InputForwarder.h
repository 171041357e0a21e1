// Hands input to the window system on a thread of its own: injecting may wait
// for a window thread (hit testing is sent to it), and the X thread must never
// wait for a window thread that may be waiting for the presenter.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qw::present {

class InputForwarder {
 public:
  InputForwarder();
  ~InputForwarder();
  InputForwarder(const InputForwarder&) = delete;
  InputForwarder& operator=(const InputForwarder&) = delete;

  // Runs `inject` after everything forwarded before it.
  void Forward(std::function<void()> inject);

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qw::present

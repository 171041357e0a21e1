#include "InputForwarder.h"

#include "qw/ThreadNames.h"

namespace qw::present {

InputForwarder::InputForwarder() : thread_([this] { Loop(); }) {}

InputForwarder::~InputForwarder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_one();
  thread_.join();
}

void InputForwarder::Forward(std::function<void()> inject) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(inject));
  }
  ready_.notify_one();
}

void InputForwarder::Loop() {
  qw::NameCurrentThread("input");
  for (;;) {
    std::function<void()> inject;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      inject = std::move(queue_.front());
      queue_.pop_front();
    }
    inject();
  }
}

}  // namespace qw::present

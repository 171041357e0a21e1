// Puts the platform clock in manual mode for the lifetime of the object.
#pragma once

#include <cstdint>
#include <functional>

namespace qt {

class ManualClock {
 public:
  ManualClock();
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  void Advance(uint64_t ms);
  uint64_t Now() const;

  // How many timed waits threads have gone to sleep in so far.
  uint64_t TimedWaitsBegun() const;
  // Returns once a thread goes to sleep in a timed wait after `count` were
  // begun (it has acted on the clock and waits again), or `done()` answers
  // true. Lets a test move the clock step by step without real-time bounds.
  void AwaitTimedWait(uint64_t count, const std::function<bool()>& done = {}) const;
};

}  // namespace qt

// Puts the platform clock in manual mode for the lifetime of the object.
#pragma once

#include <cstdint>

namespace qt {

class ManualClock {
 public:
  ManualClock();
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  void Advance(uint64_t ms);
  uint64_t Now() const;
};

}  // namespace qt

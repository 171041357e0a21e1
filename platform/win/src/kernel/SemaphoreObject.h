// A Win32 semaphore. State is guarded by qw::WaitMutex().
#pragma once

#include "qw/KernelObject.h"

namespace qw {

class SemaphoreObject : public KernelObject {
 public:
  SemaphoreObject(LONG initial, LONG maximum) : count_(initial), maximum_(maximum) {}

  bool IsWaitable() const override { return true; }
  bool IsSignaledFor(DWORD threadId) const override { return count_ > 0; }
  bool Acquire(DWORD threadId) override {
    --count_;
    return false;
  }

  // Takes WaitMutex() itself. False when the count would pass the maximum.
  bool Release(LONG count, LONG* previous);

 private:
  LONG count_;
  const LONG maximum_;
};

}  // namespace qw

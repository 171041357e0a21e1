// A Win32 event. State is guarded by qw::WaitMutex().
#pragma once

#include "qw/KernelObject.h"

namespace qw {

class EventObject : public KernelObject {
 public:
  EventObject(bool manualReset, bool initialState) : manualReset_(manualReset), signaled_(initialState) {}

  bool IsWaitable() const override { return true; }
  bool IsSignaledFor(DWORD threadId) const override { return signaled_ || pulseReleases_ > 0; }
  void Acquire(DWORD threadId) override;

  // These take WaitMutex() themselves.
  void Set();
  void Reset();
  void Pulse();

  // Called with WaitMutex() held by waits that include this event.
  void AddWaiter() { ++waiters_; }
  void RemoveWaiter();

 private:
  const bool manualReset_;
  bool signaled_;
  int waiters_ = 0;
  int pulseReleases_ = 0;  // waiters a pulse still lets through
};

}  // namespace qw

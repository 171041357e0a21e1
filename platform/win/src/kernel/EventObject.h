// A Win32 event. State is guarded by qw::WaitMutex().
#pragma once

#include <atomic>

#include "qw/KernelObject.h"

namespace qw {

class EventObject : public KernelObject {
 public:
  EventObject(bool manualReset, bool initialState) : manualReset_(manualReset), signaled_(initialState) {}

  bool IsWaitable() const override { return true; }
  bool IsSignaledFor(DWORD threadId) const override { return signaled_.load(std::memory_order_acquire); }
  bool Acquire(DWORD threadId) override;

  // These take WaitMutex() themselves.
  void Set();
  void Reset();
  void Pulse();

 private:
  const bool manualReset_;
  // Set raises it without WaitMutex() and takes the lock only when it was not
  // raised already: setting a signalled event changes no wait.
  std::atomic<bool> signaled_;
};

}  // namespace qw

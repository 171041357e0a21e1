// A callback and its user pointer, called under a lock so that once Set has
// returned the old pair is never called again. Callbacks may set slots again.
#pragma once

#include <mutex>
#include <utility>

namespace strell {

template <typename Fn>
class CallbackSlot {
 public:
  void Set(Fn fn, void* user) {
    std::lock_guard lock(lock_);
    fn_ = fn;
    user_ = user;
  }
  template <typename... Args>
  void Call(Args&&... args) {
    std::lock_guard lock(lock_);
    if (fn_) fn_(std::forward<Args>(args)..., user_);
  }
  // For a call that waits on the thread that may set the slot meanwhile (a
  // request sent to the UI thread): the pair is read under the lock, the call
  // made outside it.
  template <typename... Args>
  void CallOutsideLock(Args&&... args) {
    Fn fn;
    void* user;
    {
      std::lock_guard lock(lock_);
      fn = fn_;
      user = user_;
    }
    if (fn) fn(std::forward<Args>(args)..., user);
  }

 private:
  std::recursive_mutex lock_;
  Fn fn_ = nullptr;
  void* user_ = nullptr;
};

}  // namespace strell

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AutoLock.h"
#include "xAutoLock.h"

namespace {

// True when another thread can take the lock right now.
template <class Lock>
bool FreeForOthers(Lock& lock) {
  bool taken = false;
  std::thread probe([&] {
    if (lock.TryLockFor(0)) {
      taken = true;
      lock.Unlock();
    }
  });
  probe.join();
  return taken;
}

// Guards without a lock, among nested ones, neither take nor give back anything.
TEST(AutoLock, NestedAndNullGuardsOnOneThreadDoNotBlock) {
  CMutexLock lock;
  {
    CAutoLock outer(&lock);
    CAutoLock none(nullptr);
    CAutoLock inner(&lock);
    CAutoLock empty;
  }
  EXPECT_TRUE(FreeForOthers(lock));
}

TEST(MutexLock, TryLockForOnFreeLockSucceedsAtOnce) {
  CMutexLock lock;
  EXPECT_TRUE(lock.TryLockFor(0));
  lock.Unlock();
}

TEST(MutexLock, GuardsCounterAcrossThreads) {
  CMutexLock lock;
  int counter = 0;
  std::thread a([&] {
    for (int i = 0; i < 1000; ++i) {
      CAutoLock guard(&lock);
      ++counter;
    }
  });
  std::thread b([&] {
    for (int i = 0; i < 1000; ++i) {
      CAutoLock guard(&lock);
      ++counter;
    }
  });
  a.join();
  b.join();
  EXPECT_EQ(counter, 2000);
}

TEST(xAutoLock, EarlyUnlockLeavesOnceAndForgetsTheLock) {
  xCriticalSection section;
  std::atomic<bool> entered{false};
  {
    xAutoLock guard(&section);
    guard.Unlock();
    guard.Lock();  // forgotten: does nothing
    std::thread other([&] {
      section.Lock();
      entered = true;
      section.Unlock();
    });
    other.join();
  }
  EXPECT_TRUE(entered);
  section.Lock();  // still balanced after the destructor
  section.Unlock();
}

}  // namespace

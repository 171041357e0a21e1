#include <gtest/gtest.h>

#include <thread>

#include "qt/TestClock.h"
#include "qw/KernelObject.h"
#include "qw/WaitCore.h"

namespace {

struct Dummy : qw::KernelObject {};

TEST(HandleTable, StaleHandleFindsNothing) {
  HANDLE h = qw::RegisterHandle(std::make_shared<Dummy>());
  ASSERT_NE(qw::LookupHandle(h), nullptr);
  HANDLE dup = qw::DuplicateHandleEntry(h);
  EXPECT_NE(dup, h);
  EXPECT_TRUE(qw::CloseHandleEntry(h));
  EXPECT_FALSE(qw::CloseHandleEntry(h));
  EXPECT_EQ(qw::LookupHandle(h), nullptr);
  EXPECT_NE(qw::LookupHandle(dup), nullptr);
  EXPECT_TRUE(qw::CloseHandleEntry(dup));
}

TEST(WaitCore, ManualClockDeadlinePassesOnlyWhenAdvanced) {
  qt::ManualClock clock;
  bool timedOut = false;
  const uint64_t deadline = qw::DeadlineAfter(1000);
  std::thread waiter([&] {
    std::unique_lock lock(qw::WaitMutex());
    timedOut = !qw::WaitUntil(lock, deadline, [] { return false; });
  });
  clock.Advance(999);
  clock.Advance(1);
  waiter.join();
  EXPECT_TRUE(timedOut);
}

}  // namespace

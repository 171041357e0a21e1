#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "qt/TestClock.h"
#include "qw/DebugOutput.h"
#include "win/kernel.h"

namespace {

struct Handles {
  std::vector<HANDLE> items;
  ~Handles() {
    for (HANDLE h : items) CloseHandle(h);
  }
  HANDLE Add(HANDLE h) {
    items.push_back(h);
    return h;
  }
};

TEST(WaitForMultipleObjects, WaitAnyTakesLowestIndexAndConsumesOnlyThatSignal) {
  Handles h;
  HANDLE events[2] = {h.Add(CreateEventW(nullptr, FALSE, TRUE, nullptr)),
                      h.Add(CreateEventW(nullptr, FALSE, TRUE, nullptr))};
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(events[0], 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(WaitForMultipleObjects, WaitAllAcquiresNothingUntilEverythingIsSignalled) {
  Handles h;
  HANDLE objects[2] = {h.Add(CreateEventW(nullptr, FALSE, TRUE, nullptr)),
                       h.Add(CreateSemaphoreW(nullptr, 0, 5, nullptr))};
  EXPECT_EQ(WaitForMultipleObjects(2, objects, TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(objects[0], 0), WAIT_OBJECT_0) << "the event must not have been consumed";
  SetEvent(objects[0]);
  ASSERT_TRUE(ReleaseSemaphore(objects[1], 1, nullptr));
  EXPECT_EQ(WaitForMultipleObjects(2, objects, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(objects[0], 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(objects[1], 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(WaitForMultipleObjects, WaitAllWakesWhenTheLastObjectIsSignalledFromAnotherThread) {
  Handles h;
  HANDLE events[2] = {h.Add(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
                      h.Add(CreateEventW(nullptr, TRUE, FALSE, nullptr))};
  std::thread signaller([&] { SetEvent(events[1]); });
  EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, INFINITE), WAIT_OBJECT_0);
  signaller.join();
}

// The waiter notes the clock before it waits; the clock moves in steps until
// the wait ends, so the time-out is measured on the manual clock alone.
template <class Wait>
uint64_t ManualMillisecondsSpentIn(qt::ManualClock& clock, Wait wait) {
  std::atomic<bool> done{false};
  uint64_t start = 0, end = 0;
  std::thread waiter([&] {
    start = clock.Now();
    wait();
    end = clock.Now();
    done = true;
  });
  while (!done) {
    clock.Advance(250);
    std::this_thread::yield();
  }
  waiter.join();
  return end - start;
}

TEST(WaitForMultipleObjects, TimesOutOnTheManualClock) {
  qt::ManualClock clock;
  Handles h;
  HANDLE events[2] = {h.Add(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
                      h.Add(CreateEventW(nullptr, TRUE, FALSE, nullptr))};
  DWORD result = 0;
  const uint64_t spent = ManualMillisecondsSpentIn(clock, [&] { result = WaitForMultipleObjects(2, events, FALSE, 5000); });
  EXPECT_EQ(result, static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_GE(spent, 5000u);
}

TEST(WaitForMultipleObjects, BadHandlesAndCountsFail) {
  Handles h;
  HANDLE event = h.Add(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  HANDLE closed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(closed);
  HANDLE mixed[2] = {event, closed};
  EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, event);
  EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(tooMany.size()), tooMany.data(), FALSE, 0), WAIT_FAILED);
  EXPECT_FALSE(CloseHandle(closed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Events, ManualResetStaysSignalledForEveryWaiter) {
  Handles h;
  HANDLE event = h.Add(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  SetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  ResetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(Events, PulseReleasesAWaiterAndLeavesTheEventReset) {
  Handles h;
  HANDLE event = h.Add(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  std::atomic<bool> released{false};
  std::thread waiter([&] { released = WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0; });
  while (!released) {
    PulseEvent(event);
    std::this_thread::yield();
  }
  waiter.join();
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(NamedObjects, SecondCreateOpensTheSameEvent) {
  Handles h;
  HANDLE first = h.Add(CreateEventW(nullptr, TRUE, FALSE, L"Local\\kernel-test-event"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = h.Add(CreateEventW(nullptr, FALSE, FALSE, L"Local\\kernel-test-event"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE opened = h.Add(OpenEventW(EVENT_ALL_ACCESS, FALSE, L"Local\\kernel-test-event"));
  ASSERT_NE(opened, nullptr);
  EXPECT_NE(second, first);
  SetEvent(second);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0) << "manual reset, as the first creator asked";
}

TEST(NamedObjects, NameGoesWithTheLastHandleAndKindsDoNotMix) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, L"kernel-test-short-lived");
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, L"kernel-test-short-lived"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(event);
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, L"kernel-test-short-lived"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Mutexes, OwnerReentersOthersWaitAndReleaseByNonOwnerFails) {
  Handles h;
  HANDLE mutex = h.Add(CreateMutexW(nullptr, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  DWORD otherResult = 0;
  BOOL otherRelease = TRUE;
  std::thread([&] {
    otherResult = WaitForSingleObject(mutex, 0);
    otherRelease = ReleaseMutex(mutex);
  }).join();
  EXPECT_EQ(otherResult, static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(otherRelease);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
}

TEST(Mutexes, OwnerThatEndsLeavesTheMutexAbandoned) {
  Handles h;
  HANDLE mutex = h.Add(CreateMutexW(nullptr, FALSE, nullptr));
  std::thread([&] { WaitForSingleObject(mutex, 0); }).join();
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  ReleaseMutex(mutex);
}

// A signal is handed to waits already blocked on the object: an auto-reset
// event to one of them per set, a mutex to a waiter that then owns it. The
// waits have time-outs on the manual clock, which never moves here.
TEST(HandOff, EachSetOfAnAutoResetEventReleasesOneBlockedWaiter) {
  qt::ManualClock clock;
  Handles h;
  HANDLE event = h.Add(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    const uint64_t waits = clock.TimedWaitsBegun();
    waiters.emplace_back([&] {
      if (WaitForSingleObject(event, 60000) == WAIT_OBJECT_0) ++released;
    });
    clock.AwaitTimedWait(waits);
  }
  for (int set = 1; set <= 3; ++set) {
    SetEvent(event);
    while (released.load() < set) std::this_thread::yield();
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "set " << set;
  }
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(released.load(), 3);
}

TEST(HandOff, AMutexReleasedToABlockedWaiterIsOwnedByThatThread) {
  qt::ManualClock clock;
  Handles h;
  HANDLE mutex = h.Add(CreateMutexW(nullptr, TRUE, nullptr));
  const uint64_t waits = clock.TimedWaitsBegun();
  std::thread waiter([&] { WaitForSingleObject(mutex, 60000); });
  clock.AwaitTimedWait(waits);
  EXPECT_TRUE(ReleaseMutex(mutex));
  waiter.join();
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED_0) << "the waiter ended owning it";
  ReleaseMutex(mutex);
}

TEST(Semaphores, CountIsBoundedByTheMaximum) {
  Handles h;
  HANDLE semaphore = h.Add(CreateSemaphoreW(nullptr, 1, 2, nullptr));
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(previous, 1);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(Sleep, FollowsTheManualClock) {
  qt::ManualClock clock;
  const uint64_t spent = ManualMillisecondsSpentIn(clock, [] { Sleep(2000); });
  EXPECT_GE(spent, 2000u);
}

}  // namespace

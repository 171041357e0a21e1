/*
 * Checks that a handle reaches its object only until it is closed, even when its table slot is
 * used again. The first test feeds made-up values to the look-up and close calls, the second
 * reuses slots in one thread, and the third does so while readers and a closer race the opening
 * thread. The table shares ownership of each object, so a reference count can show that closing
 * lets go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qw/KernelObject.h"
#include "win/kernel.h"

namespace {

// Carries the handle it was registered under, so a look-up can be checked against the object it
// found.
struct Named : qw::KernelObject {
  HANDLE handle = nullptr;
};

HANDLE Value(uintptr_t value) { return reinterpret_cast<HANDLE>(value); }

TEST(HandleTable, ValuesThatNameNoLiveObjectFailCleanly) {
  HANDLE live = qw::RegisterHandle(std::make_shared<Named>());
  const auto liveValue = reinterpret_cast<uintptr_t>(live);
  // The generation sits above the low 32 bits, so adding or taking 1 << 32 keeps the slot and
  // changes only the generation; this needs 64-bit pointers. With handles starting at 0x1000 in
  // steps of four, 0x4000ffc is slot 0xffffff.
  const struct {
    const char* what;
    HANDLE handle;
  } cases[] = {
      {"null", nullptr},
      {"small number", Value(4)},
      {"just below the first handle", Value(0xffc)},
      {"not a multiple of four", Value(liveValue + 1)},
      {"live slot, older generation", Value(liveValue - (uintptr_t{1} << 32))},
      {"live slot, later generation", Value(liveValue + (uintptr_t{1} << 32))},
      {"beyond the table", Value(0x7ffffff0)},
      {"last slot the table can hold, not made yet", Value(uintptr_t{1} << 32 | 0x4000ffc)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qw::LookupHandle(c.handle), nullptr);
    EXPECT_FALSE(qw::CloseHandleEntry(c.handle));
    // Cleared so that the code read below can only come from CloseHandle.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(c.handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  EXPECT_NE(qw::LookupHandle(live), nullptr);
  EXPECT_TRUE(qw::CloseHandleEntry(live));
}

TEST(HandleTable, AReusedSlotIsNotReachedThroughTheClosedHandle) {
  auto first = std::make_shared<Named>();
  HANDLE closed = qw::RegisterHandle(first);
  ASSERT_TRUE(qw::CloseHandleEntry(closed));
  // Enough new handles that one of them takes the closed handle's slot.
  std::vector<HANDLE> handles;
  for (int i = 0; i < 64; ++i) handles.push_back(qw::RegisterHandle(std::make_shared<Named>()));
  for (HANDLE h : handles) EXPECT_NE(h, closed);
  EXPECT_EQ(qw::LookupHandle(closed), nullptr);
  EXPECT_FALSE(qw::CloseHandleEntry(closed));
  for (HANDLE h : handles) EXPECT_TRUE(qw::CloseHandleEntry(h));
  // Only the local pointer is left, so the table dropped its reference.
  EXPECT_EQ(first.use_count(), 1);
}

// One thread opens and closes handles that reuse the same few slots while
// others look up and close whatever handle was published last: a look-up finds
// the object of that handle or nothing, and every handle closes exactly once.
TEST(HandleTable, LookUpsAndClosesRacingSlotReuse) {
  constexpr int kRounds = 20000;
  std::atomic<HANDLE> published{nullptr};
  std::atomic<bool> done{false};
  std::atomic<int> closes{0};
  std::atomic<int> wrongObjects{0};
  auto reader = [&] {
    while (!done.load(std::memory_order_acquire)) {
      HANDLE h = published.load(std::memory_order_acquire);
      auto object = std::static_pointer_cast<Named>(qw::LookupHandle(h));
      if (object && object->handle != h) wrongObjects.fetch_add(1);
    }
  };
  auto closer = [&] {
    while (!done.load(std::memory_order_acquire)) {
      if (qw::CloseHandleEntry(published.load(std::memory_order_acquire))) closes.fetch_add(1);
    }
  };
  std::vector<std::thread> threads;
  threads.emplace_back(reader);
  threads.emplace_back(reader);
  threads.emplace_back(closer);
  for (int i = 0; i < kRounds; ++i) {
    auto object = std::make_shared<Named>();
    HANDLE h = qw::RegisterHandle(object);
    // Set before the release store, so a reader that acquires the handle also sees this field.
    object->handle = h;
    published.store(h, std::memory_order_release);
    // The closer may have got there first; exactly one of the two calls succeeds, which adds one
    // per round.
    if (qw::CloseHandleEntry(h)) closes.fetch_add(1);
  }
  done.store(true, std::memory_order_release);
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrongObjects.load(), 0);
  EXPECT_EQ(closes.load(), kRounds);
}

}  // namespace

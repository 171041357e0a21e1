/*
 * Checks the handle table's basic rules, timed waits and the wait lock, and then the mapping of
 * Windows paths to native ones. The wait tests share qw::WaitMutex, which WaitUntil is given and
 * which the contention test fights over. Two path tests build a folder tree under the temporary
 * directory, named with the process id so that parallel runs do not meet, and remove it at the
 * end.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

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
  // The duplicate has its own entry, so closing the first handle leaves the object reachable
  // through it.
  EXPECT_NE(qw::LookupHandle(dup), nullptr);
  EXPECT_TRUE(qw::CloseHandleEntry(dup));
}

TEST(WaitCore, ManualClockDeadlinePassesOnlyWhenAdvanced) {
  qt::ManualClock clock;
  bool timedOut = false;
  // Taken before the thread starts. Computed inside it, the deadline could be set after both
  // advances and the wait would never end, as the predicate is never true.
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

// Threads that find the wait lock taken sleep on it and are woken in turn; no
// two are ever inside it together.
TEST(WaitCore, ContendedLockExcludesAndWakesEveryThread) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  int inside = 0;
  bool overlapped = false;
  long entries = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        std::lock_guard lock(qw::WaitMutex());
        if (inside++ != 0) overlapped = true;
        ++entries;
        // Now and then the holder is descheduled, so the others go to sleep on the lock.
        if (round % 64 == 0) std::this_thread::yield();
        --inside;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(entries, long{kThreads} * kRounds);
}

}  // namespace

#include <chrono>
#include <filesystem>
#include <fstream>

#include "qw/Paths.h"

namespace {

TEST(Paths, BackslashesAndCaseInsensitiveLookup) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("qw_paths_" + std::to_string(::getpid()));
  fs::create_directories(root / "Log");
  std::ofstream(root / "Log" / "log.ini") << "x";
  EXPECT_EQ(qw::ToNativePath(root.string() + "\\LOG\\LOG.INI"), (root / "Log" / "log.ini").string());
  // Missing parts keep the case asked for; only the separators change.
  EXPECT_EQ(qw::ToNativePath(root.string() + "\\Missing\\a.txt"), (root / "Missing" / "a.txt").string());
  fs::remove_all(root);
}

// A file missing from a folder that has not changed for a while is
// remembered as missing; made later, under any case, it is found.
TEST(Paths, AFileMadeAfterALookupThatMissedIsFound) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("qw_paths_miss_" + std::to_string(::getpid()));
  fs::create_directories(root / "Conf");
  const std::string asked = root.string() + "\\Conf\\Style.ini";
  for (const char* made : {"style.INI", "STYLE.ini"}) {
    // Makes the folder look unchanged for an hour, so that the miss may be remembered. The second
    // pass also shows that the name found in the first is not kept after its removal.
    fs::last_write_time(root / "Conf", fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(qw::ToNativePath(asked), (root / "Conf" / "Style.ini").string());
    EXPECT_EQ(qw::ToNativePath(asked), (root / "Conf" / "Style.ini").string()) << "asked again while missing";
    std::ofstream(root / "Conf" / made) << "x";
    EXPECT_EQ(qw::ToNativePath(asked), (root / "Conf" / made).string());
    fs::remove(root / "Conf" / made);
  }
  fs::remove_all(root);
}

TEST(Paths, DriveLettersMapBelowStorageRoot) {
  // The drive letter becomes a lower-case folder; the rest keeps its case.
  EXPECT_EQ(qw::ToNativePath(std::string("X:\\GPS_DOWNLOAD\\a.gps")), qw::StorageRoot() + "/x/GPS_DOWNLOAD/a.gps");
}

TEST(Paths, Utf8RoundTripAndInvalidInput) {
  const std::wstring text = L"摄像头遮挡 a";
  EXPECT_EQ(qw::Utf8ToWide(qw::WideToUtf8(text)), text);
  // 0xC3 opens a two-byte sequence but 0x41 cannot continue it, so a replacement character stands
  // for 0xC3 and the A survives. The wide literal is split because the A would otherwise join the
  // hex escape.
  EXPECT_EQ(qw::Utf8ToWide("\xC3\x41"), L"\xFFFD" L"A");
}

}  // namespace

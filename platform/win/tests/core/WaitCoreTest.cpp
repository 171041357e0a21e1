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
  EXPECT_EQ(qw::ToNativePath(root.string() + "\\Missing\\a.txt"), (root / "Missing" / "a.txt").string());
  fs::remove_all(root);
}

TEST(Paths, DriveLettersMapBelowStorageRoot) {
  EXPECT_EQ(qw::ToNativePath(std::string("X:\\GPS_DOWNLOAD\\a.gps")), qw::StorageRoot() + "/x/GPS_DOWNLOAD/a.gps");
}

TEST(Paths, Utf8RoundTripAndInvalidInput) {
  const std::wstring text = L"摄像头遮挡 a";
  EXPECT_EQ(qw::Utf8ToWide(qw::WideToUtf8(text)), text);
  EXPECT_EQ(qw::Utf8ToWide("\xC3\x41"), L"\xFFFD" L"A");
}

}  // namespace

/*
 * Tests the searches behind the pane: the network search of devices and servers and the search of
 * the local disk, both made by CreateRecSearch and used through CSearch. A search gets an owner
 * window, returns from its start call at once, posts each file as a heap copy and ends with one
 * status message. The receiver of a file message frees the copy; when the owner window is gone,
 * the search has to. Two further tests cover conversions that need no running search: the IDNO
 * sent to a server and the record of the disk library.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "LocalRecSearch.h"
#include "MediaSimFixture.h"
#include "NetSearch.h"
#include "RecFileItem.h"
#include "SvrVersion.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "tapeli.h"

namespace {

class RecordSearchTest : public MediaSimFixture {
 protected:
  // Runs the search to its end; the files it posted, freed.
  std::vector<RecFileInfo> RunToEnd(CSearch* search, const std::function<int()>& start, int* endCode) {
    // The owner is set before the start, since files may be posted as soon as the search runs.
    search->SetOwner(owner_.hwnd());
    search->SetMessages(WM_REC_SEARCH_MSG, WM_REC_SEARCH_FILE);
    EXPECT_EQ(start(), 0);
    EXPECT_TRUE(qt::PumpUntil([&] { return owner_.Count(WM_REC_SEARCH_MSG) > 0; }));
    search->Stop();
    // Collects what was still queued when the search stopped, so that files.size() is complete.
    qt::PumpUntilIdle();
    std::vector<RecFileInfo> files;
    for (const auto& m : owner_.MessagesOf(WM_REC_SEARCH_FILE)) {
      // Here the message carries a bare RecFileInfo. The results window expects a RecFileItem
      // under the same message, so the two must not be mixed up.
      auto* file = reinterpret_cast<RecFileInfo*>(m.wParam);
      files.push_back(*file);
      delete file;
    }
    const auto status = owner_.MessagesOf(WM_REC_SEARCH_MSG);
    *endCode = status.empty() ? -1 : static_cast<int>(status.front().wParam);
    // Without this, the next wait would end at once on the old status message.
    owner_.Clear();
    return files;
  }
};

TEST(CreateRecSearchTest, MakesTheSearchOfTheLocation) {
  struct Case {
    int location;
    bool net, local;
    int fileType;
  } cases[] = {
      {REC_LOC_DEVICE, true, false, REC_FILE_PICTURE},  {REC_LOC_STORAGE_SVR, true, false, REC_FILE_AUDIO},
      {REC_LOC_DOWNLOAD_SVR, true, false, REC_FILE_LOG}, {REC_LOC_LOCAL_DISK, false, true, REC_FILE_RECORDING},
      {0, false, false, 0},                              {5, false, false, 0},
  };
  for (const auto& c : cases) {
    // Locations 0 and 5 must give null, so their type 0 is replaced by 1: it is then the location
    // that is refused, not the type.
    std::unique_ptr<CSearch> search(CreateRecSearch(c.location, c.fileType == 0 ? 1 : c.fileType));
    EXPECT_EQ(dynamic_cast<CNetSearch*>(search.get()) != nullptr, c.net) << c.location;
    EXPECT_EQ(dynamic_cast<CLocalRecSearch*>(search.get()) != nullptr, c.local) << c.location;
    if (search) {
      EXPECT_EQ(search->GetLocation(), c.location);
      EXPECT_EQ(search->GetFileType(), c.fileType) << "the disk holds only recordings";
    }
  }
}

// A fresh search is made for each case. The seconds 0 to 86399 cover the whole day, up to
// 23:59:59.
TEST_F(RecordSearchTest, DeviceSearchPostsEveryFileThenTheEnd) {
  const std::tm today = Today();
  struct Case {
    const char* what;
    int location, fileType;
    bool with1078;
    size_t count;
  } cases[] = {
      {"device recordings", REC_LOC_DEVICE, REC_FILE_RECORDING, false, 24},
      {"download server", REC_LOC_DOWNLOAD_SVR, REC_FILE_RECORDING, false, 8},
      {"device pictures", REC_LOC_DEVICE, REC_FILE_PICTURE, false, 24},
      {"1078, alarm bit 0", REC_LOC_DEVICE, REC_FILE_RECORDING, true, 8},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CSearch> search(CreateRecSearch(c.location, c.fileType));
    int end = 0;
    const auto files = RunToEnd(
        search.get(),
        [&] {
          if (c.with1078) {
            // The 1 after the time span is the alarm mask with bit 0 set, which leaves 8 of the
            // day's 24 recordings.
            return search->Search1078(L"42001", -1, -1, today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, 0,
                                      86399, 1, 0, 0, 0, 0, 0);
          }
          return search->Search(L"42001", -1, -1, today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, 0, 86399,
                                0);
        },
        &end);
    EXPECT_EQ(end, STRELL_FILE_MSG_FINISHED) << c.what;
    EXPECT_EQ(files.size(), c.count) << c.what;
    for (const auto& file : files) EXPECT_EQ(file.location, c.location) << c.what;
    // RunToEnd has already stopped the search, so it must be closed here.
    EXPECT_FALSE(search->IsOpen());
    search->Stop();
    EXPECT_FALSE(search->IsOpen()) << "a second stop does nothing";
  }
}

TEST_F(RecordSearchTest, UnknownDeviceReportsTheFailureCode) {
  std::unique_ptr<CSearch> search(CreateRecSearch(REC_LOC_DEVICE, REC_FILE_RECORDING));
  int end = 0;
  // The start call still returns 0, as RunToEnd expects. An unknown device shows only in the
  // status message.
  const auto files = RunToEnd(search.get(), [&] { return search->Search(L"nobody", -1, -1, 2026, 1, 1, 0, 86399, 0); },
                              &end);
  EXPECT_EQ(end, STRELL_FILE_MSG_FAILED);
  EXPECT_TRUE(files.empty());
}

TEST_F(RecordSearchTest, FilesForAGoneOwnerAreFreedByTheSearch) {
  auto gone = std::make_unique<qt::MessageRecorder>();
  // Taken while the recorder lives, then used after its window is destroyed, so every post to it
  // must fail.
  const HWND hwnd = gone->hwnd();
  gone.reset();
  std::unique_ptr<CSearch> search(CreateRecSearch(REC_LOC_DEVICE, REC_FILE_RECORDING));
  search->SetOwner(hwnd);
  ASSERT_EQ(search->Search(L"42001", -1, -1, 2026, 1, 1, 0, 86399, 0), 0);
  // Destroyed without pumping first, so the search may still be running and has to end itself.
  search.reset();  // LeakSanitizer finds any copy left behind
}

// On a version-2 server the servers file a device's recordings under its
// vehicle's IDNO; the device itself knows only its own.
TEST(NetSearchIdnoTest, ServersAreSearchedByTheVehicleOnVersion2) {
  qt::FleetVehicle wanted;
  wanted.idno = "DEV-R42";
  CVehicleBase* vehicle = qt::AddFleetVehicle("rec42", wanted);
  ASSERT_NE(vehicle, nullptr);
  // Gives vehicle and device different IDNOs, so the result shows which of the two was used. A
  // device that belongs to no vehicle, like NONE, is searched under its own.
  vehicle->SetIdno("VEH-R42");
  struct Case {
    int version, location;
    const wchar_t* device;
    const char* searched;
  } cases[] = {
      {2, REC_LOC_STORAGE_SVR, L"DEV-R42", "VEH-R42"}, {2, REC_LOC_DOWNLOAD_SVR, L"DEV-R42", "VEH-R42"},
      {2, REC_LOC_DEVICE, L"DEV-R42", "DEV-R42"},      {1, REC_LOC_STORAGE_SVR, L"DEV-R42", "DEV-R42"},
      {2, REC_LOC_DOWNLOAD_SVR, L"NONE", "NONE"},
  };
  for (const auto& c : cases) {
    CSvrVersion::Set(c.version);
    CNetSearch search(c.location, REC_FILE_RECORDING);
    EXPECT_EQ(search.SearchedIdno(c.device), c.searched) << c.version << " " << c.location;
  }
  // The version is shared by the whole process, and later tests count on 1.
  CSvrVersion::Set(1);
}

// Day of the week and milliseconds stay zero.
SYSTEMTIME Moment(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  return t;
}

TEST(LocalRecFileTest, ConvertsTheLibraryRecord) {
  // Works out calendar time 0 in the local time zone, so the expected values hold in any zone. At
  // UTC+8 it is 08:00 on 1 January 1970, second 28800.
  const std::time_t epoch = 0;
  std::tm epochDay{};
  localtime_r(&epoch, &epochDay);
  const int epochSecond = epochDay.tm_hour * 3600 + epochDay.tm_min * 60 + epochDay.tm_sec;
  struct Case {
    const char* what;
    SYSTEMTIME begin, end;
    int year, month, day, beginSecond, endSecond;
  } cases[] = {
      {"a day's recording", Moment(2026, 3, 14, 8, 30, 5), Moment(2026, 3, 14, 8, 40, 5), 2026, 3, 14, 30605, 31205},
      {"begin before 1900 is calendar time 0", Moment(1601, 1, 1, 0, 0, 0), Moment(2026, 3, 14, 0, 0, 9),
       epochDay.tm_year + 1900, epochDay.tm_mon + 1, epochDay.tm_mday, epochSecond, 9},
  };
  // The date comes from the begin and the seconds from each time's own clock: 08:30:05 is 8 * 3600
  // + 30 * 60 + 5 = 30605.
  for (const auto& c : cases) {
    LocalRecFileRecord record{};
    const std::u16string path = u"/home/op/rec/录像/" + std::u16string(300, u'x');
    // Copies two-byte units and leaves out the last one, which stays zero and ends the path.
    std::memcpy(record.path, path.data(), (sizeof(record.path) / 2 - 1) * 2);
    record.begin = c.begin;
    record.end = c.end;
    record.channel = 3;
    record.recordType = 1;
    record.fileSize = 123456;
    record.devId = 77;
    RecFileInfo file;
    // Filled with junk, so the zeros checked below prove that the conversion clears the whole
    // record.
    std::memset(&file, 0x5a, sizeof(file));
    CLocalRecSearch::ConvertLocalRecFile(record, &file);
    EXPECT_EQ(file.year, c.year) << c.what;
    EXPECT_EQ(file.month, c.month) << c.what;
    EXPECT_EQ(file.day, c.day) << c.what;
    EXPECT_EQ(file.beginSecond, c.beginSecond) << c.what;
    EXPECT_EQ(file.endSecond, c.endSecond) << c.what;
    EXPECT_EQ(file.channel, 3);
    EXPECT_EQ(file.recordType, 1);
    EXPECT_EQ(file.fileSize, 123456);
    EXPECT_EQ(file.location, 0) << "the rest stays zero";
    EXPECT_EQ(file.alarmBits, 0);
    EXPECT_EQ(std::strlen(file.name), 242u) << "at most 242 characters of the path";
    EXPECT_EQ(std::string(file.name).rfind("/home/op/rec/", 0), 0u);
  }
}

// The disk search ends with "finished" whatever the library reports.
TEST(LocalRecSearchTest, AnyLibraryMessageEndsTheSearch) {
  qt::MessageRecorder owner;
  std::unique_ptr<CSearch> search(CreateRecSearch(REC_LOC_LOCAL_DISK, REC_FILE_RECORDING));
  search->SetOwner(owner.hwnd());
  // No message numbers are set here, so the search uses its defaults. An unknown device is no
  // error at the start.
  ASSERT_EQ(search->Search(L"no-such-device", -1, -1, 2026, 1, 1, 0, 86399, 0), 0);
  ASSERT_TRUE(qt::PumpUntil([&] { return owner.Count(WM_REC_SEARCH_MSG) > 0; }));
  const auto status = owner.MessagesOf(WM_REC_SEARCH_MSG);
  // The network search reports a failure for an unknown device; the disk search says finished and
  // simply posts no file.
  EXPECT_EQ(status.front().wParam, static_cast<WPARAM>(STRELL_FILE_MSG_FINISHED));
  EXPECT_EQ(status.front().lParam, 0);
  EXPECT_EQ(owner.Count(WM_REC_SEARCH_FILE), 0u);
  EXPECT_EQ(search->Search1078(L"x", -1, -1, 2026, 1, 1, 0, 86399, 0, 0, 0, 0, 0, 0), -1)
      << "the disk has no JT/T 1078 search";
}

}  // namespace

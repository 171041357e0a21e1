// The ADAS pane: the list of the latest ADAS alarms, the fetching of an
// attachment and the frames that show the alarms with their pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>
#include <memory>
#include <string>

#include "ConfigSelvoINI.h"
#include "DlgAdasFram.h"
#include "DlgPaneAdas.h"
#include "EventPaneFixture.h"
#include "Language.h"
#include "LogUtility.h"
#include "DevBase.h"
#include "VehicleBase.h"

using eventtest::AddVehicle;

namespace {

// Only the minute varies, so records can be told apart by a text such as 08:05:01. The minute has
// to stay within 0 to 59.
tagPackedTime AdasTime(int minute) {
  tagPackedTime time{};
  time.SetYear(2026);
  time.SetMonth(12);
  time.SetDay(15);
  time.SetHour(8);
  time.SetMinute(static_cast<unsigned>(minute));
  time.SetSecond(1);
  return time;
}

// The tests use type 49 for an alarm and type 130 for its attachment; the same device and key tie
// the two together. The record starts zeroed and each copy stops one byte short, so the texts stay
// terminated. The 4096 comes back as the size of the file to fetch.
_GPSVehicleAlarm AdasRecord(int type, const char* idno, int key, int minute, const char* file = "") {
  _GPSVehicleAlarm record{};
  record.sAlarmType = static_cast<int16_t>(type);
  record.sAlarmInfo = 1;
  std::strncpy(record.szDevIDNO, idno, sizeof(record.szDevIDNO) - 1);
  record.nAttachKey = key;
  record.AlarmTime = AdasTime(minute);
  record.FileTime = AdasTime(minute);
  std::strncpy(record.szImgFile, file, sizeof(record.szImgFile) - 1);
  record.nParam[0] = 2;
  record.nParam[1] = 4096;
  record.nParam[3] = 2;
  return record;
}

class DlgPaneAdasTest : public EventPaneFixture {
 protected:
  void SetUp() override {
    EventPaneFixture::SetUp();
    CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\english");
    // The process number keeps test runs that go on at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("adas-pane-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    CConfigSelvoINI::GetInstance()->SetDownPath((folder_.wstring() + L"/").c_str());
    // Takes the place of the real download: it notes the request, then copies a stock picture to
    // the path the pane chose. The request is noted before the answer is decided, so a cancelled
    // fetch is counted too.
    CDlgPaneAdas::SetDownloader([this](const RecordedFileInfo& file, const CString& path) {
      fetched_.push_back(file);
      if (!answer_ok_) return IDCANCEL;
      const CString picture = CString(GetModuleFolder()) + L"picture/loading.jpg";
      return CopyFileW(picture, path, FALSE) ? IDOK : IDCANCEL;
    });
    pane_ = std::make_unique<CDlgPaneAdas>(&main_);
    ASSERT_TRUE(pane_->Create(CDlgPaneAdas::IDD, &main_));
    pane_->MoveWindow(0, 0, 320, 600);
  }
  void TearDown() override {
    pane_->DestroyWindow();
    pane_.reset();
    // The downloader is shared by the class and holds a pointer to this fixture, so it has to be
    // taken out before the fixture goes away.
    CDlgPaneAdas::SetDownloader(nullptr);
    CConfigSelvoINI::GetInstance()->SetDownPath(L"");
    std::filesystem::remove_all(folder_);
    EventPaneFixture::TearDown();
  }
  CString Label(int frame, int id) {
    CString text;
    pane_->GetFrame(frame)->GetDlgItemText(id, text);
    return text;
  }
  // The picture control returns its bitmap handle, which is zero as long as no picture was set.
  bool HasPicture(int frame) {
    return pane_->GetFrame(frame)->GetDlgItem(CDlgAdasFram::IDC_PICTURE)->SendMessage(STM_GETIMAGE, IMAGE_BITMAP) != 0;
  }

  std::filesystem::path folder_;
  std::vector<RecordedFileInfo> fetched_;
  bool answer_ok_ = true;
  std::unique_ptr<CDlgPaneAdas> pane_;
};

TEST_F(DlgPaneAdasTest, ListKeepsTheThirtyNewest) {
  // Adds keys 0 to 30, one more than the list holds. Key 30 ends up at the top and key 1 at the
  // bottom, while key 0 has dropped out.
  for (int i = 0; i < 31; ++i) {
    _GPSVehicleAlarm alarm = AdasRecord(49, "A1", i, i % 60);
    pane_->AddToList(&alarm);
  }
  ASSERT_EQ(30, pane_->GetAlarmCount());
  EXPECT_EQ(30, pane_->GetAlarm(0)->nAttachKey);
  EXPECT_EQ(1, pane_->GetAlarm(29)->nAttachKey);
}

TEST_F(DlgPaneAdasTest, AttachmentIsFetchedAndShownWithItsAlarm) {
  CVehicleBase* vehicle = AddVehicle("ADAS bus");
  // The record must carry the number of the vehicle's own device, so that the pane can show the
  // vehicle's name for it.
  const std::string idno = CStringA(vehicle->GetMainDevice()->GetIdno()).GetString();
  _GPSVehicleAlarm alarm = AdasRecord(49, idno.c_str(), 77, 5);
  // Same device and type as the first alarm, with another key and minute, so the attachment must
  // be matched by more than the device.
  _GPSVehicleAlarm other = AdasRecord(49, idno.c_str(), 78, 6);
  pane_->AddToList(&alarm);
  pane_->AddToList(&other);
  // Mixes both kinds of slash and a colon in the name. The request keeps the path as it is, while
  // the local file takes only the last part, with the colon turned into a dash: cam-1.jpg.
  _GPSVehicleAlarm attachment = AdasRecord(130, idno.c_str(), 77, 5, "/data/adas/2026/ch2\\cam:1.jpg");
  pane_->AddAdasAlarm(&attachment);

  ASSERT_EQ(1u, fetched_.size());
  EXPECT_STREQ("/data/adas/2026/ch2\\cam:1.jpg", fetched_[0].szFile);
  EXPECT_EQ(2026, fetched_[0].nYear);
  // 28800 + 300 + 1 = 29101 seconds since midnight, for 08:05:01.
  EXPECT_EQ(8 * 3600 + 5 * 60 + 1, fetched_[0].nBeginSecond);
  EXPECT_EQ(2, fetched_[0].nChannel);
  EXPECT_EQ(4096, fetched_[0].nFileSize);
  // The second alarm was added later and sits at 0, so the one with key 77 has moved to 1.
  const std::string local = pane_->GetAlarm(1)->szImgFile;
  EXPECT_NE(std::string::npos, local.find("2026-12-15")) << local;
  EXPECT_EQ("cam-1.jpg", local.substr(local.size() - 9));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(CString(local.c_str())));
  EXPECT_STREQ("", pane_->GetAlarm(0)->szImgFile) << "the other alarm has no picture yet";

  // The frames do not follow the list here: frame 0 shows the alarm that has a picture, at
  // 08:05:01, although the newer alarm without one is first in the list.
  EXPECT_EQ(L"Vehicle:ADAS bus", Label(0, CDlgAdasFram::IDC_VEHICLE).Left(16));
  EXPECT_NE(-1, Label(0, CDlgAdasFram::IDC_TIME).Find(L"2026-12-15 08:05:01"));
  EXPECT_NE(-1, Label(0, CDlgAdasFram::IDC_IDNO).Find(CString(idno.c_str())));
  EXPECT_TRUE(HasPicture(0));
  EXPECT_FALSE(HasPicture(1));
}

TEST_F(DlgPaneAdasTest, CancelledFetchChangesNothing) {
  _GPSVehicleAlarm alarm = AdasRecord(49, "A2", 5, 1);
  pane_->AddToList(&alarm);
  answer_ok_ = false;
  _GPSVehicleAlarm attachment = AdasRecord(130, "A2", 5, 1, "x/y.jpg");
  pane_->AddAdasAlarm(&attachment);
  // The fetch was tried once, and its failure leaves the alarm in the list without a path or a
  // picture.
  EXPECT_EQ(1u, fetched_.size());
  EXPECT_STREQ("", pane_->GetAlarm(0)->szImgFile);
  EXPECT_FALSE(HasPicture(0));
}

TEST_F(DlgPaneAdasTest, ThirtyAlarmsWithPicturesFillEveryFrameNewestFirst) {
  for (int i = 0; i < 30; ++i) {
    _GPSVehicleAlarm alarm = AdasRecord(49, "A3", 100 + i, i);
    pane_->AddToList(&alarm);
  }
  // The attachments come after all the alarms and oldest first, so each must find its alarm by key
  // among thirty.
  for (int i = 0; i < 30; ++i) {
    const std::string file = "adas/p" + std::to_string(i) + ".jpg";
    _GPSVehicleAlarm attachment = AdasRecord(130, "A3", 100 + i, i, file.c_str());
    pane_->AddAdasAlarm(&attachment);
  }
  for (int frame = 0; frame < CDlgPaneAdas::kFrameCount; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_TRUE(HasPicture(frame));
    CString minute;
    // Minutes run from 0 to 29, so frame 0 shows the newest at 08:29:01 and frame 1 shows
    // 08:28:01.
    minute.Format(L"08:%02d:01", 29 - frame);
    EXPECT_NE(-1, Label(frame, CDlgAdasFram::IDC_TIME).Find(minute));
  }
}

TEST_F(DlgPaneAdasTest, RecordsHandedOffReachThePaneOnTheUiThread) {
  _GPSVehicleAlarm alarm = AdasRecord(49, "A4", 9, 2);
  _GPSVehicleAlarm attachment = AdasRecord(130, "A4", 9, 2, "a/b.jpg");
  CDlgPaneAdas::HandOff(&alarm);
  // Handed off after its alarm, as the pane attaches a picture to an alarm already in the list.
  CDlgPaneAdas::HandOff(&attachment);
  // Handing off only queues the records; the list stays empty until the queued tasks run.
  EXPECT_EQ(0, pane_->GetAlarmCount());
  RunTasks();
  ASSERT_EQ(1, pane_->GetAlarmCount());
  EXPECT_EQ(1u, fetched_.size());
  EXPECT_TRUE(HasPicture(0));
}

}  // namespace

// The main window's side of alarms that carry files: a media-file alarm is
// listed in the media list, which the event pane's media button shows; a
// picture alarm's file (from the main window's alarm action or the event
// pane's double click) is fetched from the sim's media server in the modal
// download window and shown in the snapshot viewer.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "ConfigSelvoINI.h"
#include "DlgMediaList.h"
#include "DlgMediaListFile.h"
#include "DlgMediaListLoad.h"
#include "SvrVersion.h"
#include "DlgPaneEvent.h"
#include "DlgSnapshot.h"
#include "GpsRecords.h"
#include "../../media/tests/RecordFleet.h"
#include "MediaServer.h"
#include "RecordArchive.h"
#include "ShellTestSupport.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "qw/Paths.h"
#include "strell_testhook.h"

namespace {

namespace fs = std::filesystem;

// The media tests' device "42001" with four channels.
constexpr char kMediaIdno[] = "42001";

// An alarm that names a file of the device; today's 04:00 picture of
// channel 2 unless told otherwise.
_GPSVehicleAlarm FileAlarm(const std::string& name, int fileType, int length, int location = 1) {
  // The file time and the date in the default path come from this one reading, so they name the
  // same day even when the test runs across midnight.
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  _GPSVehicleAlarm alarm{};
  std::strcpy(alarm.szDevIDNO, kMediaIdno);
  alarm.sAlarmType = 38;
  alarm.FileTime.SetYear(static_cast<unsigned>(today.tm_year + 1900));
  alarm.FileTime.SetMonth(static_cast<unsigned>(today.tm_mon + 1));
  alarm.FileTime.SetDay(static_cast<unsigned>(today.tm_mday));
  alarm.FileTime.SetHour(4);
  alarm.AlarmTime = alarm.FileTime;
  // The tests vary three of these: a length of 0 in nParam[1] or a location of 2 in nParam[3]
  // makes the main window show nothing, while nParam[2] carries the file type.
  alarm.nParam[0] = 1;
  alarm.nParam[1] = length;
  alarm.nParam[2] = fileType;
  alarm.nParam[3] = location;
  char date[16];
  std::strftime(date, sizeof(date), "%Y-%m-%d", &today);
  // An empty name selects the default picture. Its folder date is today's, and CH2 counts from
  // one, so the viewer reports the same channel as 1.
  const std::string path = name.empty() ? "/record/" + std::string(kMediaIdno) + "/" + date + "/CH2_040000.jpg" : name;
  std::strncpy(alarm.szImgFile, path.c_str(), sizeof(alarm.szImgFile) - 1);
  return alarm;
}

class AlarmMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(shelltest::UseTestFolders()) / "alarm-media";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Downloads land in this test's own folder, which is emptied before and removed after, so a
    // picture fetched by an earlier run cannot pass for a new one.
    CConfigSelvoINI::GetInstance()->SetDownPath((folder_.wstring() + L"/").c_str());
    qorvisim::MediaSettings settings;
    settings.mainWidth = 96;
    settings.mainHeight = 64;
    settings.clipFrames = 10;
    // With the present time instead, the outcome would depend on the hour: a run at 03:00 would
    // ask for a 04:00 picture that is not recorded yet.
    settings.startTime = qorvisim::EndOfDay(std::time(nullptr));  // today's 04:00 picture recorded
    server_ = std::make_unique<qorvisim::MediaServer>(RecordFleet("M40"), settings);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    server_->Passes()->Grant("media-test", 0);
    // The server has to be running first, since its port is read here. The pass named last is the
    // one granted just above.
    StrellHookSetServer("127.0.0.1", server_->Port(), server_->Fingerprint().c_str(), "media-test");
    // Added once per process, because the vehicle registry outlives the fixture. Its idno is the
    // one FileAlarm writes, which ties the alarms to this vehicle.
    static CVehicleBase* vehicle = [] {
      qt::FleetVehicle wanted;
      wanted.idno = kMediaIdno;
      wanted.channels = 4;
      return qt::AddFleetVehicle("M40", wanted);
    }();
    vehicle_ = vehicle;
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    main_.CreateSnapshotDlg();
    main_.CreateMediaListDlg();
  }
  void TearDown() override {
    // The windows go and their messages are pumped while the server still runs; the download
    // folder is deleted last, once nothing writes to it.
    main_.DestroyWindow();
    qt::PumpUntilIdle();
    server_.reset();
    CConfigSelvoINI::GetInstance()->SetDownPath(L"");
    fs::remove_all(folder_);
  }

  fs::path folder_;
  std::unique_ptr<qorvisim::MediaServer> server_;
  CVehicleBase* vehicle_ = nullptr;
  // Declared before main_, so it is constructed earlier and destroyed later than the window.
  shelltest::EnglishTexts english_;
  shelltest::CBareMainWindow main_;
};

TEST_F(AlarmMediaTest, AMediaFileAlarmIsListedAndTheEventPanesButtonShowsTheList) {
  CDlgMediaList* list = main_.GetMediaListDlg();
  ASSERT_NE(nullptr, list);
  EXPECT_FALSE(list->IsWindowVisible()) << "made hidden";
  const _GPSVehicleAlarm alarm = FileAlarm("/media/a.jpg", 1, 100);
  main_.DoAlarmAction(CTrakonDlg::ALARM_ACTION_MEDIA_FILE, &alarm);
  EXPECT_EQ(CDlgMediaList::TAB_DOWNLOADS, list->GetSelectedTab());
  // The alarm only adds a row to the download list; the file list stays empty.
  EXPECT_EQ(0, list->GetFileList()->GetList().GetItemCount());
  ASSERT_EQ(1, list->GetLoadList()->GetList().GetItemCount());
  EXPECT_EQ(CString(alarm.szDevIDNO), list->GetLoadList()->GetList().GetItemText(0, 2));

  // The pane is made before the login tells the server's version; the
  // button shows for a version-2 server once the login is done.
  const int version = CSvrVersion::Get();
  CSvrVersion::Set(1);
  CDlgPaneEvent events;
  ASSERT_TRUE(events.Create(CDlgPaneEvent::IDD, &main_));
  CWnd* button = events.GetDlgItem(CDlgPaneEvent::IDC_BTN_MEDIA);
  // The style bit is read because IsWindowVisible also requires every parent to be visible, which
  // would hide the button's own state.
  EXPECT_EQ(button->GetStyle() & WS_VISIBLE, 0u);
  CSvrVersion::Set(2);
  events.OnLoginDone();
  EXPECT_NE(button->GetStyle() & WS_VISIBLE, 0u);
  CSvrVersion::Set(version);
  events.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPaneEvent::IDC_BTN_MEDIA, BN_CLICKED), 0);
  EXPECT_TRUE(list->IsWindowVisible());
  list->SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_FALSE(list->IsWindowVisible());
  EXPECT_EQ(list, main_.GetMediaListDlg()) << "closing only hides it";
  events.DestroyWindow();
}

TEST_F(AlarmMediaTest, APictureAlarmsFileIsFetchedAndShownInTheSnapshotViewer) {
  const _GPSVehicleAlarm alarm = FileAlarm("", 1, 4000);
  // The download window is modal, so this call returns once the fetch is over and the viewer can
  // be checked at once.
  main_.ShowAlarmPicture(&alarm);
  CDlgSnapshot* viewer = main_.GetSnapshotDlg();
  EXPECT_TRUE(viewer->IsWindowVisible());
  const CString shown = viewer->GetCurrentPath();
  EXPECT_NE(-1, shown.Find(L"M40(42001)\\")) << CStringA(shown).GetString();
  EXPECT_NE(-1, shown.Find(L"CH2_040000.jpg"));
  // The viewer holds a path with backslashes, which has to be converted before the file system can
  // find it.
  EXPECT_TRUE(fs::exists(qw::ToNativePath(std::wstring(shown.GetString()))));
  EXPECT_EQ(vehicle_->GetMainDevice()->GetDevId(), viewer->GetDevId());
  EXPECT_EQ(1, viewer->GetChannel());
}

TEST_F(AlarmMediaTest, AnAttachmentAlarmDoubleClickedInTheEventPaneIsFetchedAndShown) {
  // The user's alarm shield is shared by the process, so it is set to an empty one before the
  // alarm is added to the pane.
  CVMgrDeviceUserAlarmShield::GetInstance()->SetUserShield({});
  CDlgPaneEvent events;
  ASSERT_TRUE(events.Create(CDlgPaneEvent::IDD, &main_));
  _GPSVehicleAlarm alarm = FileAlarm("", 1, 4000);
  alarm.sAlarmType = 130;
  events.AddVehiAlarm(&alarm, 0);
  // The zeroed structure leaves iItem at 0, the first row, which holds the one alarm added. The
  // notification is sent to the pane as the list control would send it.
  NMITEMACTIVATE click = {};
  click.hdr.hwndFrom = events.GetList(CDlgPaneEvent::LIST_ALARM).GetSafeHwnd();
  click.hdr.idFrom = CDlgPaneEvent::IDC_LIST_ALARM;
  click.hdr.code = NM_DBLCLK;
  events.SendMessage(WM_NOTIFY, CDlgPaneEvent::IDC_LIST_ALARM, reinterpret_cast<LPARAM>(&click));
  CDlgSnapshot* viewer = main_.GetSnapshotDlg();
  EXPECT_TRUE(viewer->IsWindowVisible());
  EXPECT_NE(-1, viewer->GetCurrentPath().Find(L"CH2_040000.jpg"));
  events.DestroyWindow();
}

TEST_F(AlarmMediaTest, AlarmsWithoutAFetchableFileShowNothing) {
  // Each case breaks one condition and keeps the rest valid: the first has length 0, the second
  // location 2, and the third a well-formed path that the server does not have.
  struct Case {
    const char* what;
    _GPSVehicleAlarm alarm;
  } cases[] = {
      {"no length", FileAlarm("", 1, 0)},
      {"file source 2", FileAlarm("", 1, 4000, 2)},
      {"a file the server lacks", FileAlarm("/record/42001/2000-01-01/CH1_000000.jpg", 1, 4000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    main_.ShowAlarmPicture(&c.alarm);
    // The viewer is made hidden in SetUp and nothing hides it between cases, so one that opened it
    // would make the later ones fail too.
    EXPECT_FALSE(main_.GetSnapshotDlg()->IsWindowVisible());
  }
}

}  // namespace

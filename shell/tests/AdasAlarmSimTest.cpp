// ADAS alarms of an in-process qorvi-sim reaching the ADAS pane: the alarm
// through the vehicle-alarm subscription, its attachment's picture fetched
// from the sim's media server and shown in the pane's frames. The pane's
// switch ([CUSTOM] IS_SHOW_ADAS_ALARM) is read once per process, so the test
// runs in a process of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AdasDownload.h"
#include "AlarmSimSupport.h"
#include "ConfigSelvoINI.h"
#include "DlgAdasFram.h"
#include "DlgPaneAdas.h"
#include "MediaServer.h"
#include "ShellTestSupport.h"
#include "SimServer.h"
#include "SubVehiAlarm.h"
#include "jobhive.h"
#include "strell_testhook.h"
#include "qt/ConfigSetting.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"
#include "qw/Format.h"
#include "qw/Paths.h"

namespace {

constexpr UINT kKickIdle = 0x036A;
constexpr int kAdasAlarm = 49;

bool Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  return false;
}

bool FrameHasPicture(CDlgPaneAdas& pane, int frame) {
  return pane.GetFrame(frame)->GetDlgItem(CDlgAdasFram::IDC_PICTURE)->SendMessage(STM_GETIMAGE, IMAGE_BITMAP) != 0;
}

// Two ADAS alarms with their pictures: listed newest first, each picture in
// the download folder and shown in its frame beside the device.
bool AdasAlarmsAreShownWithTheirPictures() {
  shelltest::UseTestFolders();
  ConfigSelvoINIPeer::SetConfigInt(L"CUSTOM", L"IS_SHOW_ADAS_ALARM", 1);
  const std::filesystem::path downloads =
      std::filesystem::temp_directory_path() / ("adas-sim-" + std::to_string(::getpid()));
  std::filesystem::create_directories(downloads);
  CConfigSelvoINI::GetInstance()->SetDownPath((downloads.wstring() + L"/").c_str());
  qt::SimLogin login("adas-alarm", 2, 31);
  std::string error;
  if (!login.Start(&error)) return Fail(error);
  qorvisim::MediaSettings settings;
  settings.mainWidth = 96;
  settings.mainHeight = 64;
  qorvisim::MediaServer media(login.GetFleet(), settings);
  if (!media.Start(&error)) return Fail(error);
  media.Passes()->Grant("media-test", 0);
  StrellHookSetServer("127.0.0.1", media.Port(), media.Fingerprint().c_str(), "media-test");
  shelltest::RegisterSimVehicles(login.GetFleet());
  const shelltest::EnglishTexts english;

  shelltest::CBareMainWindow main;
  if (!main.Create(CTrakonDlg::IDD)) return Fail("no main window");
  CDlgPaneAdas pane(&main);
  if (!pane.Create(CDlgPaneAdas::IDD, &main)) return Fail("no ADAS pane");
  pane.MoveWindow(0, 0, 320, 600);
  CDlgPaneAdas::SetDownloader(&DownloadAdasAttachment);
  JOBHIVE_InitialzieMainThreadJobHive(main.GetSafeHwnd());
  CSubVehiAlarm* subscription = CSubVehiAlarm::GetInstance();
  subscription->SetNotify(main.GetSafeHwnd(), WM_VEHICLE_ALARM_SUB);
  subscription->Start();
  const std::vector<char> idnos = shelltest::SimIdnos(login.GetFleet());
  subscription->SetDevices(reinterpret_cast<const char(*)[32]>(idnos.data()), static_cast<int>(idnos.size() / 32));

  const std::string idno = login.GetFleet().vehicles[0].devices.front().idno;
  bool ok = qt::PumpUntil(
      [&] {
        if (pane.GetAlarmCount() < 2) login.Sim().RaiseAlarm(idno, kAdasAlarm, 0);
        main.SendMessage(kKickIdle, 0, 0);
        return pane.GetAlarmCount() >= 2 && FrameHasPicture(pane, 0) && FrameHasPicture(pane, 1);
      },
      60000);
  subscription->Stop();
  if (!ok) {
    std::string listed = "alarms listed: " + std::to_string(pane.GetAlarmCount());
    for (int n = 0; n < pane.GetAlarmCount() && n < 2; ++n) {
      listed += std::string("; ") + pane.GetAlarm(n)->szImgFile + (FrameHasPicture(pane, n) ? " shown" : " not shown");
    }
    ok = Fail(listed);
  }
  for (int n = 0; ok && n < 2; ++n) {
    const _GPSVehicleAlarm* alarm = pane.GetAlarm(n);
    const std::filesystem::path picture(
        qw::ToNativePath(qw::AnsiToWideText(alarm->szImgFile, strnlen(alarm->szImgFile, sizeof(alarm->szImgFile)))));
    if (alarm->sAlarmType != kAdasAlarm) ok = Fail("a record of another type was listed");
    if (ok && picture.string().rfind(downloads.string(), 0) != 0) ok = Fail("picture outside the download folder");
    if (ok && !std::filesystem::exists(picture)) ok = Fail("no picture file " + picture.string());
    CString shownIdno;
    pane.GetFrame(n)->GetDlgItemText(CDlgAdasFram::IDC_IDNO, shownIdno);
    if (ok && shownIdno.Find(CString(idno.c_str())) < 0) ok = Fail("the frame does not name the device");
  }
  if (ok && pane.GetAlarm(0)->nAttachKey <= pane.GetAlarm(1)->nAttachKey) ok = Fail("the newest is not first");

  JOBHIVE_UninitialzieMainThreadJobHive();
  CDlgPaneAdas::SetDownloader(nullptr);
  pane.DestroyWindow();
  main.DestroyWindow();
  qt::PumpUntilIdle();
  std::filesystem::remove_all(downloads);
  return ok;
}

TEST(AdasAlarmSimTest, AdasAlarmsAreShownWithTheirPictures) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(AdasAlarmsAreShownWithTheirPictures() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace

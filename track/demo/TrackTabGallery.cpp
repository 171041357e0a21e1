// The track tab during a replay: the replay control with its form, the track
// on the map with the vehicle marker, the point list, and the speed chart in
// a second picture; in one language:
// qorvi-track-tab-gallery <english|chinese> <list.png> <chart.png>
#include <afxwin.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "DlgPaneMap.h"
#include "DlgPaneTrackBackControl.h"
#include "DlgPaneTrackInfo.h"
#include "DlgPaneTrackNew.h"
#include "FileGPS.h"
#include "LayoutMgr.h"
#include "LoginInfo.h"
#include "ProgramResources.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

namespace {

// Sets both the number of points made and the size of the pool they are taken from.
constexpr int kPoints = 400;

// Plays the server's part in a search: each point is taken from the pool, filled in and handed to
// the intake in time order, from 08:00 to 14:39. Nothing here gives a point back to the pool.
void TakeInTrack(CTrackPointIntake& intake, TrackPointPool& pool) {
  for (int i = 0; i < kPoints; ++i) {
    _VehicleTrack_S* point = TakeTrackPoint(pool);
    point->Gps.Time.SetYear(2026);
    point->Gps.Time.SetMonth(12);
    point->Gps.Time.SetDay(14);
    point->Gps.Time.SetHour(8 + i / 60);
    point->Gps.Time.SetMinute(static_cast<unsigned>(i % 60));
    const bool lost = i > 300 && i < 320;
    // The | binds tighter than the ?:, so a good point gets 1 | 2 = 3 and a lost one gets 0.
    point->Gps.nStatus[0] = lost ? 0 : 1 | 2;
    point->Gps.nLongitude = 114040000 + i * 90;
    point->Gps.nLatitude = 22530000 + static_cast<int>(std::lround(std::sin(i / 40.0) * 6000));
    // Mileage grows by 95 a point, through the gap as well, from 20000 to 57905 at the last point.
    point->Gps.uMileage = 20000 + static_cast<uint32_t>(i) * 95;
    point->Gps.uHeading = 80;
    const uint32_t speed = lost ? 0 : static_cast<uint32_t>(400 + std::lround(std::sin(i / 15.0) * 250) + i % 7 * 20);
    // Fuel sits above the 14 bits of speed and falls steadily from 8200 to 4609, with no refill.
    point->Gps.uSpeedFuel = speed | (static_cast<uint32_t>(8200 - i * 9) << 14);
    intake.OnSearchGPSData(point);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const qt::GalleryApp app(argv[1], 1280, 760);
  const bool chinese = app.Chinese();
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("track-tab-gallery-" + std::to_string(::getpid()));
  ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  RegisterProgramResources();
  MAP_Initialize();
  MAP_InitLangague(chinese ? L"zh_CN" : L"en_US");
  CLoginInfo::GetInstance()->SetLogin(L"127.0.0.1", 6612, L"", L"admin");
  CFileGPS::GetInstance()->BuildFolder();
  const CString name = chinese ? L"粤B-41001" : L"Bus B-41001";
  qt::AddFleetVehicle(CStringA(name).GetString(), {.online = 1, .id = qt::NextFleetId()});
  CLayoutMgr::GetInstance()->SetTrackBottomShown(1);

  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 1280, 760),
                 nullptr, 0);
  CDlgPaneTrackNew pane(&frame);
  pane.Create(CDlgPaneTrackNew::IDD, &frame);
  pane.MoveWindow(0, 0, 1280, 760);
  pane.ShowWindow(SW_SHOW);
  pane.GetPaneMap()->InitMap();
  vuzhook::WaitForBasemap();

  // A search of the vehicle, answered by the points below.
  CDlgPaneTrackBackControl* control = pane.GetControl();
  control->SetVehicleText(name);
  // The range has to cover the times made in TakeInTrack, which end at 14:39.
  control->SetRange(COleDateTime(2026, 12, 14, 8, 0, 0), COleDateTime(2026, 12, 14, 18, 0, 0));
  control->OnSearch();
  TrackPointPool pool(kPoints, kPoints);
  TakeInTrack(control->GetIntake(), pool);
  // Sent after the last point has gone in and before the timer steps, which need the track to be
  // there.
  control->SendMessage(WM_TRACK_QUERY_MSG, 3, 0);
  qt::SettleGallery();
  // Replay to a point, then pause there.
  for (int i = 0; i < 250; ++i) control->SendMessage(WM_TIMER, control->GetTimerId(), 0);
  // Built like a real button click: the id in the low word, the notification in the high word, and
  // the button's window as lParam. The timer messages above are likewise sent directly, so the 250
  // steps need no waiting for the timer, and the id is read again for each one in case it changes.
  control->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPaneTrackBackControl::IDC_PLAY, BN_CLICKED),
                       reinterpret_cast<LPARAM>(control->GetDlgItem(CDlgPaneTrackBackControl::IDC_PLAY)->m_hWnd));
  qt::SettleGallery();
  bool written = qw::ScreenshotDesktopPng(argv[2]);
  // The replay is paused by now, so the chart picture shows the same moment as the list picture.
  pane.GetTrackInfo()->ShowTab(CDlgPaneTrackInfo::TAB_SPEED);
  qt::SettleGallery();
  written = qw::ScreenshotDesktopPng(argv[3]) && written;

  // The pane holds the map, so it is destroyed and the leftover messages are pumped before the map
  // library is closed.
  pane.DestroyWindow();
  frame.DestroyWindow();
  qt::PumpUntilIdle();
  MAP_UnInitialize();
  AfxSetThread(nullptr);
  std::filesystem::remove_all(root);
  return written ? 0 : 1;
}

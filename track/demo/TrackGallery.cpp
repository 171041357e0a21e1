// A replayed track on a map (drawn stretch, red gap pieces, start and
// vehicle markers) with the speed and fuel charts under it, then the local
// track file chooser over it, in one language; writes the desktop twice:
// qorvi-track-gallery <english|chinese> <replay.png> <chooser.png>
#include <afxwin.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DlgGPSRecord.h"
#include "FileGPS.h"
#include "Language.h"
#include "LogUtility.h"
#include "LoginInfo.h"
#include "PathManager.h"
#include "TrackMapDraw.h"
#include "TrackPointIntake.h"
#include "UIManager.h"
#include "VehicleTrack.h"
#include "WndTrackBackInfo.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "qt/GalleryStart.h"
#include "qw/Paths.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

namespace {

// Makes one point a minute from 08:00 to 14:39, moving steadily east while the latitude swings.
// The values depend only on the index, so each run draws the same track.
std::vector<_VehicleTrack_S> MakeTrack() {
  std::vector<_VehicleTrack_S> points(400);
  for (int i = 0; i < 400; ++i) {
    _VehicleTrack_S& point = points[static_cast<size_t>(i)];
    std::memset(&point, 0, sizeof(point));
    point.Gps.Time.SetYear(2026);
    point.Gps.Time.SetMonth(12);
    point.Gps.Time.SetDay(14);
    point.Gps.Time.SetHour(8 + i / 60);
    point.Gps.Time.SetMinute(static_cast<unsigned>(i % 60));
    // Points 121 to 149 and 301 to 319 are the two gaps; both limits are exclusive. They keep
    // their time and position but get a zero status and zero speed.
    const bool lost = (i > 120 && i < 150) || (i > 300 && i < 320);
    point.Gps.nStatus[0] = lost ? 0 : 1;
    point.Gps.nLongitude = 114040000 + i * 90;
    point.Gps.nLatitude = 22530000 + static_cast<int>(std::lround(std::sin(i / 40.0) * 6000));
    // Outside the gaps the sum stays between 150 and 770, so the cast never sees a negative number
    // and the result fits the 14 bits it gets below.
    const uint32_t speed = lost ? 0 : static_cast<uint32_t>(400 + std::lround(std::sin(i / 15.0) * 250) + i % 7 * 20);
    // Fuel falls by 9 a point, with a hump at points 201 to 209. Point 209 has 8200 - 1881 + 2700
    // = 9019, and point 210 is back on the line at 6310.
    const uint32_t fuel = static_cast<uint32_t>(8200 - i * 9 + (i > 200 && i < 210 ? (i - 200) * 300 : 0));
    // Speed takes the low 14 bits and fuel the bits above. Point 0 packs 400 and 8200 as 8200 *
    // 16384 + 400.
    point.Gps.uSpeedFuel = speed | (fuel << 14);
  }
  return points;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const qt::GalleryApp app(argv[1], 1000, 620);
  const bool chinese = app.Chinese();
  // The process id keeps runs at the same time apart. The configuration home is set to this folder
  // before the map, login and track folder are set up, and the folder is deleted at the end.
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("track-gallery-" + std::to_string(::getpid()));
  ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  MAP_Initialize();
  MAP_InitLangague(chinese ? L"zh_CN" : L"en_US");
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 1000, 620),
                 nullptr, 0);
  CWnd mapArea;
  mapArea.Create(AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 440), &frame, 1);
  HMAP map = nullptr;
  MAP_InitMap(1, mapArea.GetSafeHwnd(), 13, L"114.0600", L"22.5300", 1, L"", 0, L"", &map, 0);
  vuzhook::WaitForBasemap();

  std::vector<_VehicleTrack_S> track = MakeTrack();
  // These pointers lead into track, so track must not grow or be destroyed while the map drawing
  // and the charts use them.
  std::vector<_VehicleTrack_S*> points;
  for (_VehicleTrack_S& point : track) points.push_back(&point);
  CTrackMapDraw draw;
  draw.SetMap(map);
  draw.SetGapTracksEnabled(true);
  draw.MakeTracks(0);
  draw.PushTrackPoints(points, {}, 0, 0, static_cast<int>(points.size()));
  // Point 250 falls at 08:00 plus 250 minutes, the 12:10:00 written in the marker text below. The
  // charts' current index is the same 250, so change the three together.
  const _VehicleTrack_S& at = *points[250];
  MAP_TKInsertMarker(draw.GetTrack(), 0, 5);
  // The coordinates are those of point 0 written out as text; they must follow if MakeTrack starts
  // elsewhere.
  MAP_TKUpdateMarker(draw.GetTrack(), 0, L"", L"114.040000", L"22.530000", 0, 5, L"", L"", 0, L"", L"");
  MAP_TKUpdateMarker(draw.GetTrack(), CTrackMapDraw::kVehicleKey, chinese ? L"粤B-41001" : L"Bus B-41001",
                     CString(std::to_wstring(at.Gps.nLongitude / 1e6).c_str()),
                     CString(std::to_wstring(at.Gps.nLatitude / 1e6).c_str()), 2, 0, L"", L"", 1, L"42 km/h",
                     L"2026-12-14 12:10:00");

  CWndTrackSpeed speed;
  CWndTrackYouliang fuel;
  CWndTrackBackInfo* charts[] = {&speed, &fuel};
  for (int n = 0; n < 2; ++n) {
    charts[n]->Create(&frame, 300);
    // Two charts of 500 by 180 fill the strip below the 440 high map, which makes up the frame's
    // 1000 by 620.
    charts[n]->MoveWindow(n * 500, 440, 500, 180);
    charts[n]->SetPoints(points);
    charts[n]->Reset();
    charts[n]->SetShowCount(static_cast<int>(points.size()));
    charts[n]->SetCurIndex(250);
    charts[n]->ShowWindow(SW_SHOW);
  }
  speed.SetMousePos(CPoint(180, 100));
  qt::SettleGallery();
  bool written = qw::ScreenshotDesktopPng(argv[2]);

  const CStringA vehicle(chinese ? L"粤B-41001" : L"Bus B-41001");
  const int id = qt::NextFleetId();
  qt::AddFleetVehicle(vehicle.GetString(), {.online = 1, .id = id});
  CLoginInfo::GetInstance()->SetLogin(L"127.0.0.1", 6616, L"", L"admin");
  CFileGPS::GetInstance()->BuildFolder();
  const CString name(vehicle);
  // The same points are saved under three names, so the dates of the first two files come from
  // their names alone; the points themselves are all of 14 December.
  for (const wchar_t* range : {L" 2026-12-12 00-00-00~2026-12-12 23-59-59.gps", L" 2026-12-13 00-00-00~2026-12-13 23-59-59.gps",
                               L" 2026-12-14 08-00-00~2026-12-14 14-40-00.gps"}) {
    CFileGPS::GetInstance()->SaveTrack(id, name, name + range, points);
  }
  CDlgGPSRecord chooser(&frame);
  chooser.Create(CDlgGPSRecord::IDD, &frame);
  chooser.SetWindowPos(nullptr, 330, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  chooser.ShowWindow(SW_SHOW);
  // Rows count from 0, so this takes the third row and needs all three files saved before the
  // dialog is created.
  chooser.GetFileList().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  qt::SettleGallery();
  written = qw::ScreenshotDesktopPng(argv[3]) && written;
  chooser.DestroyWindow();
  for (CWndTrackBackInfo* chart : charts) chart->DestroyWindow();
  // The tracks go before the map they are drawn on, the map before the window that hosts it, and
  // the map library is closed after both.
  draw.DeleteTracks();
  MAP_FreeMap(map);
  mapArea.DestroyWindow();
  frame.DestroyWindow();
  qt::PumpUntilIdle();
  MAP_UnInitialize();
  AfxSetThread(nullptr);
  std::filesystem::remove_all(root);
  return written ? 0 : 1;
}

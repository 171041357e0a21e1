// The resource search beside a map with an alarm icon whose balloon shows the
// alarm's address, in one language; writes the desktop with the resource
// search's list of places, then with the fire-extinguisher tab and the balloon:
// qorvi-map-geo-gallery <english|chinese> <search.png> <balloon.png>
#include <afxwin.h>

#include <cstring>
#include <memory>
#include <string>

#include "AlarmMapHost.h"
#include "AlarmMarkerManager.h"
#include "DlgResSearch.h"
#include "GpsRecords.h"
#include "Language.h"
#include "LogUtility.h"
#include "MyMapInfo.h"
#include "PackedTime.h"
#include "PathManager.h"
#include "UIManager.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "qt/GalleryStart.h"
#include "qw/Paths.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

namespace {

// Stores one point for the search to find. The static counter gives each place its own id,
// starting at 1. The extinguisher count travels in wRadius, a 16-bit field, so a count above 65535
// would wrap. The point starts zeroed and the copy leaves out the last byte, so a long name is cut
// but still terminated.
void AddPlace(const CString& name, double lng, double lat, int extinguishers) {
  static int nextId = 0;
  _tagMyMapInfo point{};
  point.Info.nId = ++nextId;
  point.Info.nType = 1;
  const CStringA ansi(name);
  strncpy(point.Info.szName, ansi.GetString(), sizeof(point.Info.szName) - 1);
  point.Info.wRadius = static_cast<uint16_t>(extinguishers);
  point.Points = {{static_cast<float>(lng), static_cast<float>(lat)}};
  CVMgrMyMapInfomation::GetInstance()->AddPoint(point);
}

// Positions are whole millionths of a degree: 114057900 is 114.0579, which puts the alarm exactly
// on the centre main gives the map. The device number has to equal the idno of the vehicle main
// adds.
_GPSVehicleAlarm MakeAlarm() {
  _GPSVehicleAlarm alarm;
  memset(&alarm, 0, sizeof(alarm));
  strcpy(alarm.szDevIDNO, "GALLERY-01");
  alarm.sAlarmType = 38;
  alarm.Gps.nStatus[0] = 1;
  alarm.Gps.nLongitude = 114057900;
  alarm.Gps.nLatitude = 22543100;
  tagPackedTime time{0};
  time.SetYear(2026);
  time.SetMonth(3);
  time.SetDay(4);
  time.SetHour(8);
  time.SetMinute(12);
  time.SetSecond(30);
  alarm.AlarmTime = time;
  alarm.FileTime = time;
  return alarm;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const qt::GalleryApp app(argv[1], 1000, 620);
  const bool chinese = app.Chinese();
  MAP_Initialize();
  MAP_InitLangague(chinese ? L"zh_CN" : L"en_US");

  CWnd frame;
  // The frame's 1000 pixels are split into 580 for the map and 420 for the search pane, with no
  // overlap.
  frame.CreateEx(0, AfxRegisterWndClass(0), chinese ? L"地图" : L"Map", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                 CRect(0, 0, 1000, 620), nullptr, 0);
  CWnd mapArea;
  mapArea.Create(AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 580, 620), &frame, 1);
  HMAP map = nullptr;
  MAP_InitMap(1, mapArea.GetSafeHwnd(), 13, L"114.0579", L"22.5431", 1, L"", 0, L"", &map, 0);
  vuzhook::WaitForBasemap();
  CDlgResSearch search(&frame);
  search.Create(CDlgResSearch::IDD, &frame);
  search.MoveWindow(580, 0, 420, 620);
  search.ShowWindow(SW_SHOW);

  AddPlace(chinese ? L"福田消防站" : L"Futian fire station", 114.0612, 22.5452, 12);
  AddPlace(chinese ? L"会展中心" : L"Convention centre", 114.0561, 22.5370, 30);
  AddPlace(chinese ? L"市民中心" : L"Civic centre", 114.0594, 22.5432, 8);
  AddPlace(chinese ? L"华强北仓库" : L"Huaqiang depot", 114.0850, 22.5470, 6);
  // The search starts from the map's centre, and the places must be in the store before Search
  // runs.
  search.SetPosition(L"114.057900", L"22.543100");
  search.Search();
  qt::SettleGallery();
  bool written = qw::ScreenshotDesktopPng(argv[2]);

  // SendMessage returns only after the click has been handled, so the tab has changed before the
  // alarm is added.
  search.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgResSearch::IDC_SHOW_EXTINGUISHERS, BN_CLICKED));
  AlarmMapHost host(map);
  CAlarmMarkerManager* markers = CAlarmMarkerManager::GetInstance();
  markers->SetMainMap(&host);
  const CStringA vehicle(chinese ? L"粤B-D1208" : L"Van D1208");
  qt::AddFleetVehicle(vehicle.GetString(), {.online = 1, .channels = 0, .idno = "GALLERY-01"});
  _GPSVehicleAlarm alarm = MakeAlarm();
  // The marker is looked up by the address of this alarm object, so the same variable must stay
  // alive and in place until DelAlarmMarker.
  markers->AddAlarm(&alarm, nullptr, 0);
  const CString address = chinese ? L"广东省深圳市福田区福华三路" : L"Fuhua 3rd Road, Futian, Shenzhen, Guangdong";
  // The address is passed in as text, so the balloon's wording does not hang on a geocoder's
  // answer.
  markers->UpdateAlarmMarker(&alarm, markers->FindAlarmKey(reinterpret_cast<intptr_t>(&alarm)), &address);
  MAP_SelectVehicle(map, markers->FindAlarmKey(reinterpret_cast<intptr_t>(&alarm)));
  qt::SettleGallery();
  // The call stands before && so the second picture is still taken when the first one failed.
  written = qw::ScreenshotDesktopPng(argv[3]) && written;

  markers->DelAlarmMarker(&alarm);
  // The manager is a singleton and host a local, so the pointer is withdrawn before host goes out
  // of scope.
  markers->SetMainMap(nullptr);
  search.DestroyWindow();
  // The map was built in a child window of the frame, so it is freed while that window still
  // exists.
  MAP_FreeMap(map);
  frame.DestroyWindow();
  qt::PumpUntilIdle();
  MAP_UnInitialize();
  AfxSetThread(nullptr);
  return written ? 0 : 1;
}

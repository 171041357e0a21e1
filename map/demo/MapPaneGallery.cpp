// Shows the main window on its map tab in one language: the main map pane
// started as after login, forty monitored vehicles around the map's centre
// (a dense group clustered, one offline, one selected in the event pane) and
// writes a screenshot of the desktop; with "alarm" an alarm of the event pane
// then shows its icon and balloon, with the address from an in-process sim:
// qorvi-map-pane <english|chinese> <shot.png> [alarm]
#include <afxwin.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DlgMain.h"
#include "DlgPaneEvent.h"
#include "DlgPaneMap.h"
#include "DlgPaneMapManager.h"
#include "GPSAddreeParseManager.h"
#include "GpsRecords.h"
#include "LayoutMgr.h"
#include "Language.h"
#include "PathManager.h"
#include "TrakonDlg.h"
#include "UIManager.h"
#include "UserMapConfig.h"
#include "UserPrivilegeManger.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/SimGeocoder.h"
#include "LogUtility.h"
#include "qw/BackBuffer.h"
#include "qt/GalleryStart.h"
#include "qw/Paths.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

namespace {

class CGalleryMainWindow : public CTrakonDlg {
 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CreatePanes();
    return TRUE;
  }
};

constexpr double kLng = 116.397, kLat = 39.909;
constexpr int kVehicles = 40;

void Report(CVehicleBase* vehicle, double lng, double lat, int heading, int online) {
  _GPSVehicleState state{};
  strncpy(state.szDevIDNO, vehicle->GetMainDevice()->GetIdno(), sizeof(state.szDevIDNO) - 1);
  state.Gps.Time.SetYear(2026);
  state.Gps.Time.SetMonth(5);
  state.Gps.Time.SetDay(4);
  state.Gps.Time.SetHour(9);
  state.Gps.Time.SetMinute(30);
  state.Gps.uSpeedFuel = static_cast<uint32_t>(online != 0 ? 420 : 0);
  state.Gps.uHeading = static_cast<uint32_t>(heading);
  state.Gps.nLongitude = static_cast<int32_t>(lng * 1e6);
  state.Gps.nLatitude = static_cast<int32_t>(lat * 1e6);
  state.Gps.nStatus[0] = 1;
  state.Gps.uLinkWord = online != 0 ? 1u : 0u;
  vehicle->UpdateStatus(&state, 1);
  vehicle->GetMainDevice()->SetOnline(online);
}

// An alarm east of the depot, whose icon the map centres on and selects.
void AddGalleryAlarm(CDlgPaneEvent* events, CVehicleBase* vehicle) {
  _GPSVehicleAlarm alarm{};
  strncpy(alarm.szDevIDNO, vehicle->GetMainDevice()->GetIdno(), sizeof(alarm.szDevIDNO) - 1);
  alarm.sAlarmType = 38;
  alarm.Gps.nStatus[0] = 1;
  alarm.Gps.nLongitude = static_cast<int32_t>((kLng + 0.02) * 1e6);
  alarm.Gps.nLatitude = static_cast<int32_t>((kLat - 0.01) * 1e6);
  for (tagPackedTime* time : {&alarm.AlarmTime, &alarm.FileTime}) {
    time->SetYear(2026);
    time->SetMonth(5);
    time->SetDay(4);
    time->SetHour(9);
    time->SetMinute(31);
  }
  events->AddVehiAlarm(&alarm, 0);
}

void Settle(int tenths) {
  for (int i = 0; i < tenths; ++i) {
    qt::PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const bool withAlarm = argc == 4 && std::string(argv[3]) == "alarm";
  const std::string language = argv[1];
  const bool chinese = language == "chinese";
  qt::StartGallery(language);
  MAP_InitLangague(chinese ? L"zh_CN" : L"en_US");
  tagClientFuncFlags flags;
  memset(flags.flags, 1, sizeof(flags.flags));
  CLayoutMgr::GetInstance()->SetClientFuncFlags(flags);
  CLayoutMgr::GetInstance()->SetLayout(1, 0);
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  CConfigSelvoINI::GetInstance()->SetMapType(1);
  uint8_t config[CUserMapConfig::kConfigSize] = {};
  const int32_t centre[3] = {static_cast<int32_t>(kLng * 1e6), static_cast<int32_t>(kLat * 1e6), 13};
  memcpy(config + 4, centre, sizeof(centre));
  CUserMapConfig::GetInstance()->SetConfig(1, config);
  vuzhook::WaitForBasemap();

  CWinApp app(L"QorviClient");
  CGalleryMainWindow main;
  main.Create(CTrakonDlg::IDD);
  main.MoveWindow(0, 0, 1280, 800);
  main.ShowWindow(SW_SHOW);
  app.m_pMainWnd = &main;
  AfxSetThread(&app);
  main.GetDlgMain()->RecalcLayout();
  CDlgPaneMap* pane = main.GetMainMapPane();
  if (pane == nullptr || pane->InitMap() == 0) return 1;
  Settle(35);  // the load check runs every 3 s

  CDlgPaneEvent::VehicleMap fleet;
  CVehicleBase* selected = nullptr;
  for (int n = 0; n < kVehicles; ++n) {
    const std::string name = chinese ? CStringA(CString(L"京A-") + CString(std::to_string(7100 + n).c_str())).GetString()
                                     : "Bus " + std::to_string(7100 + n);
    CVehicleBase* vehicle = qt::AddFleetVehicle(name.c_str(), {.online = 1, .channels = 4});
    // A dense depot that clusters, and vehicles spread along the roads around it.
    const bool depot = n < 16;
    const double lng = depot ? kLng + 0.035 + (n % 4) * 0.0006 : kLng - 0.06 + (n % 6) * 0.022;
    const double lat = depot ? kLat + 0.02 + (n / 4) * 0.0006 : kLat - 0.03 + (n / 6) * 0.012;
    Report(vehicle, lng, lat, (n * 45) % 360, n == 20 ? 0 : 1);
    fleet[name] = vehicle;
    if (n == 25) selected = vehicle;
  }
  CVMgrVehicle::InstallVehicleLinks();
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (events == nullptr || events->AddDevList(fleet) == 0) return 1;
  MAP_UpdateCluster(pane->GetMapHandle());
  if (selected != nullptr) events->SelectVehicle(selected->GetId());
  qt::SimGeocoder sim("map-pane-gallery");
  if (withAlarm) {
    std::string error;
    if (!sim.Start(&error)) return 1;
    CGPSAddreeParseManager::GetInstance()->SetMapTypeOverride(1);
    CGPSAddreeParseManager::GetInstance()->OpenGeocoder();
    AddGalleryAlarm(events, selected);
    Settle(20);  // the address comes from the geocoder's thread
  }
  Settle(10);
  const bool ok = qw::ScreenshotDesktopPng(argv[2]);
  AfxSetThread(nullptr);
  main.DestroyWindow();
  qt::PumpUntilIdle();
  return ok ? 0 : 1;
}

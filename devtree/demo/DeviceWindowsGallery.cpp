// Shows the device status list, the all-devices list and the recent vehicle
// alarms pop-up filled over a small fleet in one language and writes a
// screenshot of the desktop:
// qorvi-device-windows <english|chinese> <out.png>
#include <afxwin.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "DlgAllDevInfo.h"
#include "DlgDevStatus.h"
#include "DlgPaneVehicleAlarm.h"
#include "PluginAlarmMgr.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"

namespace {

// Fills three windows from a small made-up fleet and captures them in a single desktop screenshot.
// The fleet is built first, then the first vehicle gets a position report and feeds both the
// status list and the alarm pop-up. Alarm texts come from a local callback registered as a plugin,
// which has no language argument and so reads this flag; main sets it before any alarm is added.
bool g_bChinese = false;

struct Sample {
  const char* name;
  const char* band;
  const char* type;
  const char* driver;
  const char* use;
  const char* sim;
  const char* company;
  const char* phone;
};

const Sample kSamples[] = {
    {"B-10001", "Volvo", "Bus", "L. Chen", "Route 12", "13800000001", "Harbour Lines", "13900000001"},
    {"B-10002", "Volvo", "Bus", "M. Wang", "Route 7", "13800000002", "Harbour Lines", "13900000002"},
    {"T-20001", "Scania", "Truck", "J. Liu", "Freight", "13800000003", "North Freight", "13900000003"},
    {"V-30001", "Ford", "Van", "Y. Zhao", "Service", "13800000004", "City Works", "13900000004"},
};

// Copies at most size - 1 characters and writes no terminator on long text, so the field must be
// zeroed beforehand, as the callers' structures are.
void Copy(char* field, size_t size, const char* text) { strncpy(field, text, size - 1); }

CVehicleBase* AddVehicle(int id, int groupId, const Sample& sample) {
  const std::string idno = "G" + std::to_string(id);
  _GPSVehicleInfo details = {};
  Copy(details.szVehiBand, sizeof(details.szVehiBand), sample.band);
  Copy(details.szVehiType, sizeof(details.szVehiType), sample.type);
  Copy(details.szDriverName, sizeof(details.szDriverName), sample.driver);
  Copy(details.szVehiUse, sizeof(details.szVehiUse), sample.use);
  Copy(details.szVehiCompany, sizeof(details.szVehiCompany), sample.company);
  Copy(details.szDriverTele, sizeof(details.szDriverTele), sample.phone);
  return qt::AddFleetVehicle(sample.name, {.groupId = groupId, .online = 1, .channels = 0, .idno = idno.c_str(),
                                           .id = id, .sim = sample.sim, .details = &details});
}

// Sends one made-up report through UpdateStatus, the call that takes a vehicle state record,
// instead of setting fields on the vehicle.
void GiveFix(CVehicleBase* vehicle) {
  _GPSVehicleState state = {};
  strncpy(state.szDevIDNO, vehicle->GetIdno(), sizeof(state.szDevIDNO) - 1);
  state.Gps.Time.SetYear(2026);
  state.Gps.Time.SetMonth(12);
  state.Gps.Time.SetDay(14);
  state.Gps.Time.SetHour(9);
  state.Gps.Time.SetMinute(41);
  state.Gps.Time.SetSecond(7);
  state.Gps.uSpeedFuel = 623;  // 62.3 km/h
  state.Gps.uHeading = 135;
  state.Gps.nStatus[0] = 0x3;  // valid fix, ACC on
  state.Gps.nLongitude = 114057868;
  state.Gps.nLatitude = 22543099;
  state.Gps.uLinkWord = 1;
  vehicle->UpdateStatus(&state, 0);
}

// Plugin callback: returns 1 with the type text filled in, or 0 with the buffers untouched for a
// type it does not know. The second text buffer is never written.
int FormatAlarm(const void* alarmInfo, int, wchar_t* typeText, wchar_t*, int size) {
  int16_t type = 0;
  // The type is a 16-bit value 112 bytes into an untyped record; memcpy reads it without needing
  // alignment.
  std::memcpy(&type, static_cast<const char*>(alarmInfo) + 112, sizeof(type));
  const wchar_t* text = nullptr;
  switch (type) {
    case 11:
      text = g_bChinese ? L"超速报警" : L"Overspeed";
      break;
    case 2:
      text = g_bChinese ? L"紧急按钮报警" : L"Emergency button";
      break;
    case 49:
      text = g_bChinese ? L"疲劳驾驶报警" : L"Fatigue driving";
      break;
    default:
      return 0;
  }
  // The size counts wide characters, not bytes, and wcsncpy fills the rest of the buffer with
  // nulls.
  wcsncpy(typeText, text, static_cast<size_t>(size));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string language = argv[1];
  g_bChinese = language == "chinese";
  qt::StartGallery(language);
  CWinApp app(L"QorviClient");
  AfxSetThread(&app);
  CVMgrVehicle::InstallVehicleLinks();

  qt::AddFleetGroup(0, "Harbour Depot", 900);
  CVehicleBase* shown = nullptr;
  int id = 1;
  for (const Sample& sample : kSamples) {
    CVehicleBase* vehicle = AddVehicle(id++, 900, sample);
    // Keeps the first sample, B-10001, as the vehicle shown; the others get no position report.
    if (shown == nullptr) shown = vehicle;
  }
  CVMgrVehicle::InstallVehicleLinks();
  GiveFix(shown);

  // The status list lives in the navigation pane's lower part; a plain
  // window stands in for it here, tall enough for all ten rows.
  CWnd host;
  // The one-pixel border on each side leaves 260 by 192 inside (262 - 2 and 194 - 2), just the
  // size given to the status list.
  host.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), L"",
                WS_POPUP | WS_VISIBLE | WS_BORDER, 20, 20, 262, 194, nullptr, nullptr);
  CDlgDevStatus status(&host);
  status.Create(CDlgDevStatus::IDD, &host);
  status.MoveWindow(0, 0, 260, 192);
  status.ShowWindow(SW_SHOW);
  status.SetVehicle(shown->GetId());

  auto plugin = std::make_unique<CPluginAlarmEntity>();
  plugin->PA_FormatAlarmString = FormatAlarm;
  // The plugin is registered before the alarms are added so that their types can be turned into
  // text. The manager takes over ownership.
  CPluginAlarmMgr::GetInstance()->AddPlugin(L"libpluginalarm_gallery.so", std::move(plugin));
  CDlgPaneVehicleAlarm alarms;
  alarms.Create(CDlgPaneVehicleAlarm::IDD, nullptr);
  int row = 0;
  const CString idno(shown->GetIdno());
  alarms.AddAlarmItem(&row, idno, L"2026-12-14 08:12:55", 11);
  alarms.AddAlarmItem(&row, idno, L"2026-12-14 08:47:10", 2);
  alarms.AddAlarmItem(&row, idno, L"2026-12-14 09:30:02", 49);
  // Places the pop-up clear of the status window, which ends at x = 282 (20 + 262). SWP_NOSIZE
  // makes the zero width and height ignored.
  alarms.SetWindowPos(nullptr, 310, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  alarms.ShowWindow(SW_SHOW);

  CDlgAllDevInfo all;
  all.Create(CDlgAllDevInfo::IDD, nullptr);
  all.SetWindowPos(nullptr, 20, 350, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  all.ShowWindow(SW_SHOW);

  // Repeated pumping lets all three windows finish painting before the capture.
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  // The result is kept rather than returned at once, so the windows are destroyed even when the
  // file could not be written.
  const bool written = qw::ScreenshotDesktopPng(argv[2]);
  AfxSetThread(nullptr);
  all.DestroyWindow();
  alarms.DestroyWindow();
  status.DestroyWindow();
  host.DestroyWindow();
  qt::PumpUntilIdle();
  return written ? 0 : 1;
}

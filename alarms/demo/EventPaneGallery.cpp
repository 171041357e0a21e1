// The event pane at the bottom of a main-window-sized host, with monitored
// vehicles, alarms, system events and snapshots, one screenshot per tab:
// qorvi-event-pane <english|chinese> <out-prefix>  (writes <out-prefix>-<n>.png,
// then <out-prefix>-menu.png with an alarm row's menu on a version-2 server and
// <out-prefix>-talkback.png with an alarm's talk-back request)
#include <afxwin.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "DlgExpiredTip.h"
#include "DlgPaneEvent.h"
#include "GpsRecords.h"
#include "Language.h"
#include "LogUtility.h"
#include "PathManager.h"
#include "PluginAlarmMgr.h"
#include "SnapshotPictureInfo.h"
#include "SvrVersion.h"
#include "UIManager.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "jobhive.h"
#include "qt/Pump.h"
#include "qt/ConfigSetting.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qw/BackBuffer.h"

namespace {

// Set in main before the plug-in is installed, because FormatAlarm has no parameter that tells it
// the language.
bool g_chinese = false;

// Takes its screenshot once its menu waits for the user, then ends the menu.
class CGalleryPaneEvent : public CDlgPaneEvent {
 public:
  using CDlgPaneEvent::CDlgPaneEvent;
  std::string menuShot;
  bool written = true;

 protected:
  // While a menu is open and idle, Windows sends its owner WM_ENTERIDLE from inside the menu's own
  // loop, which is the one moment the menu can be photographed. EndMenu then ends that loop;
  // without it the call that opened the menu would not return. An empty menuShot leaves the
  // message to the base class alone.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = CDlgPaneEvent::WindowProc(message, wParam, lParam);
    if (message == WM_ENTERIDLE && !menuShot.empty()) {
      // The screenshot stands before the && so that it is taken even after an earlier failure, and
      // one failure keeps the result false.
      written = qw::ScreenshotDesktopPng(menuShot.c_str()) && written;
      EndMenu();
    }
    return result;
  }
};

// The newest alarm's menu, with the device commands a version-2 server offers.
bool ShootAlarmMenu(CGalleryPaneEvent& pane, const std::string& path) {
  // The version is set before the menu is built and put back to 0 at the end, so it holds for this
  // picture only.
  CSvrVersion::Set(2);
  pane.SelectTab(CDlgPaneEvent::LIST_ALARM);
  CXListCtrl& list = pane.GetList(CDlgPaneEvent::LIST_ALARM);
  // The notification below is made by hand, without a mouse click, so the list won't select the
  // row by itself.
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(0);
  CRect row;
  list.GetItemRect(0, &row, LVIR_BOUNDS);
  // SetCursorPos takes screen coordinates, while the item rectangle is relative to the list.
  list.ClientToScreen(&row);
  SetCursorPos(row.left + 120, row.CenterPoint().y);
  for (int i = 0; i < 6; ++i) qt::PumpUntilIdle();
  pane.menuShot = path;
  // Zeroed, so its item index is 0, the row selected above.
  NMITEMACTIVATE click = {};
  click.hdr.hwndFrom = list.GetSafeHwnd();
  click.hdr.idFrom = CDlgPaneEvent::IDC_LIST_ALARM;
  click.hdr.code = NM_RCLICK;
  // Returns only when the menu has closed, which WindowProc brings about. The path is therefore
  // set before this call and cleared after it; a posted message would find it already empty.
  pane.SendMessage(WM_NOTIFY, CDlgPaneEvent::IDC_LIST_ALARM, reinterpret_cast<LPARAM>(&click));
  pane.menuShot.clear();
  qt::PumpUntilIdle();
  CSvrVersion::Set(0);
  return pane.written;
}

// The request an alarm makes to talk with its vehicle, as the main window shows it.
bool ShootTalkbackRequest(const std::string& path) {
  CDlgExpiredTip tip;
  tip.SetMode(CDlgExpiredTip::MODE_REQUEST);
  tip.SetText(L"B-10001");
  tip.SetText2(L"09:12:00");
  if (!tip.Create(CDlgExpiredTip::IDD, nullptr)) return false;
  tip.CenterWindow();
  tip.ShowWindow(SW_SHOW);
  // Thirty rounds with a 10 ms sleep spread the pumping over at least about 300 ms, so work that
  // waits for time to pass can happen too.
  for (int i = 0; i < 30; ++i) {
    qt::PumpUntilIdle();
    Sleep(10);
  }
  const bool written = qw::ScreenshotDesktopPng(path.c_str());
  tip.DestroyWindow();
  return written;
}

// Stands in the plug-in's table as its text formatter. The buffers hold `size` characters and at
// most size - 1 are written, with short texts padded by zeros. Every type other than 2 is named as
// overspeed, which suits the types 2 and 11 that main adds.
int WINAPI FormatAlarm(const void* alarmInfo, int, WCHAR* typeText, WCHAR* description, int size) {
  int16_t type = 0;
  // The record arrives untyped, and its 16-bit type is read at byte 112. That offset is written
  // out here, so it has to follow any change of the record's layout. memcpy makes the read
  // independent of alignment.
  memcpy(&type, static_cast<const char*>(alarmInfo) + 112, sizeof(type));
  const wchar_t* name = type == 2 ? (g_chinese ? L"紧急报警" : L"Emergency alarm")
                                  : (g_chinese ? L"超速报警" : L"Overspeed alarm");
  wcsncpy(typeText, name, static_cast<size_t>(size) - 1);
  wcsncpy(description, g_chinese ? L"模拟报警" : L"simulated alarm", static_cast<size_t>(size) - 1);
  return 1;
}

_GPSVehicleAlarm AlarmOf(const char* idno, int16_t type, int minute) {
  _GPSVehicleAlarm alarm = {};
  // Copies one byte less than the array holds; the zeroed record supplies the terminator even for
  // an id that is cut.
  strncpy(alarm.szDevIDNO, idno, sizeof(alarm.szDevIDNO) - 1);
  alarm.sAlarmType = type;
  alarm.AlarmTime.SetYear(2026);
  alarm.AlarmTime.SetMonth(12);
  alarm.AlarmTime.SetDay(15);
  alarm.AlarmTime.SetHour(9);
  alarm.AlarmTime.SetMinute(static_cast<unsigned>(minute));
  alarm.Gps.nStatus[0] = 1;
  // Each minute shifts the position, so alarms don't lie on one point: minute 10 gives 116407000.
  alarm.Gps.nLongitude = 116397000 + minute * 1000;
  alarm.Gps.nLatitude = 39909000;
  return alarm;
}

// An alarm of type 113 whose info number tells the kind of event: 15 for the passenger rows and 51
// for the school bus rows below.
_GPSVehicleAlarm DeviceEvent(const char* idno, int16_t info, const char* desc, int minute) {
  _GPSVehicleAlarm alarm = AlarmOf(idno, 113, minute);
  alarm.sAlarmInfo = info;
  strncpy(alarm.szDesc, desc, sizeof(alarm.szDesc) - 1);
  return alarm;
}

// Lays out a raw record by byte offset: id at 0, kind at 148, text from 156. The text takes at
// most 1000 bytes and so ends by 1156 of 1180, which leaves zeros behind it as terminator. The
// caller receives the array from new[] and passes it on to ShowDevTran.
char* TranRecord(const char* idno, int kind, const char* text) {
  char* record = new char[1180]();
  strncpy(record, idno, 31);
  memcpy(record + 148, &kind, sizeof(kind));
  strncpy(record + 156, text, 1000);
  const _GPSVehicleAlarm stamp = AlarmOf(idno, 132, 20);
  // Only the time is taken from the stamp; its type, 132, does not reach the record.
  memcpy(record + offsetof(_GPSVehicleAlarm, AlarmTime), &stamp.AlarmTime, sizeof(stamp.AlarmTime));
  return record;
}

// Rows of the side lists: passenger flow, school bus, OBD, device data and snapshots.
void AddSideRows(CDlgPaneEvent& pane) {
  const _GPSVehicleAlarm passengers[] = {DeviceEvent("7001", 15, "0,12,3,door1,front,0,41", 21),
                                         DeviceEvent("7002", 15, "0,4,9,door2,rear,0,36", 22)};
  for (const _GPSVehicleAlarm& alarm : passengers) pane.AddPassengerRow(alarm);
  const _GPSVehicleAlarm pupils[] = {DeviceEvent("E7001", 51, "Pupil 1,0,2026-12-15-07-42-10", 23),
                                     DeviceEvent("E7001", 51, "Pupil 2,2,2026-12-15-07-40-00,1260", 24)};
  for (const _GPSVehicleAlarm& alarm : pupils) pane.AddSchoolBusRow(alarm);
  pane.ShowDevTran(TranRecord("E7001", 12, "1850,62,88,0,0,0,0,0,0,0,0,13.8"));
  pane.ShowDevTran(TranRecord("E7002", 12, "900,0,85,0,0,0,0,0,0,0,0,14.1"));
  pane.ShowDevTran(TranRecord("E7003", 3, "$GPRMC,092030.00,A"));
  for (int n = 0; n < 2; ++n) {
    auto* picture = new SnapshotPictureInfo{};
    picture->nDevId = 7001 + n;
    picture->nSourceText = 16045;
    picture->nFlag = n;
    // The number follows the device id, so n = 1 gives E7002-CH1-092001.jpg.
    swprintf(picture->szFile, MAX_PATH, L"/tmp/snapshots/E%d-CH1-0920%02d.jpg", 7001 + n, n);
    pane.SendMessage(WM_EVENT_SNAPSHOT_PICTURE, reinterpret_cast<WPARAM>(picture));
  }
}

}  // namespace

// Returns 2 for a wrong number of arguments, 1 when a screenshot failed and 0 when all were
// written. A failed screenshot doesn't stop the ones after it.
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string language = argv[1];
  g_chinese = language == "chinese";
  qt::StartGallery(language, 1100, 320);
  CWinApp app(L"QorviClient");
  // Makes the local application object the current MFC thread; it is cleared again before that
  // object goes out of scope.
  AfxSetThread(&app);
  CVMgrVehicle::InstallVehicleLinks();

  auto plugin = std::make_unique<CPluginAlarmEntity>();
  // Installed before the first alarm is added, so the alarm rows can get their texts from
  // FormatAlarm.
  plugin->PA_FormatAlarmString = FormatAlarm;
  CPluginAlarmMgr::GetInstance()->AddPlugin(L"libpluginalarm_gallery.so", std::move(plugin));

  // These three switches are set before the pane is created. They are named objects, so they last
  // until main ends and cover the pane's whole life.
  const qt::ConfigValue passenger(L"CUSTOM", L"IS_SHOW_PASSENGER", 1, 0);
  const qt::ConfigValue schoolBus(L"CUSTOM", L"IS_SHOW_SCHOOL_BUS", 1, 0);
  const qt::ConfigValue obd(L"CUSTOM", L"IS_SHOW_OBD", 1, 0);
  CWnd host;
  host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1100, 320,
                nullptr, nullptr);
  CGalleryPaneEvent pane(&host);
  pane.Create(CDlgPaneEvent::IDD, &host);
  pane.MoveWindow(0, 0, 1100, 320);
  pane.SendMessage(WM_PANE_EVENT_RELOAD);
  pane.ShowWindow(SW_SHOW);

  // Parked with ACC on for 5 minutes, stopped with ACC off, and offline without a fix.
  const struct {
    const char* name;
    int online;
    // The two online vehicles differ in one bit only, the one of value 2: 0x2103 with ACC on and
    // 0x2101 with ACC off.
    int32_t status;
  } vehicles[] = {{"B-10001", 1, 1 | 2 | 0x100 | 0x2000}, {"B-10002", 1, 1 | 0x100 | 0x2000}, {"A-20001", 0, 0}};
  int id = 7001;
  for (const auto& each : vehicles) {
    const std::string idno = "E" + std::to_string(id);
    qt::FleetVehicle wanted;
    wanted.id = id++;
    // Points into idno, which has to live until the vehicle has been added.
    wanted.idno = idno.c_str();
    wanted.online = each.online;
    wanted.module = (1 << 3) | (1 << 5) | (1 << 6);
    CVehicleBase* vehicle = qt::AddFleetVehicle(each.name, wanted);
    _GPSVehicleState state = {};
    strncpy(state.szDevIDNO, idno.c_str(), sizeof(state.szDevIDNO) - 1);
    state.Gps.nStatus[0] = each.status;
    // A status of zero stands for the offline vehicle, which gets the position 0, 0.
    state.Gps.nLongitude = each.status != 0 ? 114057000 : 0;
    state.Gps.nLatitude = each.status != 0 ? 22543000 : 0;
    state.Gps.nParkTime = 300;
    state.Gps.Time.SetYear(2026);
    state.Gps.Time.SetMonth(12);
    state.Gps.Time.SetDay(15);
    state.Gps.Time.SetHour(8);
    vehicle->UpdateStatus(&state, 0);
    pane.AddVehiRunning(vehicle, 0, 0);
  }
  // The count runs as a background job, so the worker thread must exist before StartCountTask.
  // Messages are pumped until the count has ended, and only then is the number of monitored
  // vehicles known for the list.
  JOBHIVE_InitialzieWorkThreadJobHive(1);
  pane.StartCountTask();
  qt::PumpUntil([&pane] { return !pane.IsCountRunning(); });
  pane.GetList(CDlgPaneEvent::LIST_MONITOR).SetItemCountEx(pane.GetMonitorCount());
  for (int n = 0; n < 6; ++n) {
    const std::string idno = "E" + std::to_string(7001 + n % 3);
    // Vehicles rotate by three and types by two: n = 4 is E7002 with type 2 at 09:14.
    const _GPSVehicleAlarm alarm = AlarmOf(idno.c_str(), n % 2 == 0 ? 2 : 11, 10 + n);
    pane.AddVehiAlarm(&alarm, 0);
  }
  for (int n = 0; n < 3; ++n) {
    _tagEventInfo* row = CDlgPaneEvent::EventPool().Get();
    GetLocalTime(&row->Time);
    row->nType = 104;
    row->nAlarm = n == 1 ? 1 : 0;
    CString text;
    row->strText = CLanguage::GetInstance()->GetText(text, n == 1 ? 31051 : 31052);
    pane.AddEventInfo(row);
  }
  AddSideRows(pane);
  bool written = true;
  for (int list = 0; list < CDlgPaneEvent::LIST_COUNT; ++list) {
    const auto which = static_cast<CDlgPaneEvent::PaneList>(list);
    // A list without a tab gives a negative position and gets no picture. The file number is the
    // tab's position, not the list's number, so tab 2 gives <out-prefix>-2.png.
    if (pane.GetTabOf(which) < 0) continue;
    pane.SelectTab(which);
    for (int i = 0; i < 6; ++i) qt::PumpUntilIdle();
    const std::string file = std::string(argv[2]) + "-" + std::to_string(pane.GetTabOf(which)) + ".png";
    written = qw::ScreenshotDesktopPng(file.c_str()) && written;
  }
  written = ShootAlarmMenu(pane, std::string(argv[2]) + "-menu.png") && written;
  written = ShootTalkbackRequest(std::string(argv[2]) + "-talkback.png") && written;
  AfxSetThread(nullptr);
  // The worker is stopped while the pane still exists, so no count job can outlive the window it
  // works for.
  JOBHIVE_UninitialzieWorkThreadJobHive(5000);
  pane.DestroyWindow();
  host.DestroyWindow();
  qt::PumpUntilIdle();
  return written ? 0 : 1;
}

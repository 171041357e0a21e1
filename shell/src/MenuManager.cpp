#include "MenuManager.h"

#include <afxwin.h>

#include <iterator>

#include "CmdWindowHelpers.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "MenuCommandIds.h"
#include "MenuMediaState.h"
#include "PluginReportMgr.h"
#include "SvrConfig.h"
#include "SvrVersion.h"
#include "UserPrivilegeManger.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VideoRecord.h"
#include "VoiceMonitor.h"
#include "VoiceTalkback.h"
#include "vuzedar.h"

namespace {

// What runs in the client: its talk-back, listening and local recordings.
class CClientMediaState : public IMenuMediaState {
 public:
  bool IsTalkingTo(const char* idno) override {
    return idno != nullptr && CVoiceTalkback::GetInstance()->IsTalkingWith(CString(idno)) != FALSE;
  }
  bool IsListeningTo(int devId, int channel) override {
    CVoiceMonitor* monitor = CVoiceMonitor::GetInstance();
    return monitor->IsOpen() && monitor->IsMonitoring(devId, channel);
  }
  bool IsRecording(int devId, int channel) override {
    return CVideoRecord::GetInstance()->IsRecording(devId, channel) != 0;
  }
};

CClientMediaState g_clientMediaState;
IMenuMediaState* g_pMediaState = &g_clientMediaState;

bool Right(int right) { return CUserPrivilegeManger::GetInstance()->HasPrivilege(right) != 0; }

CConfigSelvoINI* Config() { return CConfigSelvoINI::GetInstance(); }

void InsertSeparator(CMenu* menu, int& pos) {
  menu->InsertMenu(static_cast<UINT>(pos), MF_BYPOSITION | MF_SEPARATOR);
  ++pos;
}

bool NotExpired(CDevBase* device) { return !device->IsPayExpired(); }

// Not expired, online and reporting full state records.
bool Active(CDevBase* device) { return NotExpired(device) && device->IsOnline() && device->IsFullStatus(); }

CVehicleBase* OwnerOf(CDevBase* device) {
  const int devId = device->GetDevId();
  return CVMgrVehicle::GetInstance()->FindOwner(&devId);
}

bool IsRecording(int devId, int channel) { return g_pMediaState->IsRecording(devId, channel); }

}  // namespace

void CMenuManager::InsertItem(CMenu* menu, int& pos, UINT id, const CString& text, bool checked) {
  menu->InsertMenu(static_cast<UINT>(pos), MF_BYPOSITION | MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), id, text);
  ++pos;
}

void CMenuManager::AddDisplayRatioItems(CMenu* menu, int ratio) {
  const struct {
    UINT id;
    int text;
    bool ticked;
  } items[] = {{32910, 39503, ratio == 0}, {32912, 39504, ratio == 1}, {32911, 39505, ratio != 0 && ratio != 1}};
  for (const auto& item : items) menu->AppendMenuW(MF_STRING | (item.ticked ? MF_CHECKED : 0), item.id, LangText(item.text));
}

void CMenuManager::AddDisplayModeItems(CMenu* menu, int mode) {
  menu->AppendMenuW(MF_STRING | (mode == 0 ? MF_CHECKED : 0), 32913, LangText(39501));
  menu->AppendMenuW(MF_STRING | (mode != 0 ? MF_CHECKED : 0), 32914, LangText(39502));
}

void CMenuManager::SetMediaState(IMenuMediaState* state) { g_pMediaState = state != nullptr ? state : &g_clientMediaState; }

void CMenuManager::AddSeparator(CMenu* menu, int& pos) {
  if (pos != 0) InsertSeparator(menu, pos);
}

// ---- Items of one device -----------------------------------------------------------------------

void CMenuManager::AddTalkbackItem(CMenu* menu, int& pos, CDevBase* device) {
  if (!Active(device) || !device->HasModule8() || !Right(PRIV_TALKBACK)) return;
  if (!CLayoutMgr::GetInstance()->IsTalkBackEnabled()) return;
  const bool talking = g_pMediaState->IsTalkingTo(device->GetIdno());
  if (talking) {
    InsertItem(menu, pos, ID_DEV_TALKBACK_STOP, LangText(16016));
  } else {
    InsertItem(menu, pos, ID_DEV_TALKBACK_START, LangText(16015));
  }
}

void CMenuManager::AddMonitorItem(CMenu* menu, int& pos, CDevBase* device, int channel) {
  if (!NotExpired(device) || !device->HasModule6() || !device->IsOnline() || !Right(PRIV_MONITOR)) return;
  if (!CLayoutMgr::GetInstance()->IsMonitorEnabled()) return;
  // Listening starts with the vehicle's last device, from the tree and from a cell alike.
  CVehicleBase* owner = OwnerOf(device);
  CDevBase* listened = owner != nullptr && owner->GetLastDevice() != nullptr ? owner->GetLastDevice() : device;
  const bool listening = g_pMediaState->IsListeningTo(listened->GetDevId(), channel);
  if (listening) {
    InsertItem(menu, pos, ID_DEV_MONITOR_STOP, LangText(16067));
  } else {
    InsertItem(menu, pos, ID_DEV_MONITOR_START, LangText(16066));
  }
}

int CMenuManager::CanUpgradeDevice() { return Right(PRIV_DEV_UPGRADE) ? 1 : 0; }

void CMenuManager::AddRecordItem(CMenu* menu, int& pos, int channel, CDevBase* device) {
  if (!NotExpired(device) || !device->IsOnline() || !Right(PRIV_LOCAL_RECORD)) return;
  CVehicleBase* owner = OwnerOf(device);
  if (owner == nullptr) return;
  if (IsRecording(owner->GetMainDevId(), channel)) {
    InsertItem(menu, pos, ID_DEV_RECORD_STOP, LangText(16069));
  } else {
    InsertItem(menu, pos, ID_DEV_RECORD_START, LangText(16068));
  }
}

void CMenuManager::AddRecordAllItems(CMenu* menu, int& pos, CVehicleBase* vehicle) {
  if (vehicle->IsPayExpired() || !vehicle->IsOnline() || !vehicle->IsFullStatus()) return;
  if (!Right(PRIV_LOCAL_RECORD)) return;
  const int channels = vehicle->GetChannelCount();
  bool anyIdle = false;
  bool anyRecording = false;
  for (int channel = 0; channel < channels; ++channel) {
    (IsRecording(vehicle->GetMainDevId(), channel) ? anyRecording : anyIdle) = true;
  }
  if (anyIdle) InsertItem(menu, pos, ID_DEV_RECORD_ALL_START, LangText(16096));
  if (anyRecording) InsertItem(menu, pos, ID_DEV_RECORD_ALL_STOP, LangText(16097));
}

void CMenuManager::AddParamConfigItems(CMenu* menu, int& pos, CDevBase* device) {
  if (!Active(device) || !Right(PRIV_PARAM_CONFIG)) return;
  AddSeparator(menu, pos);
  InsertItem(menu, pos, ID_DEV_PARAM_CONFIG, LangText(16080));
  if (Config()->IsOpenDbMenu() == 0) return;
  InsertItem(menu, pos, ID_DEV_CONF_TOOL, LangText(16141));
  InsertItem(menu, pos, ID_DEV_CONF_TOOL_PROPERTIES, L"音视频属性(部标)");
}

void CMenuManager::AddVehicleInfoItem(CMenu* menu, int& pos, CDevBase* device) {
  if (!NotExpired(device) || !Right(PRIV_VEHICLE_INFO)) return;
  InsertItem(menu, pos, ID_DEV_INFO, LangText(CSvrVersion::IsVersion2() ? 82311 : 16078));
}

void CMenuManager::AddTransparentDataItem(CMenu* menu, int& pos, CDevBase* device) {
  if (!Active(device) || device->IsSpecialModel()) return;
  AddSeparator(menu, pos);
  InsertItem(menu, pos, ID_DEV_TRANS_DATA, LangText(16124));
}

void CMenuManager::AddTrafficItems(CMenu* menu, int& pos) {
  if (!Right(PRIV_3G_FLOW) || !CSvrConfig::GetInstance()->IsBit3()) return;
  AddSeparator(menu, pos);
  InsertItem(menu, pos, ID_DEV_TRAFFIC_STATISTIC, LangText(68000));
  InsertItem(menu, pos, ID_DEV_TRAFFIC_CONFIG, LangText(68001));
}

void CMenuManager::AddGpsIntervalItem(CMenu* menu, int& pos, CDevBase* device) {
  if (Active(device) && Right(PRIV_DEV_CONTROL)) InsertItem(menu, pos, ID_DEV_GPS_INTERVAL, LangText(64007));
}

void CMenuManager::AddTtsTextItems(CMenu* menu) { CmdWindow::AppendPresetItems(menu); }

void CMenuManager::AddSmsItem(CMenu* menu, int& pos) {
  if (Right(PRIV_DEV_CONTROL)) InsertItem(menu, pos, ID_DEV_SEND_MESSAGE, LangText(16076));
}

void CMenuManager::AddControlItems(CMenu* menu, int& pos, CDevBase* device) {
  if (!Active(device) || !Right(PRIV_DEV_CONTROL)) return;
  if (device->HasModule3()) {
    AddSeparator(menu, pos);
    AddSmsItem(menu, pos);
  }
  if (device->HasModule2()) {
    AddSeparator(menu, pos);
    InsertItem(menu, pos, ID_DEV_POWER_OFF, LangText(16072));
    InsertItem(menu, pos, ID_DEV_POWER_ON, LangText(16073));
  }
  if (device->HasModule1()) {
    AddSeparator(menu, pos);
    const bool door = Config()->IsShowOpenDoor() != 0;
    InsertItem(menu, pos, ID_DEV_OIL_CUT, LangText(door ? 17001 : 16070));
    InsertItem(menu, pos, ID_DEV_OIL_RESTORE, LangText(door ? 17000 : 16071));
  }
}

// Both separators stand even at the top of an empty menu.
void CMenuManager::AddRestartItems(CMenu* menu, int& pos, CDevBase* device) {
  if (!Active(device) || !Right(PRIV_DEV_CONTROL) || !CSvrConfig::GetInstance()->IsBit1()) return;
  const bool restart = Config()->GetRestartDev() != 0;
  if (restart) {
    InsertSeparator(menu, pos);
    InsertItem(menu, pos, ID_DEV_RESTART, LangText(16074));
  }
  if (Config()->GetRestoreFactory() != 0) {
    if (!restart) InsertSeparator(menu, pos);
    InsertItem(menu, pos, ID_DEV_FACTORY_RESET, LangText(16075));
  }
}

void CMenuManager::AddMotionDetectItem(CMenu* menu, int& pos, CDevBase* device) {
  if (NotExpired(device) && device->IsOnline() && Right(PRIV_MOTION_DETECT)) {
    InsertItem(menu, pos, ID_DEV_MOTION_DETECT, LangText(67000));
  }
}

void CMenuManager::AddWifiTaskItem(CMenu* menu, int& pos, CDevBase* device) {
  if (NotExpired(device) && device->HasVideo() && Right(PRIV_WIFI_TASK) && device->IsFullStatus()) {
    InsertItem(menu, pos, ID_DEV_WIFI_DOWNLOAD_TASK, LangText(16126));
  }
}

void CMenuManager::AddMainStreamItem(CMenu* menu, int& pos, CDevBase* device) {
  if (NotExpired(device) && device->HasVideo()) InsertItem(menu, pos, ID_DEV_MAIN_STREAM, LangText(16050));
}

void CMenuManager::AddMainStreamItem2(CMenu* menu, int& pos) {
  InsertItem(menu, pos, ID_DEV_MAIN_STREAM, LangText(82305));
}

void CMenuManager::AddSubStreamItem(CMenu* menu, int& pos, CDevBase* device) {
  if (NotExpired(device) && device->HasVideo()) InsertItem(menu, pos, ID_DEV_SUB_STREAM, LangText(16051));
}

void CMenuManager::AddSubStreamItem2(CMenu* menu, int& pos) {
  InsertItem(menu, pos, ID_DEV_SUB_STREAM, LangText(82306));
}

void CMenuManager::AddMaintenanceItems(CMenu* menu, int& pos, CDevBase* device) {
  if (!Active(device) || !Right(PRIV_DEV_CONTROL)) return;
  CConfigSelvoINI* config = Config();
  if (config->GetOpenDevLog() != 0) {
    AddSeparator(menu, pos);
    InsertItem(menu, pos, ID_DEV_LOG_OPEN, LangText(64104));
    InsertItem(menu, pos, ID_DEV_LOG_CLOSE, LangText(64105));
  }
  if (config->GetFormatHdd() != 0) {
    AddSeparator(menu, pos);
    CString disk;
    disk.Format(L"%s %d", LangText(64108).GetString(), 1);
    InsertItem(menu, pos, ID_DEV_FORMAT_DISK1, disk);
    disk.Format(L"%s %d", LangText(64108).GetString(), 2);
    InsertItem(menu, pos, ID_DEV_FORMAT_DISK2, disk);
  }
  const bool mileage = config->GetMileageClear() != 0;
  if (mileage) {
    AddSeparator(menu, pos);
    InsertItem(menu, pos, ID_DEV_MILEAGE_CLEAR, LangText(64109));
  }
  if (config->GetRemoveAlarm() != 0) {
    if (!mileage) AddSeparator(menu, pos);
    InsertItem(menu, pos, ID_DEV_ALARM_CLEAR, LangText(20036));
  }
}

void CMenuManager::AddUpgradeItem(CMenu* menu, int& pos, CDevBase* device) {
  if (device->IsOnline() && device->IsFullStatus() && CanUpgradeDevice()) {
    InsertItem(menu, pos, ID_DEV_UPGRADE, LangText(16079));
  }
}

void CMenuManager::AddFeeStatisticsItem(CMenu* menu, int& pos) {
  InsertItem(menu, pos, ID_DEV_FEE_STATISTIC, LangText(10026));
}

void CMenuManager::AddAreaUploadItem(CMenu* menu, int& pos) { InsertItem(menu, pos, ID_DEV_AREA_UPLOAD, LangText(40400)); }

// ---- Device, vehicle and platform groups ------------------------------------------------------

void CMenuManager::AddPlayCtrl1078Menu(CMenu* menu, int& pos, CDevBase* mainDevice, int lastCode) {
  if (mainDevice == nullptr || mainDevice->IsPayExpired() || !mainDevice->IsOnline()) return;
  if (!CUserPrivilegeManger::GetInstance()->HasPrivilege(627)) return;
  const int devId = mainDevice->GetDevId();
  if (CVMgrVehicle::GetInstance()->FindOwner(&devId) == nullptr) return;
  constexpr int kTexts[] = {83049, 83050, 83051, 16054, 16055, 27102, 83052, 83053};
  CMenu control;
  control.CreatePopupMenu();
  for (int code = 0; code < static_cast<int>(std::size(kTexts)); ++code) {
    control.AppendMenuW(MF_STRING | (code == lastCode ? MF_CHECKED : MF_UNCHECKED), kAvCtrl1078Commands[code],
                        LangText(kTexts[code]));
  }
  constexpr UINT kPosition = 7;
  menu->InsertMenuW(kPosition, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(control.Detach()),
                    LangText(83054));
  ++pos;
}

void CMenuManager::AddRecordDownloadItems(CMenu* menu, const std::vector<CString>& names, int& pos, bool allowMore) {
  const bool openDb = Config()->IsOpenDbMenu() != 0;
  if (names.size() < 2) {
    if (openDb) InsertItem(menu, pos, ID_REC_ADD_FTP_TASK, L"添加FTP任务");
    InsertItem(menu, pos, ID_REC_DOWNLOAD, LangText(27052));
    if (allowMore) InsertItem(menu, pos, ID_REC_PLAY, LangText(27056));
    if (allowMore && openDb) InsertItem(menu, pos, ID_REC_PLAY_RELATED, LangText(27118));
    return;
  }
  CMenu download;
  CMenu play;
  download.CreatePopupMenu();
  play.CreatePopupMenu();
  for (size_t i = 0; i < names.size(); ++i) {
    download.AppendMenuW(MF_STRING, ID_REC_DOWNLOAD_CHANNEL + static_cast<UINT>(i), names[i]);
    play.AppendMenuW(MF_STRING, ID_REC_PLAY_CHANNEL + static_cast<UINT>(i), names[i]);
  }
  download.AppendMenuW(MF_STRING, ID_REC_DOWNLOAD_ALL_CHANNELS, LangText(40044));
  menu->AppendMenuW(MF_POPUP, reinterpret_cast<UINT_PTR>(download.Detach()), LangText(27052));
  menu->AppendMenuW(MF_POPUP, reinterpret_cast<UINT_PTR>(play.Detach()), LangText(27051));
}

void CMenuManager::AddDeviceItems(CMenu* menu, int& pos, CDevBase* device) {
  CConfigSelvoINI* config = Config();
  AddRestartItems(menu, pos, device);
  if (device->GetDevType() != 3) {
    if (device->IsOnline()) AddMaintenanceItems(menu, pos, device);
    if (config->GetShow3GNetworkMenu() != 0 && device->HasVideo()) AddTrafficItems(menu, pos);
    if (device->IsSpecialModel()) AddGpsIntervalItem(menu, pos, device);
  }
  if (config->IsShowWifiDownloadTask() != 0) AddWifiTaskItem(menu, pos, device);
  AddParamConfigItems(menu, pos, device);
  AddVehicleInfoItem(menu, pos, device);
  AddTransparentDataItem(menu, pos, device);
  AddSeparator(menu, pos);
  if (device->IsOnline() && !device->IsSpecialModel() && device->IsFullStatus()) {
    InsertItem(menu, pos, ID_DEV_SEND_FILE, LangText(40043));
  }
  if (Right(PRIV_WIFI_TASK) && config->IsShowWifiAreaConf() != 0) {
    InsertItem(menu, pos, ID_DEV_WIFI_AREA_CONF, LangText(40200));
  }
  InsertItem(menu, pos, ID_DEV_OFFLINE_TASK, LangText(40100));
}

void CMenuManager::AddDeviceMenu(CMenu* menu, int& pos, CDevBase* device) {
  AddControlItems(menu, pos, device);
  AddDeviceItems(menu, pos, device);
  AddUpgradeItem(menu, pos, device);
}

void CMenuManager::AddVehicleAvItems(CMenu* menu, int& pos, CVehicleBase* vehicle) {
  if (!vehicle->HasVideoDevice()) return;
  CDevBase* last = vehicle->GetLastDevice();
  if (last == nullptr) return;
  if (CLayoutMgr::GetInstance()->IsTalkBackEnabled() && (last->HasModule8() || last->HasModule4())) {
    AddTalkbackItem(menu, pos, last);
  }
  CVehicleBase* owner = OwnerOf(last);
  if (owner != nullptr && owner->HasVideoDevice() && last->HasVideo()) AddRecordAllItems(menu, pos, owner);
}

void CMenuManager::AddPlatformItems(CMenu* menu, int& pos, CVehicleBase* vehicle) {
  if (!vehicle->IsOnline()) return;
  AddSeparator(menu, pos);
  InsertItem(menu, pos, ID_DEV_JT809_RESEND_POSITION, LangText(16136));
  InsertItem(menu, pos, ID_DEV_JT809_APPLY_EXCHANGE, LangText(16137));
  InsertItem(menu, pos, ID_DEV_JT809_RESEND_DYNAMIC, LangText(16138));
  InsertItem(menu, pos, ID_DEV_JT809_CANCEL_EXCHANGE, LangText(16139));
  InsertItem(menu, pos, ID_DEV_JT809_ALARM_REPORT, LangText(83044));
}

// ---- The top bar's menus -----------------------------------------------------------------------

void CMenuManager::BuildSystemMenu(CMenu* menu) {
  int pos = 0;
  if (Config()->IsShowModifyPassword() != 0) {
    InsertItem(menu, pos, ID_MAIN_CHANGE_PASSWORD, LangText(33042));
    InsertSeparator(menu, pos);
  }
  InsertItem(menu, pos, ID_APP_ABOUT, LangText(33020));
  InsertSeparator(menu, pos);
  InsertItem(menu, pos, ID_MAIN_EXIT, LangText(33002));
}

void CMenuManager::BuildViewMenu(CMenu* menu, int layout, int sub) {
  CLayoutMgr* layouts = CLayoutMgr::GetInstance();
  CConfigSelvoINI* config = Config();
  const bool modifiedTips = config->IsShowModifyTipText() != 0;
  int pos = 0;
  if (layouts->IsMapEnabled()) {
    InsertItem(menu, pos, ID_VIEW_MAP, LangText(10006), layout == 1);
    InsertItem(menu, pos, ID_VIEW_VIDEO, LangText(10007), layout == 0);
    InsertItem(menu, pos, ID_VIEW_MAP_VIDEO, LangText(10023), layout == 3);
    InsertItem(menu, pos, ID_VIEW_VIDEO_MAP, LangText(10008), layout == 2);
  } else {
    InsertItem(menu, pos, ID_VIEW_VIDEO, LangText(10007), layout == 0);
  }
  const bool track = Right(PRIV_TRACK) && layouts->IsTrackBackEnabled();
  if (track) {
    InsertSeparator(menu, pos);
    InsertItem(menu, pos, ID_VIEW_TRACK, LangText(modifiedTips ? 69322 : 10024), layout == 4);
  }
  const bool record = Right(PRIV_RECORD_PLAYBACK);
  if (record) {
    if (!track) InsertSeparator(menu, pos);
    InsertItem(menu, pos, ID_VIEW_RECORD, LangText(modifiedTips ? 69323 : 69311), layout == 5);
  }
  if (layouts->IsPluginTabEnabled()) {
    if (!track && !record) InsertSeparator(menu, pos);
    const CPluginReportMgr* plugins = CPluginReportMgr::GetInstance();
    const int count = plugins != nullptr ? plugins->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
      InsertItem(menu, pos, ID_VIEW_PLUGIN_BASE + static_cast<UINT>(i), plugins->GetBtnCaption(i),
                 layout == 7 && sub == i);
    }
  }
  InsertSeparator(menu, pos);
  const int realStatus = layout == 4 ? layouts->IsTrackBottomShown() : config->GetShowRealRun();
  InsertItem(menu, pos, ID_VIEW_REAL_STATUS, LangText(10011), realStatus != 0);
  InsertSeparator(menu, pos);
  InsertItem(menu, pos, ID_VIEW_FULL_SCREEN, LangText(33027));
  if (config->IsShowBasicInfo() != 0) {
    InsertSeparator(menu, pos);
    InsertItem(menu, pos, ID_VIEW_BASIC_INFO, LangText(84606));
  }
  if (config->IsShowVehicleAlarm() != 0) {
    InsertSeparator(menu, pos);
    InsertItem(menu, pos, ID_VIEW_VEHICLE_ALARM, LangText(84607));
  }
  InsertSeparator(menu, pos);
  InsertItem(menu, pos, ID_APP_ABOUT, LangText(33020));
}

void CMenuManager::BuildSettingsMenu(CMenu* menu) {
  CConfigSelvoINI* config = Config();
  const struct {
    UINT id;
    int text;
    bool shown;
  } items[] = {
      {ID_SET_SYSTEM, 33032, Right(PRIV_SYSTEM_SETTINGS)},
      {ID_SET_RECORD, 33035, Right(PRIV_RECORD_SETTINGS)},
      {ID_SET_ALARM, 33018, Right(PRIV_ALARM_CONFIG)},
      {ID_SET_ALARM_SHIELD, 69000, Right(PRIV_ALARM_SHIELD)},
      {ID_SET_FUEL_SENSOR, 27086, config->GetShowOilSetupMenu() != 0},
      {ID_SET_LOGO, 80009, Right(PRIV_LOGO_SETTINGS)},
      {ID_SET_HOTKEY, 84603, true},
      {ID_VIEW_BASIC_INFO, 84606, config->IsShowBasicInfo() != 0},
  };
  int pos = 0;
  for (const auto& item : items) {
    if (!item.shown) continue;
    AddSeparator(menu, pos);
    InsertItem(menu, pos, item.id, LangText(item.text));
  }
}

// ---- Map type and the map's vehicle menus ------------------------------------------------------

void CMenuManager::AddMapTypeItems(CMenu* menu) {
  const int type = Config()->GetMapType();
  int pos = 0;
  InsertItem(menu, pos, 32962, LangText(39506), type == 0);
  InsertItem(menu, pos, 32963, LangText(39507), type == 1);
  InsertItem(menu, pos, 32964, LangText(39521), type == 3);
}

namespace {

enum MapVehicleMenu { MAP_MENU_VIDEO, MAP_MENU_TALKBACK, MAP_MENU_MONITOR, MAP_MENU_SNAPSHOT, MAP_MENU_DEVICE1,
                      MAP_MENU_DEVICE2 };

bool AnyDeviceHas(CVehicleBase* vehicle, int (CDevBase::*module)()) {
  for (int n = 0; n < vehicle->GetDeviceCount(); ++n) {
    CDevBase* device = vehicle->GetDeviceAt(n);
    if (device != nullptr && (device->*module)() != 0) return true;
  }
  return false;
}

bool MayManageDevice(CDevBase* device) {
  return Right(PRIV_VEHICLE_INFO) || Right(PRIV_PARAM_CONFIG) || Right(PRIV_DEV_UPGRADE) ||
         (Right(PRIV_DEV_CONTROL) && (device->HasModule1() || device->HasModule2()));
}

void SetChannelEntries(HMAP map, int key, int menuIndex, CVehicleBase* vehicle, int firstSubIndex) {
  for (int c = 0; c < vehicle->GetChannelCount(); ++c) {
    MAP_SetVehiPopMenuName(map, key, menuIndex, c + firstSubIndex, vehicle->GetChannelName(c));
  }
}

}  // namespace

void CMenuManager::SetMapVehicleMenu(CVehicleBase* vehicle, void* map, int key) {
  if (vehicle == nullptr || vehicle->IsPayExpired() || !vehicle->IsFullStatus()) return;
  const bool online = vehicle->IsOnline() != 0;
  if (Right(PRIV_VIDEO) && vehicle->CheckVideoAllowed(nullptr) && online) {
    MAP_SetVehiMenu(map, key, MAP_MENU_VIDEO, LangText(16081), 1);
    SetChannelEntries(map, key, MAP_MENU_VIDEO, vehicle, 0);
  } else {
    MAP_DelVehiPopMenu(map, key, MAP_MENU_VIDEO, 0);
  }
  CDevBase* last = vehicle->GetLastDevice();
  if (last != nullptr && Right(PRIV_TALKBACK) && (last->HasModule8() || last->HasModule4()) && last->IsOnline()) {
    MAP_SetVehiMenu(map, key, MAP_MENU_TALKBACK, LangText(25023), 0);
  } else {
    MAP_DelVehiPopMenu(map, key, MAP_MENU_TALKBACK, 0);
  }
  if (Right(PRIV_MONITOR) && AnyDeviceHas(vehicle, &CDevBase::HasModule6) && online) {
    MAP_SetVehiMenu(map, key, MAP_MENU_MONITOR, LangText(25024), 1);
    SetChannelEntries(map, key, MAP_MENU_MONITOR, vehicle, 1);
  } else {
    MAP_DelVehiPopMenu(map, key, MAP_MENU_MONITOR, 0);
  }
  if (Right(PRIV_DEV_SNAPSHOT) && AnyDeviceHas(vehicle, &CDevBase::HasModule5) && online) {
    MAP_SetVehiMenu(map, key, MAP_MENU_SNAPSHOT, LangText(10033), 1);
    for (int c = 0; c < vehicle->GetChannelCount(); ++c) {
      CDevBase* device = vehicle->FindDeviceByChannel(c);
      if (device != nullptr && device->HasModule5()) {
        MAP_SetVehiPopMenuName(map, key, MAP_MENU_SNAPSHOT, c, vehicle->GetChannelName(c));
      }
    }
  } else {
    MAP_DelVehiPopMenu(map, key, MAP_MENU_SNAPSHOT, 0);
  }
  if (vehicle->GetDeviceCount() == 1) {
    CDevBase* device = vehicle->GetMainDevice();
    if (device == nullptr) return;
    if (!device->IsOnline()) {
      MAP_DelVehiPopMenu(map, key, MAP_MENU_DEVICE1, 0);
    } else if (MayManageDevice(device)) {
      MAP_SetVehiMenu(map, key, MAP_MENU_DEVICE1, LangText(34006), 1);
      SetMapDeviceMenuNames(map, key, device, MAP_MENU_DEVICE1);
    }
    return;
  }
  for (int n = 0; n < vehicle->GetDeviceCount(); ++n) {
    CDevBase* device = vehicle->GetDeviceAt(n);
    if (device == nullptr) continue;
    const bool video = device->HasVideo() != 0;
    const int menuIndex = video ? MAP_MENU_DEVICE1 : MAP_MENU_DEVICE2;
    if (!device->IsOnline()) {
      MAP_DelVehiPopMenu(map, key, menuIndex, 0);
    } else if (MayManageDevice(device)) {
      MAP_SetVehiMenu(map, key, menuIndex, LangText(video ? 84304 : 84305), 1);
      SetMapDeviceMenuNames(map, key, device, menuIndex);
    }
  }
}

void CMenuManager::SetMapVehicleMenuIfValid(CVehicleBase* vehicle, void* map, int key) {
  if (vehicle != nullptr && !vehicle->IsPayExpired()) SetMapVehicleMenu(vehicle, map, key);
}

void CMenuManager::SetMapDeviceMenuNames(void* map, int key, CDevBase* device, int menuIndex) {
  if (Right(PRIV_VEHICLE_INFO)) MAP_SetVehiPopMenuName(map, key, menuIndex, 0, LangText(39781));
  if (Right(PRIV_PARAM_CONFIG)) MAP_SetVehiPopMenuName(map, key, menuIndex, 1, LangText(60014));
  if (Right(PRIV_DEV_UPGRADE)) MAP_SetVehiPopMenuName(map, key, menuIndex, 2, LangText(16079));
  if (!Right(PRIV_DEV_CONTROL)) return;
  if (device->HasModule1()) {
    const bool door = Config()->IsShowOpenDoor() != 0;
    MAP_SetVehiPopMenuName(map, key, menuIndex, 3, LangText(door ? 17001 : 16070));
    MAP_SetVehiPopMenuName(map, key, menuIndex, 4, LangText(door ? 17000 : 16071));
  }
  if (device->HasModule2()) {
    MAP_SetVehiPopMenuName(map, key, menuIndex, 5, LangText(16072));
    MAP_SetVehiPopMenuName(map, key, menuIndex, 6, LangText(16073));
  }
}

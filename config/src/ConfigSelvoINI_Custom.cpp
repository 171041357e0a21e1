// Feature switches and limits of [CUSTOM]; a site changes them by editing the file.
#include "ConfigNames.h"
#include "ConfigSelvoINI.h"

// Read once and then fixed, as are the other switches that go through ConfigIntOnce: an edit of
// the file shows only after a restart. A value brought in by ImportOldConfig counts only if the
// import ran before the first call.
int CConfigSelvoINI::IsShowAdasAlarm() {
  return ConfigIntOnce(m_onceShowAdasAlarm, SECTION_CUSTOM, L"IS_SHOW_ADAS_ALARM", 0);
}

int CConfigSelvoINI::IsShowAlarmDeal() {
  return ConfigIntOnce(m_onceShowAlarmDeal, SECTION_CUSTOM, L"IS_SHOW_ALARM_DEAL", 0);
}

// Goes to the store on every call, so a value changed through SetConfigInt is not held back by a
// remembered one. The number comes back as stored, not reduced to 0 or 1, so callers should test
// for non-zero.
int CConfigSelvoINI::IsShowAutoVoice() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_AUTO_VOICE", 0); }
int CConfigSelvoINI::IsShowBasicInfo() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_BASICINFO", 0); }
// The last argument is the answer when the key is missing. With 1 the feature is on until a site
// turns it off, with 0 it is off until a site turns it on; changing a default therefore changes
// every site that never set the key.
int CConfigSelvoINI::IsShowBrowserType() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_BROWSER_TYPE", 1); }
int CConfigSelvoINI::IsShowDevChnMove() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_DEV_CHN_MOVE", 0); }
int CConfigSelvoINI::IsShowDiskNotExist() {
  return ConfigIntOnce(m_onceShowDiskNotExist, SECTION_CUSTOM, L"IS_SHOW_DISK_NOT_EXIST", 1);
}

int CConfigSelvoINI::IsShowFenceWifiProperties() {
  return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_FENCE_WIFI_PROPERTIES", 0);
}

int CConfigSelvoINI::IsShowHttpProxySet() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_HTTP_PROXYSET", 0); }
int CConfigSelvoINI::IsShowLoginFullScreen() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_LOGIN_FULL_SCREEN", 0); }
int CConfigSelvoINI::IsShowLoginServer() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_LOGIN_SERVER", 0); }
int CConfigSelvoINI::IsShowLoginStaticBold() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_LOGIN_STATIC_BOLD", 0); }
int CConfigSelvoINI::IsShowLoginUser() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_LOGIN_USER", 0); }
int CConfigSelvoINI::IsShowLoginCustomControl() {
  return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_LOGIN_CUSTOM_CONTROL", 0);
}

int CConfigSelvoINI::IsShowLoginCustomServerip() {
  return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_LOGIN_CUSTOM_SERVERIP", 0);
}

// Separate from MAP_LOAD_POS further down: the two keys are read independently, and setting one
// does not touch the other.
int CConfigSelvoINI::IsShowMapLoadPos() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_MAP_LOAD_POS", 1); }
int CConfigSelvoINI::IsShowMenuBrowseRecFile() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_MENU_BROWSE_REC_FILE", 1); }
int CConfigSelvoINI::IsShowModifyPassword() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_MODIFY_PASSWORD", 1); }
int CConfigSelvoINI::IsShowModifyTipText() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_MODIFY_TIP_TEXT", 0); }
int CConfigSelvoINI::IsShowNotLostVideoChannel() {
  return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_NOTLOST_VIDEO_CHANNEL", 0);
}

int CConfigSelvoINI::IsShowOBD() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_OBD", 0); }
int CConfigSelvoINI::IsShowOpenDoor() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_OPEN_DOOR", 0); }
int CConfigSelvoINI::IsShowPassenger() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_PASSENGER", 0); }
int CConfigSelvoINI::IsShowRecAlarmTypeSearch() {
  return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_REC_ALARMTYPE_SEARCH", 0);
}

int CConfigSelvoINI::IsShowSavePasswordLogin() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_SAVE_PASSWORD_LOGIN", 1); }
int CConfigSelvoINI::IsShowSchoolBus() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_SCHOOL_BUS", 0); }
int CConfigSelvoINI::IsShowSearchAudio() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_SEARCH_AUDIO", 0); }
int CConfigSelvoINI::IsShowSearchDriverInfo() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_SEARCH_DRIVER_INFO", 0); }
int CConfigSelvoINI::IsShowSysCloseVideoOne() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_SYS_CLOSE_VIDEO_ONE", 0); }
int CConfigSelvoINI::IsShowTrackStep() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_TRACK_STEP", 0); }
int CConfigSelvoINI::IsShowVehicleAlarm() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_VEHICLE_ALARM", 0); }
int CConfigSelvoINI::IsShowWidthSet() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_WIDTH_SET", 0); }
// Must use the same section and key as IsShowWidthSet, or the stored value would never be read
// back. The result of the write is dropped, so callers do not learn of a failure.
void CConfigSelvoINI::SetShowWidthSet(int value) { SetConfigInt(SECTION_CUSTOM, L"IS_SHOW_WIDTH_SET", value); }
int CConfigSelvoINI::IsShowWifiAreaConf() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_WIFI_AREA_CONF", 0); }
int CConfigSelvoINI::IsShowWifiDownloadTask() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_WIFI_DOWNLOAD_TASK", 0); }
int CConfigSelvoINI::IsShowWifiIcon() { return ConfigInt(SECTION_CUSTOM, L"IS_SHOW_WIFI_ICON", 0); }
int CConfigSelvoINI::IsOpenDbMenu() { return ConfigInt(SECTION_CUSTOM, L"IS_OPEN_DB_MENU", 0); }
int CConfigSelvoINI::IsAlarmDealCheckPassword() {
  return ConfigInt(SECTION_CUSTOM, L"IS_ALARM_DEAL_CHECK_PASSWORD", 0);
}

int CConfigSelvoINI::IsEndAlarmPlaySound() { return ConfigInt(SECTION_CUSTOM, L"IS_END_ALARM_PLAY_SOUND", 0); }
int CConfigSelvoINI::IsPopCaptureImg() { return ConfigInt(SECTION_CUSTOM, L"IS_POP_CAPTURE_IMG", 1); }
int CConfigSelvoINI::IsTrackbackMoreThanThreeDays() {
  // The spelling of the key is part of the file format. Correcting it here alone would make a file
  // that sets the switch read as 0.
  return ConfigInt(SECTION_CUSTOM, L"IS_TRACKBACK_MORETHAN_THRREEDAYS", 0);
}

int CConfigSelvoINI::IsGuangdongBeidouVeskaro() { return ConfigInt(SECTION_CUSTOM, L"IS_GUANGDONG_BEIDOU_VESKARO", 0); }
// No range is applied: a stored 0 or a negative number reaches the caller unchanged, and 512
// stands in only for a missing key.
int CConfigSelvoINI::GetAlarmDealMaxCount() { return ConfigInt(SECTION_CUSTOM, L"AlarmDealMaxCount", 512); }
int CConfigSelvoINI::GetGetRecSlowPlayMsec() { return ConfigInt(SECTION_CUSTOM, L"GET_REC_SLOWPLAY_MISEC", 0); }
int CConfigSelvoINI::GetMapLoadConverge() { return ConfigInt(SECTION_CUSTOM, L"MAP_LOAD_CONVERGE", 0); }
int CConfigSelvoINI::GetMapLoadPos() { return ConfigInt(SECTION_CUSTOM, L"MAP_LOAD_POS", 0); }
void CConfigSelvoINI::SetMapLoadPos(int value) { SetConfigInt(SECTION_CUSTOM, L"MAP_LOAD_POS", value); }

// Splits the comma-separated list and keeps every piece as it is, without trimming blanks or
// dropping empty ones. "3,,7" gives "3", "" and "7", and a closing comma adds one empty entry at
// the end.
std::vector<std::wstring> CConfigSelvoINI::GetPopAlarm() {
  // The copy into a std::wstring is needed because ConfigText returns a temporary whose buffer is
  // gone after this statement.
  const std::wstring text = ConfigText(SECTION_CUSTOM, L"POP_ALARM", L"").GetString();
  std::vector<std::wstring> entries;
  // Without this test an empty setting would give one empty entry instead of an empty list.
  if (text.empty()) return entries;
  size_t start = 0;
  for (size_t comma = text.find(L','); comma != std::wstring::npos; comma = text.find(L',', start)) {
    entries.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  // The last piece has no comma after it, so the loop leaves it over; for a text without commas
  // this is the whole text.
  entries.push_back(text.substr(start));
  return entries;
}

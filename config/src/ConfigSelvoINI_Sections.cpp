// Map, layout, video, snapshot, alarm-picture, watermark and unit sections.
#include "ConfigNames.h"
#include "ConfigSelvoINI.h"

namespace {

constexpr wchar_t kDefaultMapPage[] = L"Map\\google\\gmap.html";

bool CanOpen(const CString& path) {
  if (path.IsEmpty()) return false;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool IsOfferedViewNum(int value) { return value == 4 || value == 6 || value == 8 || value == 10; }

}  // namespace

int CConfigSelvoINI::GetMapType() { return m_nMapType; }
void CConfigSelvoINI::SetMapType(int value) { SetMember(m_nMapType, SECTION_MAP, KEY_MAPTYPE, value); }
int CConfigSelvoINI::GetGpsFix() { return m_nGpsFix; }
void CConfigSelvoINI::SetGpsFix(int value) { SetMember(m_nGpsFix, SECTION_MAP, KEY_GPSFIX, value); }
int CConfigSelvoINI::GetVehiCount() { return m_nVehiCount; }
void CConfigSelvoINI::SetVehiCount(int value) { SetMember(m_nVehiCount, SECTION_MAP, KEY_VEHICOUNT, value); }
int CConfigSelvoINI::GetIECoreVersion() { return ConfigInt(SECTION_MAP, L"IECoreVersion", 11001); }
CString CConfigSelvoINI::GetMapInfoDownAddr() { return ConfigText(SECTION_MAP, L"MapInfoDownAddr", L"login.html"); }
int CConfigSelvoINI::IsLockMapOnAlarm() { return ConfigInt(SECTION_MAP, L"IsLockMapOnAlarm", 0); }
int CConfigSelvoINI::IsMapClusterEnable() { return ConfigInt(SECTION_MAP, L"IsMapClusterEnable", 0); }
int CConfigSelvoINI::IsMapInsertVehicle() { return ConfigInt(SECTION_MAP, L"IsMapInsertVehicle", 1); }
int CConfigSelvoINI::IsMapLoadTypeEnable() { return ConfigInt(SECTION_MAP, L"IsMapLoadTypeEnable", 1); }
int CConfigSelvoINI::IsMapTypeEnable() { return ConfigInt(SECTION_MAP, L"IsMapTypeEnable", 1); }
int CConfigSelvoINI::IsShowSearchBox() { return ConfigInt(SECTION_MAP, L"IsShowSearchBox", 0); }

int CConfigSelvoINI::IsMapUpdateInfo() {
  return ConfigIntOnce(m_onceMapUpdateInfo, SECTION_MAP, L"IsMapUpdateInfo", 1);
}

int CConfigSelvoINI::IsUseHttps() { return ConfigInt(SECTION_MAP, L"IsUseHttps", 0); }
int CConfigSelvoINI::IsMapParseAddress() { return ConfigInt(SECTION_MAP, L"IsMapParseAddress", 1); }

void CConfigSelvoINI::GetMapStartup(int& mapType, CString& startPage, CString& longitude, CString& latitude,
                                    int& zoom) {
  mapType = ConfigInt(SECTION_MAP, KEY_MAPTYPE, 0);
  startPage = ConfigText(SECTION_MAP, KEY_ADDR, L"");
  if (!CanOpen(startPage)) startPage = m_strProgramFolder + kDefaultMapPage;
  longitude = ConfigText(SECTION_MAP, KEY_LONGITUDE, L"113.93428055555556");
  latitude = ConfigText(SECTION_MAP, KEY_LATITUDE, L"22.553338888888891");
  zoom = ConfigInt(SECTION_MAP, KEY_ZOOM, 14);
}

void CConfigSelvoINI::SetMapCentre(const wchar_t* longitude, const wchar_t* latitude) {
  SetConfigText(SECTION_MAP, KEY_LONGITUDE, longitude);
  SetConfigText(SECTION_MAP, KEY_LATITUDE, latitude);
}

int CConfigSelvoINI::GetLayout() { return ConfigInt(SECTION_CLIENT_LAYOUT, L"Layout", 3); }
void CConfigSelvoINI::SetLayout(int value) { SetConfigInt(SECTION_CLIENT_LAYOUT, L"Layout", value); }
int CConfigSelvoINI::GetLayoutViewMode() { return ConfigInt(SECTION_CLIENT_LAYOUT, KEY_VIEWMODE, 3); }
void CConfigSelvoINI::SetLayoutViewMode(int value) { SetConfigInt(SECTION_CLIENT_LAYOUT, KEY_VIEWMODE, value); }
int CConfigSelvoINI::GetCurSelTab() { return ConfigInt(SECTION_CLIENT_LAYOUT, L"CurSelTab", 0); }
void CConfigSelvoINI::SetCurSelTab(int value) { SetConfigInt(SECTION_CLIENT_LAYOUT, L"CurSelTab", value); }
int CConfigSelvoINI::GetShowPaneNav() { return ConfigInt(SECTION_CLIENT_LAYOUT, L"ShowPaneNav", 1); }
void CConfigSelvoINI::SetShowPaneNav(int value) { SetConfigInt(SECTION_CLIENT_LAYOUT, L"ShowPaneNav", value); }
int CConfigSelvoINI::GetShowRealRun() { return ConfigInt(SECTION_CLIENT_LAYOUT, L"ShowRealRun", 1); }
void CConfigSelvoINI::SetShowRealRun(int value) { SetConfigInt(SECTION_CLIENT_LAYOUT, L"ShowRealRun", value); }
int CConfigSelvoINI::GetPaneViewMax() { return ConfigInt(SECTION_CLIENT_LAYOUT, L"PANE_VIEW_MAX", 4); }
int CConfigSelvoINI::GetLeftWidth() { return ConfigInt(L"UI", L"LeftWidth", 245); }
void CConfigSelvoINI::SetLeftWidth(int value) { SetConfigInt(L"UI", L"LeftWidth", value); }

int CConfigSelvoINI::GetShowBestViewNum() {
  const int value = ConfigInt(L"VIEW_WND", L"ShowBestViewNum", 10);
  return IsOfferedViewNum(value) ? value : 4;
}

void CConfigSelvoINI::SetShowBestViewNum(int value) { SetConfigInt(L"VIEW_WND", L"ShowBestViewNum", value); }
int CConfigSelvoINI::GetPlaybackBufferSize() { return ConfigInt(SECTION_VIDEO, L"PlaybackBufferSize", 8388608); }
int CConfigSelvoINI::GetSnapshotPictureFormat() { return ConfigInt(SECTION_VIDEO, L"SnapshotPictureFormat", 1); }

void CConfigSelvoINI::SetSnapshotPictureFormat(int value) {
  SetConfigInt(SECTION_VIDEO, L"SnapshotPictureFormat", value);
}

int CConfigSelvoINI::IsRecordOutputAvi() { return ConfigInt(SECTION_VIDEO, L"IsRecordOuputAvi", 0); }
int CConfigSelvoINI::IsUseSDL() { return ConfigInt(SECTION_VIDEO, L"IsUseSDL", 0); }
void CConfigSelvoINI::SetUseSDL(int value) { SetConfigInt(SECTION_VIDEO, L"IsUseSDL", value); }
int CConfigSelvoINI::IsSelectAudioEncoder() { return ConfigInt(SECTION_AUDIO, L"IsSelectAudioEncoder", 0); }
int CConfigSelvoINI::IsSnapshotEnable() { return ConfigInt(SECTION_SNAPSHOT_MULTIPLE, L"IsEnable", 0); }
int CConfigSelvoINI::GetSnapshotInterval() { return ConfigInt(SECTION_SNAPSHOT_MULTIPLE, L"Interval", 10000); }
int CConfigSelvoINI::GetSnapshotStartTime() { return ConfigInt(SECTION_SNAPSHOT_MULTIPLE, L"StartTime", 0); }
int CConfigSelvoINI::GetSnapshotStopTime() { return ConfigInt(SECTION_SNAPSHOT_MULTIPLE, L"StopTime", 60000); }
int CConfigSelvoINI::GetSnapshotUploadMode() { return ConfigInt(SECTION_SNAPSHOT_MULTIPLE, L"UploadMode", 0); }
int CConfigSelvoINI::GetMaxCaptureCount() { return ConfigInt(SECTION_ALARM, L"MaxCaptureCount", 15); }
int CConfigSelvoINI::GetDataWater() { return ConfigInt(L"WATER", L"DATA_WATER", 0); }
void CConfigSelvoINI::SetDataWater(int value) { SetConfigInt(L"WATER", L"DATA_WATER", value); }
int CConfigSelvoINI::GetTemperatureUnit() { return ConfigInt(SECTION_OTHER, L"TEMPERATURE_UNIT", 0); }
void CConfigSelvoINI::SetTemperatureUnit(int value) { SetConfigInt(SECTION_OTHER, L"TEMPERATURE_UNIT", value); }

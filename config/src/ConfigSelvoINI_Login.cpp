// Login, server, folders, map and device-tree options of [CONFIG].
#include "ConfigNames.h"
#include "ConfigSelvoINI.h"

namespace {

// The platform simulator on this machine, until the login window names a server.
constexpr wchar_t kDefaultServer[] = L"127.0.0.1";

}  // namespace

CString CConfigSelvoINI::GetVekLoginName() { return ConfigText(SECTION_CONFIG, KEY_VEK_LONGINNAME, L""); }

void CConfigSelvoINI::SetVekLoginName(const wchar_t* value) {
  SetConfigText(SECTION_CONFIG, KEY_VEK_LONGINNAME, value);
}

CString CConfigSelvoINI::GetDirSvr() { return ConfigText(SECTION_CONFIG, KEY_DIRSVR, kDefaultServer); }
void CConfigSelvoINI::SetDirSvr(const wchar_t* value) { SetConfigText(SECTION_CONFIG, KEY_DIRSVR, value); }
int CConfigSelvoINI::GetDirPort() { return ConfigInt(SECTION_CONFIG, KEY_DIRPORT, 6605); }
void CConfigSelvoINI::SetDirPort(int value) { SetConfigInt(SECTION_CONFIG, KEY_DIRPORT, value); }
CString CConfigSelvoINI::GetServerIP() { return ConfigText(SECTION_CONFIG, KEY_SERVERIP, L""); }
void CConfigSelvoINI::SetServerIP(const wchar_t* value) { SetConfigText(SECTION_CONFIG, KEY_SERVERIP, value); }
CString CConfigSelvoINI::GetWebGIS() { return ConfigText(SECTION_CONFIG, KEY_WEBGIS, kDefaultServer); }
void CConfigSelvoINI::SetWebGIS(const wchar_t* value) { SetConfigText(SECTION_CONFIG, KEY_WEBGIS, value); }
int CConfigSelvoINI::GetWebPort() { return ConfigInt(SECTION_CONFIG, KEY_WEBPORT, 80); }
void CConfigSelvoINI::SetWebPort(int value) { SetConfigInt(SECTION_CONFIG, KEY_WEBPORT, value); }
int CConfigSelvoINI::GetHttpUseHttpProxy() { return ConfigInt(SECTION_CONFIG, L"HTTP_USE_HTTP_PROXY", 0); }
void CConfigSelvoINI::SetHttpUseHttpProxy(int value) { SetConfigInt(SECTION_CONFIG, L"HTTP_USE_HTTP_PROXY", value); }
CString CConfigSelvoINI::GetHttpProxyIP() { return ConfigText(SECTION_CONFIG, L"HTTP_PROXY_IP", L""); }
void CConfigSelvoINI::SetHttpProxyIP(const wchar_t* value) { SetConfigText(SECTION_CONFIG, L"HTTP_PROXY_IP", value); }
int CConfigSelvoINI::GetHttpProxyPort() { return ConfigInt(SECTION_CONFIG, L"HTTP_PROXY_PORT", 80); }
void CConfigSelvoINI::SetHttpProxyPort(int value) { SetConfigInt(SECTION_CONFIG, L"HTTP_PROXY_PORT", value); }
int CConfigSelvoINI::GetBrowser() { return ConfigInt(SECTION_CONFIG, L"Browser", 0); }
void CConfigSelvoINI::SetBrowser(int value) { SetConfigInt(SECTION_CONFIG, L"Browser", value); }

CString CConfigSelvoINI::GetDownPath() {
  return EnsureSaveFolder(ConfigText(SECTION_CONFIG, KEY_DOWNPATH, L""), L"DOWNLOAD_FILE");
}

void CConfigSelvoINI::SetDownPath(const wchar_t* value) { SetConfigText(SECTION_CONFIG, KEY_DOWNPATH, value); }

CString CConfigSelvoINI::GetImgPath() {
  return EnsureSaveFolder(ConfigText(SECTION_CONFIG, KEY_IMGPATH, L""), L"CAPTURE_IMAGE");
}

void CConfigSelvoINI::SetImgPath(const wchar_t* value) { SetConfigText(SECTION_CONFIG, KEY_IMGPATH, value); }

// A change takes effect at the next start.
int CConfigSelvoINI::GetDevLostTime() { return ConfigIntOnce(m_onceDevLostTime, SECTION_CONFIG, L"DevLostTime", 72); }
void CConfigSelvoINI::SetDevLostTime(int value) { SetConfigInt(SECTION_CONFIG, L"DevLostTime", value); }

int CConfigSelvoINI::GetGpsUpdateTime() { return ConfigInt(SECTION_CONFIG, L"GPS_UPDATE_TIME", 5000); }
void CConfigSelvoINI::SetGpsUpdateTime(int value) { SetConfigInt(SECTION_CONFIG, L"GPS_UPDATE_TIME", value); }
int CConfigSelvoINI::GetSortTimeSeconds() { return ConfigInt(SECTION_CONFIG, L"SortTimeSeconds", 5000); }
int CConfigSelvoINI::GetExpandNode() { return ConfigInt(SECTION_CONFIG, L"ExpandNode", 1); }
void CConfigSelvoINI::SetExpandNode(int value) { SetConfigInt(SECTION_CONFIG, L"ExpandNode", value); }
int CConfigSelvoINI::GetExtendTree() { return ConfigInt(SECTION_CONFIG, L"EXTEND_TREE", 1); }
int CConfigSelvoINI::GetEventMenu() { return ConfigInt(SECTION_CONFIG, L"EVENT_MENU", 0); }
void CConfigSelvoINI::SetEventMenu(int value) { SetConfigInt(SECTION_CONFIG, L"EVENT_MENU", value); }
int CConfigSelvoINI::GetShowCity() { return ConfigInt(SECTION_CONFIG, L"SHOW_CITY", 0); }
void CConfigSelvoINI::SetShowCity(int value) { SetConfigInt(SECTION_CONFIG, L"SHOW_CITY", value); }
int CConfigSelvoINI::GetShowCityWnd() { return ConfigInt(SECTION_CONFIG, L"SHOW_CITY_WND", 1); }
int CConfigSelvoINI::GetShowOilSetupMenu() { return ConfigInt(SECTION_CONFIG, L"SHOW_OIL_SETUP_MENU", 0); }
int CConfigSelvoINI::GetShow3GNetworkMenu() { return ConfigInt(SECTION_CONFIG, L"SHOW_3G_NETWORK_MENU", 0); }
int CConfigSelvoINI::Get3GNetworkJudge() { return ConfigInt(SECTION_CONFIG, L"3G_NETWORK_JUDGE", 0); }
int CConfigSelvoINI::GetSpeedUnit() { return m_nSpeedUnit; }
void CConfigSelvoINI::SetSpeedUnit(int value) { SetMember(m_nSpeedUnit, SECTION_CONFIG, KEY_SPEEDUNIT, value); }
int CConfigSelvoINI::GetGoogleHostCheck() { return m_nGoogleHostCheck; }

void CConfigSelvoINI::SetGoogleHostCheck(int value) {
  SetMember(m_nGoogleHostCheck, SECTION_CONFIG, KEY_GOOGLE_HOST_CHECK, value);
}

int CConfigSelvoINI::GetMapAutoAddress() { return ConfigInt(SECTION_CONFIG, L"MAP_AUTO_ADDRESS", 0); }
CString CConfigSelvoINI::GetMapTomtomKey() { return ConfigText(SECTION_CONFIG, L"MAP_TOMTOM_KEY", L""); }
void CConfigSelvoINI::SetMapTomtomKey(const wchar_t* value) { SetConfigText(SECTION_CONFIG, L"MAP_TOMTOM_KEY", value); }
CString CConfigSelvoINI::GetMapTomtomSearchkey() { return ConfigText(SECTION_CONFIG, L"MAP_TOMTOM_SEARCHKEY", L""); }

void CConfigSelvoINI::SetMapTomtomSearchkey(const wchar_t* value) {
  SetConfigText(SECTION_CONFIG, L"MAP_TOMTOM_SEARCHKEY", value);
}

CString CConfigSelvoINI::GetMapTomtomServerurl() { return ConfigText(SECTION_CONFIG, L"MAP_TOMTOM_SERVERURL", L""); }

void CConfigSelvoINI::SetMapTomtomServerurl(const wchar_t* value) {
  SetConfigText(SECTION_CONFIG, L"MAP_TOMTOM_SERVERURL", value);
}

CString CConfigSelvoINI::GetMapTomtomAerialServerurl1() {
  return ConfigText(SECTION_CONFIG, L"MAP_TOMTOM_AERIAL_SERVERURL1", L"");
}

void CConfigSelvoINI::SetMapTomtomAerialServerurl1(const wchar_t* value) {
  SetConfigText(SECTION_CONFIG, L"MAP_TOMTOM_AERIAL_SERVERURL1", value);
}

CString CConfigSelvoINI::GetMapTomtomAerialApikey1() {
  return ConfigText(SECTION_CONFIG, L"MAP_TOMTOM_AERIAL_APIKEY1", L"");
}

void CConfigSelvoINI::SetMapTomtomAerialApikey1(const wchar_t* value) {
  SetConfigText(SECTION_CONFIG, L"MAP_TOMTOM_AERIAL_APIKEY1", value);
}

CString CConfigSelvoINI::GetMapTomtomAerialServerurl2() {
  return ConfigText(SECTION_CONFIG, L"MAP_TOMTOM_AERIAL_SERVERURL2", L"");
}

void CConfigSelvoINI::SetMapTomtomAerialServerurl2(const wchar_t* value) {
  SetConfigText(SECTION_CONFIG, L"MAP_TOMTOM_AERIAL_SERVERURL2", value);
}

CString CConfigSelvoINI::GetMapTomtomAerialApikey2() {
  return ConfigText(SECTION_CONFIG, L"MAP_TOMTOM_AERIAL_APIKEY2", L"");
}

void CConfigSelvoINI::SetMapTomtomAerialApikey2(const wchar_t* value) {
  SetConfigText(SECTION_CONFIG, L"MAP_TOMTOM_AERIAL_APIKEY2", value);
}

int CConfigSelvoINI::IsShowMapInfoSpeed() { return ConfigInt(SECTION_CONFIG, L"IsShowMapinfoSpeed", 1); }
int CConfigSelvoINI::IsShowMapInfoTime() { return ConfigInt(SECTION_CONFIG, L"IsShowMapinfoTime", 1); }
int CConfigSelvoINI::IsCalibrationDirection() { return ConfigInt(SECTION_CONFIG, L"IsCalibrationDirection", 1); }

int CConfigSelvoINI::IsEnableTrackbackInvalidPoint() {
  return ConfigInt(SECTION_CONFIG, L"IsEnableTrackbackInvalidPoint", 0);
}

int CConfigSelvoINI::IsInsertAlarm() { return ConfigInt(SECTION_CONFIG, L"IsInsertAlarm", 1); }

int CConfigSelvoINI::IsParseGpsAddressOnSelected() {
  return ConfigInt(SECTION_CONFIG, L"IsParseGpsAddressOnSelected", 0);
}

int CConfigSelvoINI::IsUseJsonSubsGps() {
  return ConfigIntOnce(m_onceUseJsonSubsGps, SECTION_CONFIG, L"IsUseJsonSubsGps", 0);
}

int CConfigSelvoINI::IsEnableTraceData() { return ConfigInt(SECTION_CONFIG, L"IsEnableTranceData", 0); }
int CConfigSelvoINI::IsIgnoreNewGps() { return ConfigInt(SECTION_CONFIG, L"IsIgnoreNewGps", 0); }
int CConfigSelvoINI::GetAutoShowPictureDlg() { return ConfigInt(SECTION_CONFIG, L"AutoShowPictureDlg", 1); }

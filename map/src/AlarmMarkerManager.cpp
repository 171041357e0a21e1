/*
 * Shows incoming alarms as markers on the main map and keeps, for each listed alarm record, its
 * marker key and a serial number in m_mapAlarm. AddAlarm enters a record under its address in
 * memory and DelAlarmMarker takes it out. RequestAddress gives the address parser the serial
 * instead of the pointer; the answer reaches OnAddressCB, which posts it to the event window, and
 * ApplyAddress turns the serial back into an alarm if it is still listed. Records are not copied,
 * so a listed record has to stay alive until DelAlarmMarker has removed it.
 */
#include "AlarmMarkerManager.h"

#include <cstring>

#include "DevBase.h"
#include "GPSAddreeParseManager.h"
#include "GpsRecords.h"
#include "Language.h"
#include "PluginAlarmMgr.h"
#include "TimeHelpers.h"
#include "UnitText.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VehicleTip.h"
#include "vuzedar.h"

namespace {

// Plug-ins see the record from byte 32 to its end: 32 + 716 = 748 bytes, which the static_assert
// below ties to the record's size.
constexpr int kAlarmInfoOffset = 32;
constexpr int kAlarmInfoBytes = 716;
constexpr int kPluginTypeChars = 262;
constexpr int kPluginTextChars = 260;
static_assert(sizeof(_GPSVehicleAlarm) == kAlarmInfoOffset + kAlarmInfoBytes);

// Other alarm types are still listed by AddAlarm, but with key 0 and no marker.
bool HasAlarmIcon(int alarmType) { return alarmType == 35 || alarmType == 36 || alarmType == 38 || alarmType == 123; }

// The alarm's GPS part as a state record, for the position helpers.
_GPSVehicleState AlarmGpsState(const _GPSVehicleAlarm* alarm) {
  // Only the device number and the GPS part are set, so the helpers given this record can rely on
  // nothing else in it.
  _GPSVehicleState state;
  memcpy(state.szDevIDNO, alarm->szDevIDNO, sizeof(state.szDevIDNO));
  state.Gps = alarm->Gps;
  return state;
}

// Appended piece by piece: the balloon is built for every new alarm.
void AddBalloonRow(CString& html, int label, const CString& value) {
  html += L"<span class =\"b\">";
  html += LangText(label);
  html += L":</span>";
  html += value;
  html += L"<br/>";
}

// Leaves both strings as they are when no plug-in is found or it has no formatting function; the
// balloon then shows two empty values.
void PluginTexts(const _GPSVehicleAlarm* alarm, CString& first, CString& second) {
  unsigned char info[kAlarmInfoBytes];
  memcpy(info, reinterpret_cast<const unsigned char*>(alarm) + kAlarmInfoOffset, sizeof(info));
  CPluginAlarmEntity* plugin = CPluginAlarmMgr::GetInstance()->FindShowingPlugin(info);
  if (plugin == nullptr || plugin->PA_FormatAlarmString == nullptr) return;
  wchar_t typeText[kPluginTypeChars] = {};
  wchar_t description[kPluginTextChars] = {};
  // The one length passed, 260, fits both buffers, which hold 262 and 260 characters. The last
  // character of each is then zeroed, so the formatting below stops inside the buffer even if the
  // plug-in filled it.
  plugin->PA_FormatAlarmString(info, -1, typeText, description, kPluginTextChars);
  typeText[kPluginTypeChars - 1] = L'\0';
  description[kPluginTextChars - 1] = L'\0';
  first.Format(L"%s", typeText);
  second.Format(L"%s", description);
}

CString OwnerVehicleName(const _GPSVehicleAlarm* alarm) {
  // One byte longer than the field, so a number that fills the whole field still ends in a zero.
  char idno[sizeof(alarm->szDevIDNO) + 1] = {};
  memcpy(idno, alarm->szDevIDNO, sizeof(alarm->szDevIDNO));
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(idno);
  if (device == nullptr) return CString();
  CVehicleBase* owner = CVMgrVehicle::GetInstance()->FindByDevIdno(idno);
  return owner != nullptr ? owner->GetName() : CString();
}

void PositionTexts(const _GPSVehicleAlarm* alarm, CString& longitude, CString& latitude) {
  const _GPSVehicleState state = AlarmGpsState(alarm);
  longitude = GetLongitudeText(state);
  latitude = GetLatitudeText(state);
}

}  // namespace

CAlarmMarkerManager* CAlarmMarkerManager::GetInstance() {
  static CAlarmMarkerManager instance;
  return &instance;
}

// Returns 1 only for a record not yet listed. An alarm without a valid position or an icon is
// stored too, with key 0, so it is recognised as a duplicate later.
int CAlarmMarkerManager::AddAlarm(_GPSVehicleAlarm* alarm, const CString* address, int) {
  if (alarm == nullptr) return 0;
  const intptr_t id = reinterpret_cast<intptr_t>(alarm);
  if (m_mapAlarm.count(id) != 0) return 0;
  const bool marked = IsGpsValid(AlarmGpsState(alarm)) && HasAlarmIcon(alarm->sAlarmType);
  int key = 0;
  if (marked && m_pMainMap != nullptr) {
    m_pMainMap->InsertAlarmVehicle(&key, LangText(69203), ALARM_ICON_KIND, alarm->sAlarmType);
    UpdateAlarmMarker(alarm, key, address);
  }
  // The serial is new for every entry. When a later record lands at the address of a removed one,
  // an answer meant for the old alarm does not match it.
  m_mapAlarm[id] = Marker{key, ++m_nLastSerial};
  if (marked && m_pMainMap != nullptr && m_pMainMap->HasVehicleKey(key)) {
    MAP_SelectVehicle(m_pMainMap->GetMapHandle(), key);
  }
  return 1;
}

void CAlarmMarkerManager::UpdateAlarmMarker(_GPSVehicleAlarm* alarm, int key, const CString* address) {
  if (alarm == nullptr || m_pMainMap == nullptr) return;
  const CString balloon = BuildAlarmBalloonHtml(alarm, address);
  const CString time(SystemTimeToText(PackedTimeToSystemTime(alarm->FileTime)).GetString());
  CString longitude, latitude;
  PositionTexts(alarm, longitude, latitude);
  MAP_UpdateVehicle(m_pMainMap->GetMapHandle(), key, longitude, latitude, 0, ALARM_ICON_KIND, L"", time, balloon);
}

int CAlarmMarkerManager::DelAlarmMarker(_GPSVehicleAlarm* alarm) {
  auto found = m_mapAlarm.find(reinterpret_cast<intptr_t>(alarm));
  if (found == m_mapAlarm.end()) return 0;
  // Copied first, because erase invalidates the iterator.
  const int key = found->second.nKey;
  m_mapAlarm.erase(found);
  if (key > 0 && m_pMainMap != nullptr) m_pMainMap->DeleteVehicle(key);
  return 1;
}

// Works for a listed alarm without a marker too, as long as its position is valid.
int CAlarmMarkerManager::RequestAddress(_GPSVehicleAlarm* alarm) {
  if (alarm == nullptr || !IsGpsValid(AlarmGpsState(alarm))) return 0;
  auto known = m_mapAlarm.find(reinterpret_cast<intptr_t>(alarm));
  if (known == m_mapAlarm.end()) return 0;
  void* serial = reinterpret_cast<void*>(known->second.nSerial);
  return CGPSAddreeParseManager::GetInstance()->ParseAddress(&CAlarmMarkerManager::OnAddressCB, this, serial,
                                                             alarm->Gps.nLongitude, alarm->Gps.nLatitude);
}

int CAlarmMarkerManager::GetAlarmPosition(int key, CString& longitude, CString& latitude) {
  _GPSVehicleAlarm* alarm = FindAlarmByKey(key);
  if (alarm == nullptr) return 0;
  PositionTexts(alarm, longitude, latitude);
  return 1;
}

_GPSVehicleAlarm* CAlarmMarkerManager::FindAlarmByKey(int key) const {
  // Key 0 is shared by the alarms without a marker, so a search for it would return an arbitrary
  // one of them.
  if (key <= 0) return nullptr;
  for (const auto& entry : m_mapAlarm) {
    if (entry.second.nKey == key) return reinterpret_cast<_GPSVehicleAlarm*>(entry.first);
  }
  return nullptr;
}

// -1 means the alarm is not listed, 0 that it is listed without a marker.
int CAlarmMarkerManager::FindAlarmKey(intptr_t alarm) const {
  auto found = m_mapAlarm.find(alarm);
  return found == m_mapAlarm.end() ? -1 : found->second.nKey;
}

// Returns null when the alarm was removed while its address was being looked up. An alarm without
// a marker is returned as well, only the map update is skipped.
_GPSVehicleAlarm* CAlarmMarkerManager::ApplyAddress(const AlarmAddressResult& result) {
  for (const auto& [id, marker] : m_mapAlarm) {
    if (marker.nSerial != static_cast<uintptr_t>(result.nUser)) continue;
    auto* alarm = reinterpret_cast<_GPSVehicleAlarm*>(id);
    if (marker.nKey > 0) UpdateAlarmMarker(alarm, marker.nKey, &result.strAddress);
    return alarm;
  }
  return nullptr;
}

void CAlarmMarkerManager::OnAddressCB(int found, const wchar_t* address, int, void* user, void* context) {
  if (found == 0 || context == nullptr) return;
  HWND target = static_cast<CAlarmMarkerManager*>(context)->m_hEventWnd.load();
  // A null window would post to this thread's own queue, where nobody frees the pair.
  if (target == nullptr) return;
  // The window owns the result once the post succeeds; only a failed post leaves it to be deleted
  // here.
  auto* result = new AlarmAddressResult{reinterpret_cast<intptr_t>(user), address != nullptr ? address : L""};
  if (!PostMessageW(target, WM_PANE_EVENT_MARKER_ALARM, reinterpret_cast<WPARAM>(result), 0)) delete result;
}

CString CAlarmMarkerManager::BuildAlarmBalloonHtml(const _GPSVehicleAlarm* alarm, const CString* address) {
  const _GPSVehicleState state = AlarmGpsState(alarm);
  CString first, second;
  PluginTexts(alarm, first, second);
  CString html;
  AddBalloonRow(html, 16112, FormatSystemTime(PackedTimeToSystemTime(alarm->AlarmTime)));
  // Server and plug-in texts are shown as text, never read as markup.
  AddBalloonRow(html, 27109,
                address != nullptr && !address->IsEmpty() ? EscapeTipHtml(*address) : GetPositionText(state));
  AddBalloonRow(html, 69517, EscapeTipHtml(first));
  AddBalloonRow(html, 34005, EscapeTipHtml(second));
  AddBalloonRow(html, 69518, EscapeTipHtml(OwnerVehicleName(alarm)));
  return html;
}

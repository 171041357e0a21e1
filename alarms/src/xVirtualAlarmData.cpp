/*
 * Fills and keeps the texts of one alarm row, starting from the raw alarm record. Assign clears
 * the old texts and copies the record in. BuildTexts then looks up the vehicle by device number
 * and derives the name, the time and the plug-in's wording, once per record. The address follows
 * its own path: coordinates appear first, IsAddressDue tells when to ask for a real address, and
 * SetAddress replaces the coordinates. Vehicle status and handling details are set by separate
 * calls, but Reset clears them along with the rest.
 */
#include "xVirtualAlarmData.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "DevBase.h"
#include "Language.h"
#include "MgrVehicleStatus.h"
#include "PluginAlarmMgr.h"
#include "StringHelpers.h"
#include "UnitText.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

// The plug-ins' text buffers, in wide characters.
constexpr int kTypeTextSize = 262;
constexpr int kDescTextSize = 260;
// Plug-ins are handed the record from szGuid onwards, not from its start, so moving fields around
// szGuid changes what they read.
constexpr size_t kPluginAlarmPartAt = offsetof(_GPSVehicleAlarm, szGuid);

// Only the device number and the position are carried over; the other fields of the state stay
// zero.
_GPSVehicleState StateOf(const _GPSVehicleAlarm& alarm) {
  _GPSVehicleState state = {};
  memcpy(state.szDevIDNO, alarm.szDevIDNO, sizeof(state.szDevIDNO));
  state.Gps = alarm.Gps;
  return state;
}

// The shield is consulted only for the online and offline notices, so no other type can come out
// as shielded.
bool IsShieldedNotice(int16_t type) {
  return (type == CMgrVehicleStatus::ALARM_DEVICE_ONLINE || type == CMgrVehicleStatus::ALARM_DEVICE_OFFLINE) &&
         CVMgrDeviceUserAlarmShield::GetInstance()->IsShielded(type) != 0;
}

// An empty part adds no comma: "A", "" and "C" give "A,C".
void AppendJoined(CString& text, const CString& part) {
  if (part.IsEmpty()) return;
  if (!text.IsEmpty()) text += L",";
  text += part;
}

}  // namespace

CObjPool<xVirtualAlarmData>& xVirtualAlarmData::Pool() {
  static CObjPool<xVirtualAlarmData> pool(10, 4096);
  return pool;
}

// Leaves Alarm as it is; Assign overwrites it right afterwards.
void xVirtualAlarmData::Reset() {
  bTextsBuilt = 0;
  nListFlag = 0;
  bAddressFound = 0;
  ullAddressAsked = 0;
  for (CString* text : {&strVehicle, &strTime, &strAlarm, &strAddress, &strDesc, &strVehicleStatus, &strStatusKey,
                        &strHandlerName, &strHandleState, &strHandlerId, &strHandleTime}) {
    text->Empty();
  }
}

void xVirtualAlarmData::Assign(const _GPSVehicleAlarm& alarm) {
  Reset();
  memcpy(&Alarm, &alarm, sizeof(Alarm));
}

bool xVirtualAlarmData::HasValidPosition() const { return IsGpsValid(StateOf(Alarm)); }

// An ullAddressAsked of 0 means not asked yet, so the address is due at once. Asked at 1000 with a
// retry of 5000, it is due again from 6000 on.
bool xVirtualAlarmData::IsAddressDue(ULONGLONG now, ULONGLONG retryMs) const {
  if (bAddressFound != 0 || !HasValidPosition()) return false;
  return ullAddressAsked == 0 || now - ullAddressAsked >= retryMs;
}

// An empty address leaves bAddressFound at 0, so the coordinates stay visible and a later retry
// remains possible.
void xVirtualAlarmData::SetAddress(const CString& address) {
  if (address.IsEmpty()) return;
  strAddress = address;
  bAddressFound = 1;
}

CString xVirtualAlarmData::PositionText() const { return GetPositionText(StateOf(Alarm)); }

void xVirtualAlarmData::BuildTexts() {
  if (bTextsBuilt != 0) return;
  // strnlen stops at the field's size, because a number that fills the field has no terminating
  // zero.
  const std::string idno(Alarm.szDevIDNO, strnlen(Alarm.szDevIDNO, sizeof(Alarm.szDevIDNO)));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
  // bTextsBuilt stays 0 here, so a later call tries again and can pick up a vehicle that has
  // become known by then.
  if (vehicle == nullptr) {
    strVehicle = CString(idno.c_str());
    return;
  }
  strVehicle = vehicle->GetName();
  // A zero year counts as no time, and strTime stays empty.
  if (Alarm.AlarmTime.YearField() != 0) {
    const SYSTEMTIME time = PackedTimeToSystemTime(Alarm.AlarmTime);
    strTime.Format(L"%4d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                   time.wSecond);
  }
  const void* part = reinterpret_cast<const char*>(&Alarm) + kPluginAlarmPartAt;
  const CPluginAlarmEntity* plugin = CPluginAlarmMgr::GetInstance()->FindShowingPlugin(part);
  if (plugin != nullptr && plugin->PA_FormatAlarmString != nullptr) {
    WCHAR typeText[kTypeTextSize] = {};
    WCHAR description[kDescTextSize] = {};
    CDevBase* main = vehicle->GetMainDevice();
    plugin->PA_FormatAlarmString(part, main != nullptr ? main->GetDevId() : vehicle->GetId(), typeText, description,
                                 kDescTextSize - 1);
    strAlarm = typeText;
    strDesc = description;
  }
  // The address comes later from the geocoder's thread: a row is never held up by the network.
  if (HasValidPosition() && bAddressFound == 0) strAddress = PositionText();
  if (!IsShieldedNotice(Alarm.sAlarmType)) strStatusKey = L"Warning";
  bTextsBuilt = 1;
}

// Not guarded by bTextsBuilt: each call reads the vehicle's current state afresh.
void xVirtualAlarmData::UpdateVehicleStatus() {
  strVehicleStatus.Empty();
  const std::string idno(Alarm.szDevIDNO, strnlen(Alarm.szDevIDNO, sizeof(Alarm.szDevIDNO)));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
  if (vehicle == nullptr) return;
  const CVehicleIconState state = vehicle->GetIconState();
  AppendJoined(strVehicleStatus, state.strAlarm);
  AppendJoined(strVehicleStatus, state.strStatus);
  AppendJoined(strVehicleStatus, state.strExtra);
}

void xVirtualAlarmData::SetHandledBy(const char* text) {
  if (text == nullptr) {
    strHandlerId.Empty();
    return;
  }
  const int length = static_cast<int>(strlen(text));
  const UINT codePage = IsUtf8(text) ? CP_UTF8 : CP_ACP;
  // The first conversion only measures. The length excludes the terminating zero, which the
  // wstring supplies itself.
  const int wide = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
  std::wstring out(static_cast<size_t>(wide > 0 ? wide : 0), L'\0');
  if (wide > 0) MultiByteToWideChar(codePage, 0, text, length, out.data(), wide);
  strHandlerId = out.c_str();
}

void xVirtualAlarmData::SetHandled(uint8_t flags) {
  Alarm.ucHandleFlags = flags;
  CString text;
  strHandleState = CLanguage::GetInstance()->GetText(text, flags != 0 ? 84153 : 84152);
}

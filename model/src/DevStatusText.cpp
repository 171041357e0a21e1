#include "DevStatusText.h"

#include <algorithm>
#include <cstdlib>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "GpsStateRules.h"
#include "Language.h"
#include "RecordText.h"
#include "StorageStateText.h"
#include "SvrVersion.h"
#include "UnitText.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "VMgrVehicle.h"

namespace {

enum { ALARM_SPEEDING = 11, ALARM_BIT7 = 18, ALARM_CHANNEL_1 = 170, ALARM_CHANNEL_2 = 171 };
enum { DEV_TYPE_RECORDER_1 = 1, DEV_TYPE_DVS = 3 };
constexpr int kParkedSeconds = 180;
constexpr int kMaxListedChannels = 8;
constexpr int kMaxListedIos = 16;
constexpr int kMaxSensors = 4;
// Offsets of the sensor count in the vehicle part of a device record.
constexpr size_t kVehiclePartStart = 232;
constexpr size_t kSensorCountStandard = 233;
constexpr size_t kSensorCountDvs = 777;

bool Bit(unsigned word, int bit) { return ((word >> bit) & 1u) != 0; }
unsigned Status(const _GPSVehicleGps* state, int n) { return static_cast<unsigned>(state->nStatus[n]); }

bool IsShielded(int alarmType) { return CVMgrDeviceUserAlarmShield::GetInstance()->IsShielded(alarmType) != 0; }

CVehicleBase* OwnerOf(CDevBase* device) {
  const int devId = device->GetDevId();
  return CVMgrVehicle::GetInstance()->FindOwner(&devId);
}

bool IsAccOnParked(const _GPSVehicleGps* state) {
  return Bit(Status(state, 0), 1) && Bit(Status(state, 0), 13) && state->nParkTime > kParkedSeconds;
}

void AppendMotionItem(const _GPSVehicleGps* state, CString& statusText, CString& alarmText) {
  const unsigned status1 = Status(state, 0);
  if (Bit(status1, 13)) {
    CString item = LangText(63024);
    if (state->nParkTime > 0) {
      const int seconds = state->nParkTime;
      item.AppendFormat(L"(%02d:%02d:%02d)", seconds / 3600, seconds / 60 % 60, seconds % 60);
    }
    AppendStatusPart(statusText, item, L", ");
  } else if (Bit(status1, 14)) {
    AppendAlarmOrStatus(ALARM_SPEEDING, statusText, alarmText, LangText(63025), false);
  } else if (Bit(status1, 16)) {
    AppendAlarmOrStatus(ALARM_SPEEDING, statusText, alarmText, LangText(63035), false);
  }
}

void AppendStatusFlags(unsigned status1, CString& statusText) {
  static const int kFlagText[][2] = {{2, 63001}, {3, 63002}, {4, 63000}, {5, 63003}, {6, 63004}};
  for (const auto& flag : kFlagText) {
    if (Bit(status1, flag[0])) AppendStatusPart(statusText, LangText(flag[1]), L", ");
  }
}

void AppendNetworkAlarms(const _GPSVehicleGps* state, CDevBase* device, CString& alarmText) {
  const unsigned status2 = Status(state, 1);
  if (Bit(status2, 9)) {
    AppendStatusPart(alarmText, LangText(31042), L",");
  } else if (Bit(status2, 8)) {
    AppendStatusPart(alarmText, LangText(31041), L",");
  }
  if (Bit(status2, 11)) {
    AppendStatusPart(alarmText, LangText(31044), L",");
  } else if (Bit(status2, 10)) {
    AppendStatusPart(alarmText, LangText(31043), L",");
  }
  device->SetNetworkRestricted(Bit(status2, 9) || Bit(status2, 11));
}

void AppendServicePeriod(CVehicleBase* owner, CString& alarmText) {
  if (owner == nullptr) return;
  int payState = 0;
  int days = 0;
  owner->GetPayStateDays(&payState, &days);
  CString item;
  if (payState == 256) {
    item.Format(L"%s %d %s", LangText(10082).GetString(), std::abs(days), LangText(68029).GetString());
  } else if (payState == 16) {
    item.Format(L"%s%d%s", LangText(10085).GetString(), std::abs(days), LangText(68029).GetString());
  }
  AppendStatusPart(alarmText, item, L",");
}

void AppendStatus2Alarms(unsigned status2, CString& alarmText) {
  if (Bit(status2, 0)) {
    AppendStatusPart(alarmText, LangText(31035), L", ");
  } else if (Bit(status2, 1)) {
    AppendStatusPart(alarmText, LangText(31036), L", ");
  }
  static const int kFirstOf[][2] = {{2, 31029}, {3, 31031}, {4, 31030}, {5, 31032}};
  for (const auto& entry : kFirstOf) {
    if (Bit(status2, entry[0])) {
      AppendStatusPart(alarmText, LangText(entry[1]), L", ");
      break;
    }
  }
  if (Bit(status2, 6)) {
    AppendStatusPart(alarmText, LangText(31033), L", ");
  } else if (Bit(status2, 7)) {
    AppendStatusPart(alarmText, LangText(31034), L", ");
  }
}

void RunStatusPart(const _GPSVehicleGps* state, CDevBase* device, CVehicleBase* owner, CString& statusText,
                   CString& alarmText, bool withTemperatures) {
  const bool recorder1 = device->GetDevType() == DEV_TYPE_RECORDER_1;
  FormatDeviceAccText(state, device, statusText, alarmText);
  if (recorder1 && GpsStateRules::IsGpsValid(*state)) AppendMotionItem(state, statusText, alarmText);
  AppendStatusFlags(Status(state, 0), statusText);
  if (CConfigSelvoINI::GetInstance()->Get3GNetworkJudge()) AppendNetworkAlarms(state, device, alarmText);
  if (recorder1 && withTemperatures) FormatTemperatureText(state, device, statusText);
  if (!CSvrVersion::IsVersion2()) AppendServicePeriod(owner, alarmText);
  AppendStatus2Alarms(Status(state, 1), alarmText);
}

void AppendStateCode(unsigned status1, CString& statusText) {
  static const int kCodeText[] = {63032, 63032, 63017, 63018, 63019, 63020, 63015, 63026};
  const int code = (status1 >> 10) & 7;
  AppendStatusPart(statusText, LangText(kCodeText[code]), code == 0 ? L"," : L", ");
}

void AppendNamedList(CString& text, int labelId, const CString& list) {
  if (list.IsEmpty()) return;
  AppendStatusSeparator(text, L",");
  text += LangText(labelId) + L":" + list;
}

void AppendIoAlarms(const _GPSVehicleGps* state, CVehicleBase* owner, CString& extraText) {
  CString list;
  const int count = std::min(owner->GetIoCount(), kMaxListedIos);
  for (int n = 0; n < count; ++n) {
    const bool active = n < 8 ? Bit(Status(state, 0), 20 + n) : Bit(Status(state, 2), 12 + n);
    if (active) AppendStatusPart(list, owner->GetIoName(n), L",");
  }
  AppendNamedList(extraText, 31077, list);
  owner->SetIoActive(list.IsEmpty() ? 0 : 1);
}

void AppendChannelList(const _GPSVehicleGps* state, CVehicleBase* owner, CString& extraText) {
  CString list;
  const int count = std::min(owner->GetChannelCount(), kMaxListedChannels);
  for (int n = 0; n < count; ++n) {
    if (Bit(Status(state, 2), n)) AppendStatusPart(list, owner->GetChannelName(n), L",");
  }
  AppendNamedList(extraText, 39814, list);
}

void RunAlarmPart(const _GPSVehicleGps* state, CDevBase* device, CVehicleBase* owner, CString& statusText,
                  CString& alarmText, CString& extraText) {
  int problem = 0;
  FormatStorageText(Status(state, 0), statusText, alarmText, static_cast<short>(static_cast<int8_t>(device->GetDiskType())),
                    problem, true, false);
  AppendStateCode(Status(state, 0), statusText);
  if (owner == nullptr) return;
  AppendIoAlarms(state, owner, extraText);
  AppendChannelList(state, owner, extraText);
  AppendChannelAlarmText(owner, Status(state, 0), Status(state, 2), alarmText, true, true);
}

const _GPSVehicleGps* StateOf(CDevBase* device, const _GPSVehicleGps* fallback) {
  return device != nullptr ? &device->GetGpsState()->Gps : fallback;
}

}  // namespace

void AppendStatusSeparator(CString& text, const CString& sep) {
  if (text.IsEmpty()) return;
  if (sep.GetLength() == 1 && text[text.GetLength() - 1] == sep[0]) return;
  text += sep;
}

void AppendStatusPart(CString& text, const CString& part, const CString& sep) {
  if (part.IsEmpty()) return;
  AppendStatusSeparator(text, sep);
  text += part;
}

void AppendAlarmIfNotShielded(int alarmType, CString& alarmText, const CString& item, bool suppress) {
  if (suppress || IsShielded(alarmType)) return;
  AppendStatusSeparator(alarmText, L", ");
  alarmText += item;
}

void AppendAlarmOrStatus(int alarmType, CString& statusText, CString& alarmText, const CString& item,
                         bool forceStatus) {
  CString& target = (forceStatus || IsShielded(alarmType)) ? statusText : alarmText;
  AppendStatusSeparator(target, L", ");
  target += item;
}

void AppendLabelledText(CString& text, int labelId, const CString& value) {
  if (value.IsEmpty()) return;
  if (!text.IsEmpty()) text += L", ";
  text += LangText(labelId) + L":" + value;
}

void FormatVehicleStatus(const _GPSVehicleGps* state, CDevBase* device, CString& statusText, CString& alarmText,
                         CString& extraText, bool withTemperatures) {
  if (state == nullptr || device == nullptr || !device->IsFullStatus()) return;
  CVehicleBase* owner = OwnerOf(device);
  if (owner == nullptr || owner->GetDeviceCount() < 2 || owner->DevicesAgreeOnVideo()) {
    RunStatusPart(state, device, owner, statusText, alarmText, withTemperatures);
    RunAlarmPart(state, device, owner, statusText, alarmText, extraText);
    return;
  }
  RunAlarmPart(StateOf(owner->GetLastDevice(), state), device, owner, statusText, alarmText, extraText);
  RunStatusPart(StateOf(owner->GetLastNonVideoDevice(), state), device, owner, statusText, alarmText,
                withTemperatures);
}

void FormatDeviceAccText(const _GPSVehicleGps* state, CDevBase* device, CString& statusText, CString&) {
  if (device->GetDevType() != DEV_TYPE_RECORDER_1) return;
  int text = 62007;
  if (Bit(Status(state, 0), 1)) text = IsAccOnParked(state) ? 19992 : 62006;
  AppendStatusPart(statusText, LangText(text), L", ");
}

void AppendStatusBit7Text(unsigned status1, CString& statusText, CString& alarmText) {
  if (Bit(status1, 7)) {
    AppendStatusPart(statusText, LangText(63010), L", ");
  } else {
    AppendAlarmOrStatus(ALARM_BIT7, statusText, alarmText, LangText(63011), false);
  }
}

void FormatDeviceStorageTexts(const _GPSVehicleGps* state, CVehicleBase* vehicle, CString& statusText,
                              CString& alarmText) {
  CDevBase* last = vehicle != nullptr ? vehicle->GetLastDevice() : nullptr;
  if (last == nullptr) return;
  int problem = 0;
  FormatStorageText(Status(state, 0), statusText, alarmText, static_cast<short>(static_cast<int8_t>(last->GetDiskType())),
                    problem, true, false);
  AppendStateCode(Status(state, 0), statusText);
}

void AppendMotionText(const _GPSVehicleGps* state, CString& statusText, CString& alarmText) {
  AppendMotionItem(state, statusText, alarmText);
}

void AppendStatusWordItems(unsigned statusWord, CString& text) {
  static const int kItemText[][2] = {{12, 31045}, {13, 31046}, {14, 31047}, {17, 31050}};
  for (const auto& item : kItemText) {
    if (Bit(statusWord, item[0])) AppendStatusPart(text, LangText(item[1]), L",");
  }
  if (Bit(statusWord, 16)) {
    AppendStatusPart(text, LangText(31049), L",");
  } else if (Bit(statusWord, 15)) {
    AppendStatusPart(text, LangText(31048), L",");
  }
}

void AppendStatus2ModuleItems(unsigned status2, CString& text) {
  for (int bit = 20; bit <= 24; ++bit) {
    const int clearText = 84141 + 2 * (bit - 20);
    AppendStatusPart(text, LangText(Bit(status2, bit) ? clearText + 1 : clearText), L", ");
  }
}

CString GetStatus2Bit19Text(unsigned status2) { return LangText(Bit(status2, 19) ? 20087 : 20086); }

CString GetStatus3ServiceText(unsigned status3) {
  switch ((status3 >> 28) & 3) {
    case 1: return LangText(70220);
    case 2: return LangText(70221);
    default: return LangText(70219);
  }
}

void AppendStatus2AlarmTexts(unsigned status2, CString& alarmText) { AppendStatus2Alarms(status2, alarmText); }

void FormatOtherDeviceStatus(const _GPSVehicleGps* state, CDevBase* device, CString& statusText,
                             CString& alarmText) {
  if (CConfigSelvoINI::GetInstance()->Get3GNetworkJudge()) AppendNetworkAlarms(state, device, alarmText);
  AppendServicePeriod(OwnerOf(device), alarmText);
  AppendStatusPart(statusText, GetStatus3ServiceText(Status(state, 2)), L",");
  AppendStatus2Alarms(Status(state, 1), alarmText);
}

void FormatVehicleStorageTexts(CVehicleBase* vehicle, CString& statusText, CString& alarmText, int& problem) {
  if (vehicle == nullptr) return;
  for (int n = 1; n <= vehicle->GetDeviceCount(); ++n) {
    CDevBase* device = vehicle->GetDeviceAt(n);
    if (device == nullptr) continue;
    FormatStorageText(Status(StateOf(device, nullptr), 0), statusText, alarmText,
                      static_cast<short>(static_cast<int8_t>(device->GetDiskType())), problem, true, false);
  }
}

int GetDeviceTempSensorCount(CDevBase* device) {
  const bool dvs = device->GetDevType() == DEV_TYPE_DVS && !CSvrVersion::IsVersion2();
  const size_t offset = (dvs ? kSensorCountDvs : kSensorCountStandard) - kVehiclePartStart;
  return std::min<int>(device->GetDevInfo()->ucVehiPart[offset], kMaxSensors);
}

void FormatTemperatureText(const _GPSVehicleGps* state, CDevBase* device, CString& statusText) {
  if (!device->IsRecorderType()) return;
  CString list;
  const int count = GetDeviceTempSensorCount(device);
  for (int n = 0; n < count; ++n) {
    list += device->GetTempSensorName(n) + L":" + FormatTemperature(state->sTempSensor[n]) + L" ";
  }
  AppendStatusPart(statusText, list, L", ");
}

CString FormatRecorderExtraText(CDevBase* device, const _GPSVehicleGps* state) {
  CString text;
  if (device == nullptr || !device->IsRecorderType()) return text;
  CString driver = device->GetDriverName();
  const CString phone = device->GetDriverPhone();
  if (!phone.IsEmpty()) driver.AppendFormat(L"(%s: %s)", LangText(39791).GetString(), phone.GetString());
  AppendLabelledText(text, 26019, driver);
  if (device->HasModule7()) {
    const int fuel = static_cast<int>(state->uSpeedFuel >> 14);
    AppendLabelledText(text, 39665, GetFuelText(&fuel));
  }
  return text;
}

bool AppendChannelAlarmText(CVehicleBase* vehicle, unsigned status1, unsigned status3, CString& alarmText,
                            bool checkShield, bool needStorageNormal) {
  if (checkShield && (IsShielded(ALARM_CHANNEL_1) || IsShielded(ALARM_CHANNEL_2))) return false;
  CString list;
  bool anyBit = false;
  const int count = std::min(vehicle->GetChannelCount(), kMaxListedChannels);
  for (int n = 0; n < count; ++n) {
    if (!Bit(status3, 8 + n)) continue;
    anyBit = true;
    AppendStatusPart(list, vehicle->GetChannelName(n), L",");
  }
  const bool storageNormal = ((status1 >> 8) & 3) == 1 || ((status1 >> 29) & 3) == 1;
  if (!needStorageNormal || storageNormal) AppendNamedList(alarmText, 39831, list);
  return anyBit;
}

bool IsGpsPositionValid(const _GPSVehicleGps* state) {
  return GpsStateRules::IsGpsValid(*state) && !Bit(Status(state, 1), 18);
}

bool IsStoppedAccOff(const _GPSVehicleGps* state) {
  return IsGpsPositionValid(state) && Bit(Status(state, 0), 13) && !Bit(Status(state, 0), 1);
}

bool IsParkedAccOn(const _GPSVehicleGps* state) { return IsGpsPositionValid(state) && IsAccOnParked(state); }

bool IsStatusBit7Set(const _GPSVehicleGps* state) { return Bit(Status(state, 0), 7); }

bool HasStateWordText(CVehicleBase* vehicle, const _GPSVehicleGps* state) {
  CString list;
  AppendChannelList(state, vehicle, list);
  return !list.IsEmpty();
}

int GetMotionState(const _GPSVehicleGps* state, bool alarmed) {
  if (alarmed) return 3;
  return IsAccOnParked(state) ? 5 : 1;
}

int GetDeviceMotionState(const _GPSVehicleGps* state, CDevBase* device, bool alarmed) {
  return device->IsOnline() ? GetMotionState(state, alarmed) : 2;
}

#include "StorageStateText.h"

#include "ConfigSelvoINI.h"
#include "DevStatusText.h"
#include "Language.h"
#include "RecordText.h"
#include "VehicleBase.h"

namespace {

enum { MEDIUM_MISSING = 0, MEDIUM_NORMAL = 1, MEDIUM_FAULTY = 2, MEDIUM_UNKNOWN = 3 };
enum { ALARM_FIRST_STORAGE = 39, ALARM_SECOND_STORAGE = 40 };
enum { DISK_TYPE_NAMED = 2, DISK_TYPE_OTHER_NAMED = 3 };

constexpr unsigned kSecondReported = 1u << 28;
constexpr unsigned kStorageSuppressed = 1u << 31;

bool ShowDiskNotExist() {
  static const bool show = CConfigSelvoINI::GetInstance()->IsShowDiskNotExist() != 0;
  return show;
}

CString MediumName(short diskType, int number) {
  if (diskType == DISK_TYPE_NAMED) return LangText(number == 2 ? 63033 : 63028);
  CString name = LangText(diskType == DISK_TYPE_OTHER_NAMED ? 63034 : 63033);
  if (number > 0) name.AppendFormat(L"%d", number);
  return name;
}

CString MediumItem(const CString& name, int state) {
  static const int kStateText[] = {63029, 63030, 63031};
  if (state == MEDIUM_FAULTY) return name + LangText(kStateText[state]);
  return name + L"(" + LangText(kStateText[state]) + L")";
}

void AppendAlarmDirectly(CString& alarmText, const CString& item) {
  AppendStatusSeparator(alarmText, L", ");
  alarmText += item;
}

void AppendStorageAlarm(int type, CString& alarmText, const CString& item, bool suppress, bool checkAlarms) {
  if (checkAlarms) {
    AppendAlarmIfNotShielded(type, alarmText, item, suppress);
  } else {
    AppendAlarmDirectly(alarmText, item);
  }
}

void FormatSingleMedium(int state, CString& statusText, CString& alarmText, short diskType, int& problem,
                        bool checkAlarms) {
  const CString name = MediumName(diskType, 0);
  switch (state) {
    case MEDIUM_MISSING:
      problem = 1;
      AppendStorageAlarm(ALARM_FIRST_STORAGE, alarmText, MediumItem(name, state), false, checkAlarms);
      break;
    case MEDIUM_NORMAL:
      AppendStatusPart(statusText, MediumItem(name, state), L", ");
      break;
    case MEDIUM_FAULTY:
      problem = 1;
      AppendAlarmIfNotShielded(ALARM_FIRST_STORAGE, alarmText, MediumItem(name, state), false);
      break;
    default:
      break;
  }
}

void FormatFirstOfTwo(int state, CString& statusText, CString& alarmText, short diskType, int& problem,
                      bool checkAlarms, bool suppress) {
  const CString name = MediumName(diskType, 1);
  if (state == MEDIUM_MISSING) {
    problem = 1;
    const CString item = MediumItem(name, state);
    if (!checkAlarms) {
      AppendAlarmDirectly(alarmText, item);
    } else if (diskType != DISK_TYPE_NAMED || ShowDiskNotExist()) {
      AppendAlarmIfNotShielded(ALARM_FIRST_STORAGE, alarmText, item, suppress);
    }
  } else if (state == MEDIUM_FAULTY) {
    AppendStorageAlarm(ALARM_FIRST_STORAGE, alarmText, MediumItem(name, state), suppress, checkAlarms);
  } else {
    AppendStatusPart(statusText, MediumItem(name, MEDIUM_NORMAL), L",");
  }
}

void FormatSecondOfTwo(int state, CString& statusText, CString& alarmText, short diskType, int& problem,
                       bool checkAlarms, bool suppress, bool keepFlagOnMissing) {
  const CString name = MediumName(diskType, 2);
  switch (state) {
    case MEDIUM_MISSING:
      if (!keepFlagOnMissing) problem = 1;
      AppendStorageAlarm(ALARM_SECOND_STORAGE, alarmText, MediumItem(name, state), suppress, checkAlarms);
      break;
    case MEDIUM_NORMAL:
      AppendStatusPart(statusText, MediumItem(name, state), L",");
      break;
    case MEDIUM_FAULTY:
      AppendAlarmIfNotShielded(ALARM_SECOND_STORAGE, alarmText, MediumItem(name, state), suppress);
      break;
    default:
      break;
  }
}

}  // namespace

void FormatStorageText(unsigned status1, CString& statusText, CString& alarmText, short diskType, int& problem,
                       bool checkAlarms, bool keepFlagOnMissingSecond) {
  if (status1 & kStorageSuppressed) return;
  const int first = (status1 >> 8) & 3;
  if ((status1 & kSecondReported) == 0) {
    FormatSingleMedium(first, statusText, alarmText, diskType, problem, checkAlarms);
    return;
  }
  const int second = (status1 >> 29) & 3;
  bool suppressFirst = first == MEDIUM_NORMAL;
  bool suppressSecond = second == MEDIUM_NORMAL;
  if (diskType == DISK_TYPE_NAMED && first != MEDIUM_NORMAL) problem = 1;
  if (problem == 0) {
    if (diskType == DISK_TYPE_NAMED) {
      suppressFirst = suppressSecond = true;
    } else if (first != MEDIUM_NORMAL || second != MEDIUM_NORMAL) {
      problem = 1;
    }
  }
  FormatFirstOfTwo(first, statusText, alarmText, diskType, problem, checkAlarms, suppressFirst);
  FormatSecondOfTwo(second, statusText, alarmText, diskType, problem, checkAlarms, suppressSecond,
                    keepFlagOnMissingSecond);
}

int CheckStorageAlarm(const _GPSVehicleGps* state, CVehicleBase* vehicle, bool keepFlagOnMissingSecond,
                      CString& alarmText, bool checkAlarms) {
  CDevBase* last = vehicle != nullptr ? vehicle->GetLastDevice() : nullptr;
  if (last == nullptr || state == nullptr) return 0;
  CString discarded;
  int problem = 0;
  FormatStorageText(static_cast<unsigned>(state->nStatus[0]), discarded, alarmText,
                    static_cast<short>(static_cast<int8_t>(last->GetDiskType())), problem, checkAlarms,
                    keepFlagOnMissingSecond);
  return problem;
}

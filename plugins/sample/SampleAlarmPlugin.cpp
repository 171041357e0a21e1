// A small alarm plug-in of our own. It serves the alarm types of a short
// table: it names them (in English, or in Chinese when the host's language is
// "chinese"), answers an action number for each, keeps the alarm actions it
// is given (per vehicle and per type, and a default per type) in the alarm
// action folder the host names, and lists the table as linkable alarm kinds. It keeps a record of the host's
// calls, one per line, which the tests read back through SampleAlarmCalls.
// Built in three forms: complete, with nothing but PA_Initialize, and
// without PA_Initialize (which a host must refuse).
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "DevActionInfo.h"
#include "PluginAlarmEntity.h"

#define PA_API extern "C" __attribute__((visibility("default")))

namespace {

// Where the alarm type lies in the part of an alarm record from its byte 32
// on, and in the whole record.
[[maybe_unused]] constexpr size_t kInfoTypeOffset = 112;
[[maybe_unused]] constexpr size_t kRecordTypeOffset = 144;

// Kept in fixed storage: the host may call in while the process exits, after
// the library's own objects with destructors would be gone.
char g_calls[16384];
size_t g_callsLength = 0;

void Record(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const size_t room = sizeof(g_calls) - g_callsLength;
  const int written = vsnprintf(g_calls + g_callsLength, room, format, args);
  va_end(args);
  if (written < 0 || static_cast<size_t>(written) + 1 >= room) return;
  g_callsLength += static_cast<size_t>(written);
  g_calls[g_callsLength++] = '\n';
  g_calls[g_callsLength] = '\0';
}

#ifndef SAMPLE_BARE

struct AlarmKind {
  int16_t type;
  const WCHAR* english;
  const WCHAR* chinese;
  int action;  // what the host's alarm dispatcher is asked to do
};

constexpr AlarmKind kAlarmKinds[] = {
    {2, L"Emergency alarm", L"紧急报警", 9},
    {11, L"Overspeed alarm", L"超速报警", 9},
    {17, L"Device online", L"设备上线", 1},
    {49, L"Driver assistance alarm", L"驾驶辅助报警", 9},
    {52, L"Urgent alarm", L"紧急告警", 13},
    {67, L"Device offline", L"设备下线", 1},
    {130, L"Alarm picture", L"报警图片", 0},
    {38, L"Picture alarm", L"图片报警", 12},
    {113, L"Device event", L"设备事件", 13},
    {18, L"Temperature alarm", L"温度报警", 9},
    {116, L"Other device alarm", L"其他设备报警", 9},
    {201, L"Danger warning", L"危险预警", 9},
    {202, L"GNSS module fault", L"GNSS模块故障", 9},
    {203, L"GNSS antenna disconnected", L"GNSS天线未接", 9},
    {204, L"GNSS antenna short circuit", L"GNSS天线短路", 9},
    {205, L"Main power undervoltage", L"主电源欠压", 9},
    {206, L"Main power off", L"主电源掉电", 9},
    {207, L"Display fault", L"显示屏故障", 9},
    {208, L"TTS module fault", L"TTS模块故障", 9},
    {209, L"Camera fault", L"摄像头故障", 9},
    {210, L"Driving time exceeded today", L"当天累计驾驶超时", 9},
    {211, L"Area entered or left", L"进出区域", 9},
    {212, L"Route entered or left", L"进出路线", 9},
};

// The first kinds of the table are the ones an alarm linkage is set for.
constexpr size_t kLinkableKinds = 9;

// Where the alarm's own description, its speed and its first temperature
// sensor lie in the part of a record from its byte 32 on.
constexpr size_t kInfoSpeedOffset = 40;
constexpr size_t kInfoTemperatureOffset = 68;
constexpr size_t kInfoDescOffset = 132;
constexpr size_t kInfoDescSize = 256;
constexpr int16_t kTypeTemperature = 18;

constexpr int kWholeDayEnd = 24 * 3600 - 1;
constexpr int kActionSlots = 64;

bool g_chinese = false;
int g_temperatureUnit = 0;  // 0 Celsius, 1 Fahrenheit

struct ActionTable {
  DevActionInfo actions[kActionSlots];
  int count;
};
ActionTable g_vehicleActions;
ActionTable g_defaultActions;

// The tables' files: their records one after another.
static_assert(sizeof(DevActionInfo) == 112, "an action is stored as its 112 bytes");
constexpr const WCHAR* kVehicleActionsFile = L"DevAction.dat";
constexpr const WCHAR* kDefaultActionsFile = L"DefaultAction.dat";
WCHAR g_actionFolder[MAX_PATH];

int16_t TypeAt(const void* data, size_t offset) {
  int16_t type = 0;
  if (data != nullptr) memcpy(&type, static_cast<const char*>(data) + offset, sizeof(type));
  return type;
}

const AlarmKind* FindKind(int type) {
  for (const AlarmKind& kind : kAlarmKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

const WCHAR* NameOf(const AlarmKind& kind) { return g_chinese ? kind.chinese : kind.english; }

// ASCII as it is, anything else as '?': enough for the record of calls.
void Narrow(const WCHAR* text, char* out, size_t size) {
  size_t i = 0;
  for (; text != nullptr && text[i] != 0 && i + 1 < size; ++i)
    out[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  out[i] = '\0';
}

// `vehicleId` -1 matches any vehicle (the defaults are kept per type only).
DevActionInfo* FindAction(ActionTable& table, int vehicleId, int type) {
  for (int i = 0; i < table.count; ++i) {
    DevActionInfo& action = table.actions[i];
    if ((vehicleId == -1 || action.nVehicleId == vehicleId) && action.nAlarmType == type) return &action;
  }
  return nullptr;
}

// A full table keeps what it has and says so.
bool StoreAction(ActionTable& table, const DevActionInfo& action, bool perVehicle) {
  DevActionInfo* slot = FindAction(table, perVehicle ? action.nVehicleId : -1, action.nAlarmType);
  if (slot == nullptr) {
    if (table.count == kActionSlots) return false;
    slot = &table.actions[table.count++];
  }
  *slot = action;
  return true;
}

bool ActionFilePath(const WCHAR* name, WCHAR* path, size_t size) {
  if (g_actionFolder[0] == 0) return false;
  const size_t length = wcslen(g_actionFolder);
  const bool separated = g_actionFolder[length - 1] == L'\\' || g_actionFolder[length - 1] == L'/';
  return swprintf(path, size, separated ? L"%ls%ls" : L"%ls\\%ls", g_actionFolder, name) > 0;
}

// A missing or unreadable file leaves the table empty; a torn last record
// is dropped.
void LoadTable(ActionTable& table, const WCHAR* name) {
  table.count = 0;
  WCHAR path[MAX_PATH];
  if (!ActionFilePath(name, path, MAX_PATH)) return;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD read = 0;
  if (ReadFile(file, table.actions, sizeof(table.actions), &read, nullptr)) {
    table.count = static_cast<int>(read / sizeof(DevActionInfo));
  }
  CloseHandle(file);
}

// The table goes to a new file that then takes the old one's place, so a
// failed write leaves what was stored before.
bool SaveTable(const ActionTable& table, const WCHAR* name) {
  WCHAR path[MAX_PATH];
  WCHAR temporary[MAX_PATH];
  if (!ActionFilePath(name, path, MAX_PATH) || swprintf(temporary, MAX_PATH, L"%ls.new", path) <= 0) return false;
  HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = static_cast<DWORD>(sizeof(DevActionInfo) * static_cast<size_t>(table.count));
  DWORD written = 0;
  const bool complete = WriteFile(file, table.actions, size, &written, nullptr) && written == size;
  CloseHandle(file);
  if (complete && MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileW(temporary);
  return false;
}

void LoadTables() {
  LoadTable(g_vehicleActions, kVehicleActionsFile);
  LoadTable(g_defaultActions, kDefaultActionsFile);
}

// Off, over the whole day, with no linkage settings.
void FillBuiltInAction(DevActionInfo* action) {
  action->nEnable = 0;
  action->nBeginSecond = 0;
  action->nEndSecond = kWholeDayEnd;
  memset(&action->Settings, 0, sizeof(action->Settings));
}

void FillDefaultAction(DevActionInfo* action) {
  const DevActionInfo* stored = FindAction(g_defaultActions, -1, action->nAlarmType);
  if (stored == nullptr) {
    FillBuiltInAction(action);
    return;
  }
  const int vehicleId = action->nVehicleId;
  *action = *stored;
  action->nVehicleId = vehicleId;
}

// The alarm's own text (UTF-8, else the ANSI code page) when it brings one;
// else what the record says of the alarm in the user's language and unit.
void Describe(const char* info, const AlarmKind& kind, WCHAR* out, int size) {
  const char* own = info + kInfoDescOffset;
  const int length = static_cast<int>(strnlen(own, kInfoDescSize));
  out[0] = L'\0';
  if (length > 0) {
    int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, own, length, out, size - 1);
    if (wide <= 0) wide = MultiByteToWideChar(CP_ACP, 0, own, length, out, size - 1);
    out[wide > 0 ? wide : 0] = L'\0';
    return;
  }
  uint32_t speedFuel = 0;
  memcpy(&speedFuel, info + kInfoSpeedOffset, sizeof(speedFuel));
  const double speed = static_cast<double>(speedFuel & 0x3FFF) / 10.0;
  int16_t rawTemperature = 0;
  memcpy(&rawTemperature, info + kInfoTemperatureOffset, sizeof(rawTemperature));
  double temperature = static_cast<double>(rawTemperature) / 10.0;
  if (g_temperatureUnit == 1) temperature = temperature * 1.8 + 32.0;
  const WCHAR* unit = g_temperatureUnit == 1 ? L"\u2109" : L"\u2103";
  if (kind.type == kTypeTemperature) {
    swprintf(out, static_cast<size_t>(size), g_chinese ? L"温度 %.1f%ls" : L"Temperature %.1f%ls", temperature, unit);
  } else {
    swprintf(out, static_cast<size_t>(size), g_chinese ? L"速度 %.1f km/h" : L"Speed %.1f km/h", speed);
  }
}

void CopyName(const WCHAR* name, char16_t* out, size_t size) {
  size_t i = 0;
  for (; name[i] != 0 && i + 1 < size; ++i) out[i] = static_cast<char16_t>(name[i]);
  out[i] = 0;
}

#endif  // SAMPLE_BARE

}  // namespace

#ifndef SAMPLE_WITHOUT_INITIALIZE
PA_API int WINAPI PA_Initialize() {
  Record("PA_Initialize");
  return 0;
}
#endif

#ifndef SAMPLE_BARE

PA_API int WINAPI PA_SetModule(HMODULE module) {
  Record(module != nullptr ? "PA_SetModule" : "PA_SetModule null");
  return 0;
}

PA_API int WINAPI PA_UnInitialize() {
  Record("PA_UnInitialize");
  return 0;
}

PA_API int WINAPI PA_IsShowAlarm(const void* alarmInfo) {
  return FindKind(TypeAt(alarmInfo, kInfoTypeOffset)) != nullptr;
}

PA_API void WINAPI PA_SetTemperatureUnit(int unit) {
  if (unit == 0 || unit == 1) g_temperatureUnit = unit;
  Record("PA_SetTemperatureUnit %d", unit);
}

PA_API int WINAPI PA_FormatAlarmString(const void* alarmInfo, int devId, WCHAR* typeText, WCHAR* description,
                                       int size) {
  (void)devId;
  const int type = TypeAt(alarmInfo, kInfoTypeOffset);
  const AlarmKind* kind = FindKind(type);
  if (kind == nullptr || size <= 0) return 0;
  if (typeText != nullptr) {
    wcsncpy(typeText, NameOf(*kind), static_cast<size_t>(size) - 1);
    typeText[size - 1] = L'\0';
  }
  if (description != nullptr) Describe(static_cast<const char*>(alarmInfo), *kind, description, size);
  return 1;
}

PA_API int WINAPI PA_SendMsg(int index, int reserved, void* hostObject) {
  Record("PA_SendMsg %d %d %s", index, reserved, hostObject != nullptr ? "object" : "null");
  return 0;
}

PA_API int WINAPI PA_SetLangPath(const WCHAR* language) {
  g_chinese = language != nullptr && wcscmp(language, L"chinese") == 0;
  char name[64];
  Narrow(language, name, sizeof(name));
  Record("PA_SetLangPath %s", name);
  return 0;
}

PA_API int WINAPI PA_GetAlarmLinkInfo(int vehicleId, void* user, AlarmLinkItemCB callback) {
  Record("PA_GetAlarmLinkInfo %d", vehicleId);
  if (callback == nullptr) return 0;
  for (size_t n = 0; n < kLinkableKinds; ++n) {
    const AlarmKind& kind = kAlarmKinds[n];
    tagAlarmLinkItem item = {};
    CopyName(NameOf(kind), item.szName, sizeof(item.szName) / sizeof(item.szName[0]));
    item.nAlarmType = kind.type;
    memcpy(item.AlarmInfo + kInfoTypeOffset, &kind.type, sizeof(kind.type));
    callback(user, &item);
  }
  return 0;
}

PA_API int WINAPI PA_SetAlarmActionFilePath(const WCHAR* folder) {
  char path[MAX_PATH];
  Narrow(folder, path, sizeof(path));
  Record("PA_SetAlarmActionFilePath %s", path);
  g_actionFolder[0] = 0;
  if (folder != nullptr && wcslen(folder) < MAX_PATH) wcscpy(g_actionFolder, folder);
  LoadTables();
  return 0;
}

// The vehicle's own action for the type, else the type's default.
PA_API int WINAPI PA_GetDevAction(DevActionInfo* action) {
  if (action == nullptr) return 0;
  const DevActionInfo* stored = FindAction(g_vehicleActions, action->nVehicleId, action->nAlarmType);
  if (stored != nullptr) {
    *action = *stored;
  } else {
    FillDefaultAction(action);
  }
  return 0;
}

// 0 once stored in the folder; -1 when an action found no room or the file
// could not be written.
PA_API int WINAPI PA_SetDevAction(int count, const DevActionInfo* actions) {
  bool stored = true;
  for (int i = 0; actions != nullptr && i < count; ++i) stored = StoreAction(g_vehicleActions, actions[i], true) && stored;
  return stored && SaveTable(g_vehicleActions, kVehicleActionsFile) ? 0 : -1;
}

PA_API int WINAPI PA_GetDefultAction(DevActionInfo* action) {
  if (action != nullptr) FillDefaultAction(action);
  return 0;
}

PA_API int WINAPI PA_SetDefultAction(const DevActionInfo* action) {
  if (action == nullptr) return -1;
  return StoreAction(g_defaultActions, *action, false) && SaveTable(g_defaultActions, kDefaultActionsFile) ? 0 : -1;
}

PA_API int WINAPI PA_UpdateAction(const DevActionInfo* action) {
  if (action != nullptr) StoreAction(g_vehicleActions, *action, true);
  return 0;
}

// Unsaved values (PA_UpdateAction) give way to what the folder holds.
PA_API int WINAPI PA_ReloadAlarmAction() {
  Record("PA_ReloadAlarmAction");
  LoadTables();
  return 0;
}

PA_API int WINAPI PA_GetAlarmShield() { return 0; }

PA_API int WINAPI PA_GetAlarmHandle(const _GPSVehicleAlarm* alarm) {
  const AlarmKind* kind = FindKind(TypeAt(alarm, kRecordTypeOffset));
  return kind != nullptr ? kind->action : 0;
}

PA_API int WINAPI PA_AlarmProcess(int reserved, const _GPSVehicleAlarm* alarm) {
  Record("PA_AlarmProcess %d %d", reserved, TypeAt(alarm, kRecordTypeOffset));
  return 0;
}

PA_API int WINAPI PA_AlarmPicUpload(const _GPSVehicleAlarm* alarm) {
  Record("PA_AlarmPicUpload %d", TypeAt(alarm, kRecordTypeOffset));
  return 0;
}

#endif  // SAMPLE_BARE

// The record of calls since the plug-in was loaded, one per line.
PA_API const char* SampleAlarmCalls() { return g_calls; }

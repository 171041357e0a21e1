// A small alarm plug-in of our own. It serves the alarm types of a short
// table: it names them (in English, or in Chinese when the host's language is
// "chinese"), answers an action number for each, keeps the alarm actions it
// is given in memory (per vehicle and per type, and a default per type) and
// lists the table as linkable alarm kinds. It keeps a record of the host's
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
constexpr size_t kInfoTypeOffset = 112;
constexpr size_t kRecordTypeOffset = 144;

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
    {2, L"Emergency alarm", L"紧急报警", 9},   {11, L"Overspeed alarm", L"超速报警", 9},
    {17, L"Device online", L"设备上线", 1},    {49, L"Driver assistance alarm", L"驾驶辅助报警", 9},
    {52, L"Alarm handled", L"报警已处理", 13}, {67, L"Device offline", L"设备下线", 1},
    {130, L"Alarm picture", L"报警图片", 0},    {38, L"Picture alarm", L"图片报警", 12},
    {113, L"Device event", L"设备事件", 13},
};

constexpr int kWholeDayEnd = 24 * 3600 - 1;
constexpr int kActionSlots = 64;

bool g_chinese = false;

struct ActionTable {
  DevActionInfo actions[kActionSlots];
  int count;
};
ActionTable g_vehicleActions;
ActionTable g_defaultActions;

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

// A full table keeps what it has.
void StoreAction(ActionTable& table, const DevActionInfo& action, bool perVehicle) {
  DevActionInfo* slot = FindAction(table, perVehicle ? action.nVehicleId : -1, action.nAlarmType);
  if (slot == nullptr) {
    if (table.count == kActionSlots) return;
    slot = &table.actions[table.count++];
  }
  *slot = action;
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

PA_API void WINAPI PA_SetTemperatureUnit(int unit) { Record("PA_SetTemperatureUnit %d", unit); }

PA_API int WINAPI PA_FormatAlarmString(const void* alarmInfo, int devId, WCHAR* typeText, WCHAR* description,
                                       int size) {
  const int type = TypeAt(alarmInfo, kInfoTypeOffset);
  const AlarmKind* kind = FindKind(type);
  if (kind == nullptr || size <= 0) return 0;
  if (typeText != nullptr) {
    wcsncpy(typeText, NameOf(*kind), static_cast<size_t>(size) - 1);
    typeText[size - 1] = L'\0';
  }
  if (description != nullptr) {
    swprintf(description, static_cast<size_t>(size), g_chinese ? L"设备 %d，报警类型 %d" : L"Device %d, alarm type %d",
             devId, type);
  }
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
  for (const AlarmKind& kind : kAlarmKinds) {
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

PA_API int WINAPI PA_SetDevAction(int count, const DevActionInfo* actions) {
  for (int i = 0; actions != nullptr && i < count; ++i) StoreAction(g_vehicleActions, actions[i], true);
  return 0;
}

PA_API int WINAPI PA_GetDefultAction(DevActionInfo* action) {
  if (action != nullptr) FillDefaultAction(action);
  return 0;
}

PA_API int WINAPI PA_SetDefultAction(const DevActionInfo* action) {
  if (action != nullptr) StoreAction(g_defaultActions, *action, false);
  return 0;
}

PA_API int WINAPI PA_UpdateAction(const DevActionInfo* action) {
  if (action != nullptr) StoreAction(g_vehicleActions, *action, true);
  return 0;
}

PA_API int WINAPI PA_ReloadAlarmAction() {
  Record("PA_ReloadAlarmAction");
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

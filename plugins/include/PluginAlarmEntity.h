// The holder of one alarm plug-in: its "PA_" exports, each null until bound.
// Callers test a pointer before calling it and fall back to the export's
// default when it is null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PluginEntity.h"

struct _GPSVehicleAlarm;
// The action (linkage) of one alarm type for one vehicle or for the default.
struct DevActionInfo;

// One linkable alarm kind that a plug-in offers. The template is laid out
// like an alarm record from its byte 32 on. Its natural layout is the
// record's, so it needs no packing.
struct tagAlarmLinkItem {
  char16_t szName[260];
  int32_t nAlarmType;
  uint8_t AlarmInfo[716];
};

static_assert(sizeof(tagAlarmLinkItem) == 1240);
static_assert(offsetof(tagAlarmLinkItem, nAlarmType) == 520);
static_assert(offsetof(tagAlarmLinkItem, AlarmInfo) == 524);

using AlarmLinkItemCB = void(WINAPI*)(void* user, const tagAlarmLinkItem* item);

// `alarmInfo` is an alarm record from its byte 32 on, `alarm` the whole record.
using FN_PA_SetModule = int(WINAPI*)(HMODULE module);
using FN_PA_Initialize = int(WINAPI*)();
using FN_PA_UnInitialize = int(WINAPI*)();
using FN_PA_IsShowAlarm = int(WINAPI*)(const void* alarmInfo);
using FN_PA_FormatAlarmString = int(WINAPI*)(const void* alarmInfo, int devId, WCHAR* typeText, WCHAR* description,
                                             int size);
using FN_PA_SendMsg = int(WINAPI*)(int index, int reserved, void* hostObject);
using FN_PA_SetLangPath = int(WINAPI*)(const WCHAR* langName);
using FN_PA_GetAlarmLinkInfo = int(WINAPI*)(int vehicleId, void* user, AlarmLinkItemCB callback);
using FN_PA_SetAlarmActionFilePath = int(WINAPI*)(const WCHAR* folder);
using FN_PA_GetDevAction = int(WINAPI*)(DevActionInfo* action);
using FN_PA_SetDevAction = int(WINAPI*)(int count, const DevActionInfo* actions);
using FN_PA_GetDefultAction = int(WINAPI*)(DevActionInfo* action);
using FN_PA_SetDefultAction = int(WINAPI*)(const DevActionInfo* action);
using FN_PA_UpdateAction = int(WINAPI*)(const DevActionInfo* action);
using FN_PA_ReloadAlarmAction = int(WINAPI*)();
using FN_PA_GetAlarmShield = int(WINAPI*)();
using FN_PA_GetAlarmHandle = int(WINAPI*)(const _GPSVehicleAlarm* alarm);
using FN_PA_AlarmProcess = int(WINAPI*)(int reserved, const _GPSVehicleAlarm* alarm);
using FN_PA_AlarmPicUpload = int(WINAPI*)(const _GPSVehicleAlarm* alarm);
using FN_PA_SetTemperatureUnit = void(WINAPI*)(int unit);

class CPluginAlarmEntity : public CPluginEntity {
 public:
  CPluginAlarmEntity();
  ~CPluginAlarmEntity() override;

  int ClearProcs() override;
  // Loads the library and binds its exports. 0: loaded; 1: it did not load
  // or lacks PA_Initialize, and nothing stays loaded.
  int LoadPlugin(LPCWSTR path);

  // Whether this plug-in serves the alarm; one without the export serves every alarm.
  bool IsShowAlarm(const void* alarmInfo) const { return PA_IsShowAlarm == nullptr || PA_IsShowAlarm(alarmInfo) != 0; }

  FN_PA_SetModule PA_SetModule;
  FN_PA_Initialize PA_Initialize;
  FN_PA_UnInitialize PA_UnInitialize;
  FN_PA_IsShowAlarm PA_IsShowAlarm;
  FN_PA_FormatAlarmString PA_FormatAlarmString;
  FN_PA_SendMsg PA_SendMsg;
  FN_PA_SetLangPath PA_SetLangPath;
  FN_PA_GetAlarmLinkInfo PA_GetAlarmLinkInfo;
  FN_PA_SetAlarmActionFilePath PA_SetAlarmActionFilePath;
  FN_PA_GetDevAction PA_GetDevAction;
  FN_PA_SetDevAction PA_SetDevAction;
  FN_PA_GetDefultAction PA_GetDefultAction;
  FN_PA_SetDefultAction PA_SetDefultAction;
  FN_PA_UpdateAction PA_UpdateAction;
  FN_PA_ReloadAlarmAction PA_ReloadAlarmAction;
  FN_PA_GetAlarmShield PA_GetAlarmShield;
  FN_PA_GetAlarmHandle PA_GetAlarmHandle;
  FN_PA_AlarmProcess PA_AlarmProcess;
  FN_PA_AlarmPicUpload PA_AlarmPicUpload;

  // Taken from the common alarm plug-in only, shared by all holders; null
  // while that plug-in is not loaded.
  static FN_PA_SetTemperatureUnit PA_SetTemperatureUnit;

 private:
  void BindTemperatureUnit();

  // This holder's library supplied PA_SetTemperatureUnit.
  bool m_bTemperatureUnitOwner = false;
};

// One alarm plug-in and the exports the client calls. An export the plug-in
// lacks stays null, and its callers then skip the call.
#pragma once

// The alarm-information part is an alarm record from its byte 32 on.
typedef int (*PA_IsShowAlarmProc)(const void* alarmInfo);
typedef int (*PA_FormatAlarmStringProc)(const void* alarmInfo, int devId, wchar_t* typeText, wchar_t* description,
                                        int size);

class CPluginAlarmEntity {
 public:
  CPluginAlarmEntity(PA_IsShowAlarmProc isShowAlarm, PA_FormatAlarmStringProc formatAlarmString)
      : PA_IsShowAlarm(isShowAlarm), PA_FormatAlarmString(formatAlarmString) {}

  // Whether this plug-in serves the alarm; one without the export serves every alarm.
  bool IsShowAlarm(const void* alarmInfo) const { return PA_IsShowAlarm == nullptr || PA_IsShowAlarm(alarmInfo) != 0; }

  PA_IsShowAlarmProc PA_IsShowAlarm;
  PA_FormatAlarmStringProc PA_FormatAlarmString;
};

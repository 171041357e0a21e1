// The status, alarm and extra texts of one GPS state of a device, and the
// single items and predicates that the panes use from them.
#pragma once

#include <atlstr.h>

#include "GpsRecords.h"

class CDevBase;
class CVehicleBase;

// Appends to the three texts; the caller empties them first.
void FormatVehicleStatus(const _GPSVehicleGps* state, CDevBase* device, CString& statusText, CString& alarmText,
                         CString& extraText, bool withTemperatures);

void AppendStatusSeparator(CString& text, const CString& sep);
void AppendStatusPart(CString& text, const CString& part, const CString& sep);
void AppendAlarmIfNotShielded(int alarmType, CString& alarmText, const CString& item, bool suppress);
void AppendAlarmOrStatus(int alarmType, CString& statusText, CString& alarmText, const CString& item,
                         bool forceStatus);
void AppendLabelledText(CString& text, int labelId, const CString& value);

void FormatDeviceAccText(const _GPSVehicleGps* state, CDevBase* device, CString& statusText, CString& alarmText);
void AppendStatusBit7Text(unsigned status1, CString& statusText, CString& alarmText);
void FormatDeviceStorageTexts(const _GPSVehicleGps* state, CVehicleBase* vehicle, CString& statusText,
                              CString& alarmText);
void AppendMotionText(const _GPSVehicleGps* state, CString& statusText, CString& alarmText);
void FormatTemperatureText(const _GPSVehicleGps* state, CDevBase* device, CString& statusText);
CString FormatRecorderExtraText(CDevBase* device, const _GPSVehicleGps* state);
// True when any channel-alarm bit of status word 3 is set, whether or not a
// list was added.
bool AppendChannelAlarmText(CVehicleBase* vehicle, unsigned status1, unsigned status3, CString& alarmText,
                            bool checkShield, bool needStorageNormal);

// Items of one status word: bits 12-17 after ","; bits 20-24 of status word 2
// (each bit naming one of two states) after ", ".
void AppendStatusWordItems(unsigned statusWord, CString& text);
void AppendStatus2ModuleItems(unsigned status2, CString& text);
// The whole text of status word 2 bit 19.
CString GetStatus2Bit19Text(unsigned status2);
// The service state of status word 3 bits 28-29.
CString GetStatus3ServiceText(unsigned status3);
// The status-word-2 alarm conditions alone.
void AppendStatus2AlarmTexts(unsigned status2, CString& alarmText);
// The status half of devices other than recorders: network alarms and the
// service period into the alarm text, the service state into the status
// text, then the status-word-2 alarm conditions.
void FormatOtherDeviceStatus(const _GPSVehicleGps* state, CDevBase* device, CString& statusText,
                             CString& alarmText);
// The storage items of every device of the vehicle, each from its own state.
void FormatVehicleStorageTexts(CVehicleBase* vehicle, CString& statusText, CString& alarmText, int& problem);

bool IsGpsPositionValid(const _GPSVehicleGps* state);
bool IsStoppedAccOff(const _GPSVehicleGps* state);
bool IsParkedAccOn(const _GPSVehicleGps* state);
bool IsStatusBit7Set(const _GPSVehicleGps* state);
bool HasStateWordText(CVehicleBase* vehicle, const _GPSVehicleGps* state);
int GetMotionState(const _GPSVehicleGps* state, bool alarmed);
int GetDeviceMotionState(const _GPSVehicleGps* state, CDevBase* device, bool alarmed);
// Sensors of the device's record, at most four.
int GetDeviceTempSensorCount(CDevBase* device);

// One alarm row of the event pane and the alarm handling window: a copy of
// the alarm with the texts of its row, built the first time it is shown.
// UI thread only; the pool locks itself.
#pragma once

#include <atlstr.h>

#include <cstdint>

#include "GpsRecords.h"
#include "ObjPool.h"

struct xVirtualAlarmData {
  _GPSVehicleAlarm Alarm;
  int bTextsBuilt = 0;
  int nListFlag = 0;
  CString strVehicle;
  CString strTime;
  CString strAlarm;
  CString strAddress;
  CString strDesc;
  CString strVehicleStatus;
  CString strStatusKey;
  CString strHandlerName;
  CString strHandleState;
  CString strHandlerId;
  CString strHandleTime;
  // Set once the geocoder's address replaced the position text.
  int bAddressFound = 0;
  // When the address was last asked for (tick, ms); 0 never.
  ULONGLONG ullAddressAsked = 0;

  xVirtualAlarmData() { Reset(); }

  static CObjPool<xVirtualAlarmData>& Pool();

  // Every text empty, nothing built; the alarm copy is left as it is.
  void Reset();
  // Reset, then a copy of the alarm.
  void Assign(const _GPSVehicleAlarm& alarm);
  // Vehicle, time, alarm, address, description and status key, once the
  // alarm's vehicle is known; until then the vehicle text is the IDNO.
  void BuildTexts();
  // The vehicle's current alarm, status and extra texts joined with ",".
  void UpdateVehicleStatus();
  // The handler's id from the confirm notice: UTF-8 when valid, else ANSI.
  void SetHandledBy(const char* text);
  void SetHandled(uint8_t flags);
  // The alarm's position is valid: its fix flag and both coordinates.
  bool HasValidPosition() const;
  // A valid position without its address, not asked for within `retryMs`
  // before `now`: a geocoder that failed or never answered is left alone a while.
  bool IsAddressDue(ULONGLONG now, ULONGLONG retryMs) const;
  // The geocoder's address, in place of the position text.
  void SetAddress(const CString& address);
  // Shown while no address came: the address is asked for in the background
  // (the pane's visible rows and the map's marker), never while a row is drawn.
  CString PositionText() const;
};

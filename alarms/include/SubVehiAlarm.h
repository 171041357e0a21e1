// The vehicle-alarm subscription: the client network library's vehicle-alarm
// channel for the devices it is given. Each pushed alarm is sorted by type on
// the library's thread: vehicle information changes, transparent data and
// device notices go to the notify window as WM_VEHICLE_ALARM_SUB with a heap
// block; storage warnings become system events; the rest go to the main
// window's alarm intake. One per process.
#pragma once

#include <cstddef>

#include "SubVehi.h"

struct _GPSVehicleAlarm;

constexpr UINT WM_VEHICLE_ALARM_SUB = 5136;

// Sub-codes of WM_VEHICLE_ALARM_SUB; lParam a block of new char[] that the
// handler frees or hands on.
enum VehicleAlarmSubCode : WPARAM {
  VASUB_VEHICLE_INFO = 5127,  // 724 bytes: a _GPSVehicleInfoChange
  VASUB_ALARM = 5122,         // 748 bytes: a _GPSVehicleAlarm
  VASUB_DEV_TRAN = 5137,      // 1180 bytes: a transparent-data alarm record
  VASUB_EVENT_NOTICE = 5138,  // 748 bytes: a device notice in an alarm record
};

class CSubVehiAlarm : public CSubVehi {
 public:
  static constexpr size_t kAlarmSize = 748;
  static constexpr size_t kInfoChangeSize = 724;
  static constexpr size_t kInfoChangeCarried = 672;
  static constexpr size_t kDevTranSize = 1180;

  static CSubVehiAlarm* GetInstance();

  CSubVehiAlarm() = default;
  ~CSubVehiAlarm() override;

  // Opens the channel unless the JSON subscriptions bring the alarms.
  void Start() override;
  void Stop() override;
  void SetDevices(const char (*idnos)[32], int count) override;

  // The library's callback; `user` is the subscription.
  static void AlarmInfoCB(const void* record, int length, void* user);
  // Library thread: sorts one alarm record of `length` bytes.
  void OnAlarmInfo(const char* record, int length);

 protected:
  // Library thread: an alarm for the main window's intake.
  virtual void AddAlarm(const _GPSVehicleAlarm* alarm);

 private:
  void PostCopy(WPARAM code, const char* from, size_t size, size_t blockSize);
  void AddStorageWarning(const char* record);
  void OnDevTran(const char* record, int length);
};

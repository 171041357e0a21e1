// Keeps the online state and latest GPS state of every vehicle current
// between live pushes: through the vehicle-status channel of the network
// library on older servers, through a JSON status download every 180 s on
// newer ones. Online changes reach the device pane's window as alarm records.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "GpsRecords.h"
#include "ThreadBase.h"
#include "VMgrDevice.h"

class CMgrVehicleStatus {
 public:
  enum { BUILD_JSON_STATUS = 8211221 };
  enum { STATUS_ELAPSE_MS = 180000 };
  enum { ALARM_DEVICE_ONLINE = 17, ALARM_DEVICE_OFFLINE = 67 };
  // Sent on the UI thread with the 748-byte _GPSVehicleAlarm in lParam; the
  // record is freed after the message returns.
  enum { WM_DEVICE_ONLINE_ALARM = WM_USER + 0x4A1 };

  static CMgrVehicleStatus* GetInstance();
  ~CMgrVehicleStatus();
  CMgrVehicleStatus(const CMgrVehicleStatus&) = delete;
  CMgrVehicleStatus& operator=(const CMgrVehicleStatus&) = delete;

  // The device pane's window, which applies the online alarm records.
  void SetNotifyWindow(HWND hwnd);
  void Start();
  void Stop();
  void SetStatusDevices(const IdnoEntry* entries, int count);

  static void StatusCB(const void* states, const uint8_t* online, int count, void* user);
  void DoVehiStatus(const _GPSVehicleState* states, const uint8_t* online, int count);
  static unsigned PollThread(void* user);
  static void JsonDownCB(int type, const char* json, int length, void* user);
  void OnJsonDown(int type, const char* json, int length);
  void MakeOnlineAlarm(const _GPSVehicleState& state, int online);

  // Applies one status record to its vehicle and raises the online alarm
  // when the reported flag differs from what the client held.
  void ApplyStatus(_GPSVehicleState& state, int online);

 private:
  CMgrVehicleStatus() = default;
  static bool IsJsonMode();
  void RestartDownload();
  void CloseDownload();
  DWORD MillisecondsToNextPoll() const;

  void* m_hHandle = nullptr;
  CThreadBase m_Thread;
  std::atomic<HWND> m_hNotify{nullptr};
  std::atomic<ULONGLONG> m_nextPollTick{0};
};

// The running-state channel of older servers: tells the library which devices
// to report and applies each pushed GPS state, and the extended state data,
// to the device and its vehicle on the library's thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "GpsRecords.h"
#include "MutexLock.h"
#include "StaticObject.h"

class CDevBase;

#pragma pack(push, 1)
struct ExtStateRecord {
  char szDevIDNO[32];
  uint8_t ucReserve[4];
  int32_t nType;
  uint8_t ucPayload[512];
};
#pragma pack(pop)
static_assert(sizeof(ExtStateRecord) == 552);
static_assert(offsetof(ExtStateRecord, ucPayload) == 40);

class CVehicleRunning : public CStaticObject<CVehicleRunning> {
 public:
  enum { EXT_INFO_260 = 1, EXT_1078_ALARM = 2, EXT_ELECTRONIC_TICKET = 3, EXT_DRIVER_INFO = 4 };

  ~CVehicleRunning() override;

  // 1 without a library call when open; otherwise the library's start result.
  int Start();
  // 1 when closed; otherwise 0 once the callbacks are detached and the
  // channel closed.
  int Stop();
  bool IsOpen();
  // 1 when the channel is closed or the id is known; 0 once added.
  int AddDevice(int devId, const char* devIdno);
  void AddDevices(const std::map<int, CDevBase*>& devices);
  // Removes every recorded device, with the current handle (null when closed).
  void RemoveAll();
  void UpdateDeviceList();
  bool HasDevice(int devId);

  static void CALLBACK OnRunning(const void* record, void* user);
  static void CALLBACK OnStateExData(const void* record, void* user);
  void DoRunning(const _GPSVehicleState* record);
  void DoStateExData(const ExtStateRecord* record);

 private:
  friend class CStaticObject<CVehicleRunning>;
  CVehicleRunning() = default;

  void* m_hChannel = nullptr;
  CMutexLock m_Lock;
  std::map<int, std::string> m_mapDevice;
};

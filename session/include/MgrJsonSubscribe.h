// Push subscriptions of newer servers: one object per subscription kind and
// data type. Pushes arrive on the library's threads and are applied there to
// the fleet model; windows hear of them through the main window's alarm
// intake, the event pane, main-thread tasks and posted messages.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "GpsRecords.h"
#include <windows.h>

#include "xSingleInstance.h"

constexpr UINT WM_ALARM_SHIELD_REPLY = 13315;

// Servers from which status and alarms come through three subscriptions.
constexpr int SVR_BUILD_JSON_SUBSCRIBE_ALL = 8200825;
constexpr int SVR_BUILD_JSON_SUBSCRIBE_SPLIT = 8211103;

#pragma pack(push, 1)
struct VehicleStateEx {
  _GPSVehicleState State;
  char szICCID[32];
  double dHdop;
  int32_t nSatelliteCount;
  uint8_t ucReserve[1104];
};

struct AlarmConfirmInfo {
  int32_t nType;
  char szGuid[36];
  char szDevIDNO[32];
  char szUserId[64];
  char szUserName[64];
  char szArmTime[32];
  char szHandleTime[32];
};
#pragma pack(pop)
static_assert(sizeof(VehicleStateEx) == 1252);
static_assert(offsetof(VehicleStateEx, dHdop) == 136);
static_assert(offsetof(VehicleStateEx, nSatelliteCount) == 144);
static_assert(sizeof(AlarmConfirmInfo) == 264);
static_assert(offsetof(AlarmConfirmInfo, szDevIDNO) == 40);
static_assert(offsetof(AlarmConfirmInfo, szHandleTime) == 232);

class CMgrJsonSubscribe {
 public:
  enum { DATA_JSON = 1, DATA_RECORD = 2 };
  enum { KIND_ALL = 4, KIND_NOTIFY = 8, KIND_GPS = 9, KIND_ALARM = 10 };

  CMgrJsonSubscribe(int kind, int dataType);
  ~CMgrJsonSubscribe();
  CMgrJsonSubscribe(const CMgrJsonSubscribe&) = delete;
  CMgrJsonSubscribe& operator=(const CMgrJsonSubscribe&) = delete;

  void Open();
  void Close();
  bool IsOpen() const { return m_hSubscribe != nullptr; }
  // `idnos` holds `count` entries of 32 bytes.
  void SetDevices(const void* idnos, int count);
  void UpdateDeviceList();

  static void CALLBACK SubscribeCB(const char* data, int length, void* user);
  virtual void OnSubscribeData(const char* data, int length);

 private:
  void OnGpsRecord(const VehicleStateEx* record);
  void OnJson(const char* data, int length);
  void OnSubscribeGps(const std::string& idno, const rapidjson::Value& data);
  void OnSubscribeAlarm(const std::string& idno, const rapidjson::Value& data);
  void OnSubscribeGpsExtra(const std::string& idno, const rapidjson::Value& data);
  void OnSubscribeAlarmConfirm(const std::string& idno, const rapidjson::Value& data);
  void OnSubscribeDeviceInfoChanged(const rapidjson::Value& data);

  int m_nKind;
  int m_nDataType;
  void* m_hSubscribe = nullptr;
};

class CMgrJsonSubscribeAll : public CMgrJsonSubscribe, public xSingleInstance<CMgrJsonSubscribeAll> {
 public:
  CMgrJsonSubscribeAll() : CMgrJsonSubscribe(KIND_ALL, DATA_JSON) {}
};

class CMgrJsonSubscribeNotify : public CMgrJsonSubscribe, public xSingleInstance<CMgrJsonSubscribeNotify> {
 public:
  CMgrJsonSubscribeNotify() : CMgrJsonSubscribe(KIND_NOTIFY, DATA_JSON) {}
};

class CMgrJsonSubscribeGPS : public CMgrJsonSubscribe, public xSingleInstance<CMgrJsonSubscribeGPS> {
 public:
  CMgrJsonSubscribeGPS() : CMgrJsonSubscribe(KIND_GPS, DATA_RECORD) {}
};

class CMgrJsonSubscribeAlarm : public CMgrJsonSubscribe, public xSingleInstance<CMgrJsonSubscribeAlarm> {
 public:
  CMgrJsonSubscribeAlarm() : CMgrJsonSubscribe(KIND_ALARM, DATA_RECORD) {}
};

// One device fence rule as the server keeps it: an area or line of the user's
// map bound to a vehicle with its alarms, speed limits and arming period.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct DevFenceRecord {
  int32_t nServerId;
  char szIDNO[32];
  char serverData[8];
  int32_t nAreaId;
  int32_t nAreaAlarm;
  int32_t nSpeedAlarm;
  int32_t nHighSpeed;
  int32_t nLowSpeed;
  int32_t nParkAlarm;
  int32_t nParkDelay;
  int32_t reserved1;
  int32_t nBeginSecond;
  int32_t nEndSecond;
  int32_t nWarnSpeed;
  int32_t reserved2;
  char16_t szHighTts[64];
  char16_t szWarnTts[64];
  char16_t szLowTts[64];
  char reserved3[128];
};
#pragma pack(pop)
static_assert(sizeof(DevFenceRecord) == 604);
static_assert(offsetof(DevFenceRecord, szIDNO) == 4 && offsetof(DevFenceRecord, nAreaId) == 44);
static_assert(offsetof(DevFenceRecord, nParkDelay) == 68 && offsetof(DevFenceRecord, nBeginSecond) == 76);
static_assert(offsetof(DevFenceRecord, nWarnSpeed) == 84 && offsetof(DevFenceRecord, szHighTts) == 92);
static_assert(offsetof(DevFenceRecord, szWarnTts) == 220 && offsetof(DevFenceRecord, szLowTts) == 348);
static_assert(offsetof(DevFenceRecord, reserved3) == 476);

enum { FENCE_ALARM_NONE = 0, FENCE_ALARM_INSIDE = 1, FENCE_ALARM_OUTSIDE = 2 };

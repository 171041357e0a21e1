// The traffic-monitoring record of one device as the platform reads and
// writes it; the stretches the client does not interpret travel back
// unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct NetFlowParam {
  uint32_t uiMonitorOn;
  uint32_t uiDayRemind;
  uint32_t uiMonthRemind;
  float fDayLimit;
  float fMonthLimit;
  int32_t nDayRemindPercent;
  int32_t nMonthRemindPercent;
  int32_t nBillingDay;
  uint8_t ucReserved1[32];
  float fDayUsed;
  float fMonthUsed;
  uint8_t ucReserved2[36];
};
#pragma pack(pop)
static_assert(sizeof(NetFlowParam) == 108, "NetFlowParam is a 108-byte record");
static_assert(offsetof(NetFlowParam, fDayUsed) == 64, "used today at offset 64");

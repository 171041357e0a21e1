// The WiFi download task the platform keeps for a vehicle's device, as the
// editor sends it and the task query delivers it.
#pragma once

#include <windows.h>

#include <cstdint>

#pragma pack(push, 1)
struct DloadTaskRecord {
  int32_t nTaskId;  // the server's; a deletion sends it back
  char szIdno[64];
  int32_t nChannel;  // 99: every channel, else channel number - 1
  int32_t nRecordType;  // 1 to 5
  SYSTEMTIME stBegin;
  SYSTEMTIME stEnd;
  int32_t nState;  // -1, 0, 1 or 2
  char szLabel[256];  // UTF-8
  char szRemark[256];  // UTF-8
  int32_t nAlarmMask;  // record types 4 and 5 only
  uint8_t reserved[60];
};
#pragma pack(pop)
static_assert(sizeof(DloadTaskRecord) == 688, "DloadTaskRecord");

enum { kDloadAllChannels = 99, kDloadPageSize = 20 };

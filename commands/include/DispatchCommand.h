// The dispatch command handed to the client network library: a command id, a
// target position in micro-degrees and the command text.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct DispatchCommand {
  char szCmdId[40];
  int32_t nFlag;  // always 1
  int32_t nLongitude;
  int32_t nLatitude;
  char szText[256];
};
#pragma pack(pop)
static_assert(sizeof(DispatchCommand) == 308);
static_assert(offsetof(DispatchCommand, nFlag) == 40);
static_assert(offsetof(DispatchCommand, nLongitude) == 44);
static_assert(offsetof(DispatchCommand, szText) == 52);

// One vehicle handed to the dispatch window: its id and display name.
struct VehiNameItem {
  int32_t nVehiId;
  wchar_t szName[32];
};

// The transparent-configuration buffer that crosses the configuration
// plug-in interface: a length and up to 1024 data bytes.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct DevCfgBuffer {
  enum { kDataSize = 1024 };
  int32_t nLength;
  char szData[kDataSize];
};
#pragma pack(pop)
static_assert(sizeof(DevCfgBuffer) == 1028, "DevCfgBuffer is 1028 bytes");

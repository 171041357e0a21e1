// The fuel-sensor calibration table of one device, keyed by the IDNO of the
// vehicle's main device: points as two comma-joined lists of decimal texts.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct OilResistanceRecord {
  char szDevIDNO[32];
  int32_t nStatTime;
  int32_t nThreshold;
  char szResistance[512];
  char szOil[512];
};
#pragma pack(pop)
static_assert(sizeof(OilResistanceRecord) == 1064, "OilResistanceRecord is a 1064-byte record");

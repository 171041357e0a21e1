// The device's own status record, as a status reply carries it (380 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Eight bytes per entry, so the record's eight entries fill offsets 288 to 351.
struct DevDiskEntry {
  int32_t nTotal;  // low 24 bits, signed: size in hundredths
  int32_t nFree;   // free size in hundredths
};

// Senders and readers copy this as raw bytes, so field order, widths and the reserved gaps are the
// format itself; an inserted field shifts everything after it.
struct DevStatusRecord {
  char szVersion[64];
  char szDiskNames[64];  // entries separated by "|"
  uint16_t usDevKind;
  uint8_t ucReserved1[2];
  // Signed, so a byte above 127 reads as a negative count.
  int8_t cDiskCount;
  int8_t cChannelCount;
  uint8_t ucReserved2[38];
  int32_t nWirelessPresent;
  int32_t nWirelessType;
  uint8_t ucReserved3[4];
  char szWirelessAddress[32];
  int32_t nWifiPresent;
  uint8_t ucReserved4[36];
  char szWifiAddress[32];
  DevDiskEntry disks[8];
  // Mask 2 comes before mask 1 in the record, at 352 against 356.
  uint16_t usChannelMask2;
  uint8_t ucReserved5[2];
  uint16_t usChannelMask1;
  uint8_t ucReserved6[2];
  int32_t nTransferCount;
  uint8_t ucReserved7[16];
};
#pragma pack(pop)

// These checks stop the build when packing or a field's size moves the layout: 360 + 4 + 16 makes
// 380.
static_assert(sizeof(DevStatusRecord) == 380);
static_assert(offsetof(DevStatusRecord, usDevKind) == 128);
static_assert(offsetof(DevStatusRecord, cDiskCount) == 132);
static_assert(offsetof(DevStatusRecord, nWirelessPresent) == 172);
static_assert(offsetof(DevStatusRecord, szWirelessAddress) == 184);
static_assert(offsetof(DevStatusRecord, nWifiPresent) == 216);
static_assert(offsetof(DevStatusRecord, szWifiAddress) == 256);
static_assert(offsetof(DevStatusRecord, disks) == 288);
static_assert(offsetof(DevStatusRecord, usChannelMask2) == 352);
static_assert(offsetof(DevStatusRecord, usChannelMask1) == 356);
static_assert(offsetof(DevStatusRecord, nTransferCount) == 360);

// The device-action record an alarm plug-in fills for a vehicle and an alarm
// type: whether the alarm's linkage is on, its time window and the linkage
// settings the main window carries out.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct AlarmLinkSettings {
  uint8_t ucReserve1[4];
  uint32_t uPreviewChannels;   // bit n: show channel n
  int8_t cStopStream;          // stream of a linkage view that is stopped
  char szSoundFile[35];        // in the alarm sound folder, local code page
  int32_t nSoundCount;         // times the sound is played
  int16_t sRecordSeconds;
  uint8_t ucReserve2[2];
  uint16_t usKeepViews;        // an ending alarm leaves the linkage views open
  uint8_t ucReserve3[2];
  uint32_t uSnapshotChannels;  // bits 0 to 11
  int16_t sSnapshotInterval;   // seconds
  int16_t sSnapshotCount;
  uint8_t ucSwitches;          // LINK_* below
  uint8_t ucTalkback;          // bit 0: ask for talk-back
  uint8_t ucReserve4[2];
  uint32_t uRecordChannels;    // bits 0 to 11
  uint8_t ucReserve5[20];

  enum : uint8_t {
    LINK_PREVIEW = 0x01,
    LINK_SOUND = 0x02,
    LINK_ALARM_DEAL = 0x04,
    LINK_MONITOR = 0x08,
    LINK_RECORD = 0x10,
    LINK_SNAPSHOT = 0x40,
  };
};

struct DevActionInfo {
  int32_t nVehicleId;
  int32_t nAlarmType;
  int32_t nEnable;
  int32_t nBeginSecond;  // of the local day
  int32_t nEndSecond;    // inclusive
  AlarmLinkSettings Settings;
};

#pragma pack(pop)

static_assert(sizeof(AlarmLinkSettings) == 92);
static_assert(offsetof(AlarmLinkSettings, uPreviewChannels) == 4);
static_assert(offsetof(AlarmLinkSettings, szSoundFile) == 9);
static_assert(offsetof(AlarmLinkSettings, nSoundCount) == 44);
static_assert(offsetof(AlarmLinkSettings, sRecordSeconds) == 48);
static_assert(offsetof(AlarmLinkSettings, usKeepViews) == 52);
static_assert(offsetof(AlarmLinkSettings, uSnapshotChannels) == 56);
static_assert(offsetof(AlarmLinkSettings, sSnapshotInterval) == 60);
static_assert(offsetof(AlarmLinkSettings, sSnapshotCount) == 62);
static_assert(offsetof(AlarmLinkSettings, ucSwitches) == 64);
static_assert(offsetof(AlarmLinkSettings, ucTalkback) == 65);
static_assert(offsetof(AlarmLinkSettings, uRecordChannels) == 68);
static_assert(sizeof(DevActionInfo) == 112);
static_assert(offsetof(DevActionInfo, Settings) == 20);

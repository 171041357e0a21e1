// One recorded media file as the media search delivers it. The media
// libraries exchange it as it stands, so every offset and width is binding.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct RecordedFileInfo {
  char szFile[243];        // UTF-8 from remote searches, ANSI from local ones
  uint8_t ucFlag;
  int32_t nPictureNumber;
  int32_t nChannelMask;    // 0: the single channel of nChannel; else bit i = channel i
  int32_t nAlarmInfo;      // alarm bits from locations 1 and 4, else one alarm type
  int32_t nYear;
  int32_t nMonth;
  int32_t nDay;
  int32_t nBeginSecond;    // seconds since midnight
  int32_t nEndSecond;
  char szDevIDNO[32];      // ANSI
  int32_t nChannel;        // from 0
  int32_t nFileSize;
  int32_t nFileType;       // 0 normal recording, 1 alarm recording
  int32_t nLocation;       // 1 vehicle device, 2 storage server, 4 download server
  uint8_t ucReserve[4];
};

#pragma pack(pop)

enum { RECORD_FILE_NORMAL = 0, RECORD_FILE_ALARM = 1 };
enum { RECORD_LOCATION_DEVICE = 1, RECORD_LOCATION_STORAGE = 2, RECORD_LOCATION_DOWNLOAD = 4 };

static_assert(sizeof(RecordedFileInfo) == 328);
static_assert(offsetof(RecordedFileInfo, ucFlag) == 243);
static_assert(offsetof(RecordedFileInfo, nChannelMask) == 248);
static_assert(offsetof(RecordedFileInfo, nAlarmInfo) == 252);
static_assert(offsetof(RecordedFileInfo, nYear) == 256);
static_assert(offsetof(RecordedFileInfo, nMonth) == 260);
static_assert(offsetof(RecordedFileInfo, nDay) == 264);
static_assert(offsetof(RecordedFileInfo, szDevIDNO) == 276);
static_assert(offsetof(RecordedFileInfo, nChannel) == 308);
static_assert(offsetof(RecordedFileInfo, nFileType) == 316);
static_assert(offsetof(RecordedFileInfo, nLocation) == 320);

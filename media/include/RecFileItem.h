// A found recorded file as the search pane, the results window, playback and
// downloads pass it around, and the request to play one of them.
#pragma once

#include <cstdint>

#include "strell.h"

enum RecFileType { REC_FILE_PICTURE = 1, REC_FILE_RECORDING = 2, REC_FILE_LOG = 4, REC_FILE_AUDIO = 9 };
enum RecLocation { REC_LOC_DEVICE = 1, REC_LOC_STORAGE_SVR = 2, REC_LOC_LOCAL_DISK = 3, REC_LOC_DOWNLOAD_SVR = 4 };

// Posted by a search to its owner: wParam the code (1 failed with the result
// code in lParam, 3 finished); and a found file, wParam a heap RecFileInfo
// the handler frees.
enum { WM_REC_SEARCH_MSG = 5121, WM_REC_SEARCH_FILE = 5122 };

#pragma pack(push, 1)
struct RecFileItem {
  RecFileInfo info;
  int32_t nFileType;  // RecFileType searched for
  int32_t nLocation;  // RecLocation searched
};
#pragma pack(pop)
static_assert(sizeof(RecFileItem) == 336, "RecFileItem layout");
static_assert(offsetof(RecFileItem, nFileType) == 328, "RecFileItem layout");
static_assert(offsetof(RecFileItem, nLocation) == 332, "RecFileItem layout");

struct _tagPlaybackRecInfo {
  RecFileItem* pFile;
  int32_t nChannel;
  int32_t nStartMs;  // from the file's begin time
  int32_t nReserved;
  // Pool growth step and keep limit.
  static constexpr int kPoolGrowStep = 8;
  static constexpr int kPoolKeepLimit = 32;
};

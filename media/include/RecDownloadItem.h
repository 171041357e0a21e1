// One row of the results window's download list: the found file (with the
// chosen channel), where it goes, how far it got and what part of it is
// downloaded. The row owns it through its key.
#pragma once

#include <atlstr.h>

#include <cstdint>

#include "RecFileItem.h"

enum RecDownloadState {
  REC_DOWN_FINISHED = 0,
  REC_DOWN_RUNNING = 1,
  REC_DOWN_WAITING = 2,
  REC_DOWN_STOPPED = 3,
  REC_DOWN_FAILED = 4,
};
enum RecDownloadMode { REC_DOWN_SPAN = 1, REC_DOWN_WHOLE = 2 };

struct RecDownloadItem {
  RecFileItem file{};
  CString strLocalPath;
  int32_t nState = REC_DOWN_WAITING;
  int32_t nShow = 0;         // 1: shown in the playback view once downloaded
  int32_t nChosenBegin = 0;  // seconds of the day of a time-span download
  int32_t nChosenEnd = 0;
  int32_t nMode = REC_DOWN_WHOLE;
};

// Private messages between the record search pane and its windows (the
// search's own two are in RecFileItem.h).
#pragma once

#include <windows.h>

#include <cstdint>

// WM_REC_PICTURE_QUERY's heap record: the local pictures of a vehicle channel
// between two moments.
struct RecPictureQuery {
  SYSTEMTIME stBegin;
  SYSTEMTIME stEnd;
  int32_t nDevId;
  int32_t nChannel;
};
static_assert(sizeof(RecPictureQuery) == 40, "picture query");

enum {
  WM_REC_PICTURE_QUERY = 5136,
  WM_REC_VEHICLE_SELECTED = 9219,
  WM_REC_SEARCH_RESET = 9220,
  WM_REC_PLAY_FILE = 9221,
  WM_REC_PLAY_STOP = 9222,
  WM_REC_SHOW_PICTURE = 9223,
  WM_REC_SEARCH_BUSY = 9224,
  WM_REC_SEARCH_ALARM_TYPE = 9225,
  WM_REC_PLAY_FILES = 9232,
  WM_REC_ADD_FTP_TASK = 9237,
  WM_REC_PLAY_LOCAL_FILE = 9238,  // wParam: the path (const wchar_t*), sent
  WM_REC_PLAY_OPTIONS_1078 = 5922,
};

// A picture taken by a snapshot, posted to the event pane with
// WM_EVENT_SNAPSHOT_PICTURE. The sender allocates it zeroed; the pane owns it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// wParam: the state (1 failed, 2 running, 3 finished); lParam: the sender's
// download object, which stays the sender's.
constexpr UINT WM_EVENT_SNAPSHOT_STATE = 2027;
// wParam: a heap SnapshotPictureInfo.
constexpr UINT WM_EVENT_SNAPSHOT_PICTURE = 2028;

struct SnapshotPictureInfo {
  SYSTEMTIME Time;
  int32_t nDevId;
  int32_t nChannel;
  // Number of the language text naming where the picture comes from.
  int32_t nSourceText;
  int32_t nFlag;
  wchar_t szFile[MAX_PATH];
};
static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(offsetof(SnapshotPictureInfo, nDevId) == 16);
static_assert(offsetof(SnapshotPictureInfo, szFile) == 32);
static_assert(sizeof(SnapshotPictureInfo) == 32 + MAX_PATH * sizeof(wchar_t));

// One download of a found file: the whole file through the media library's
// file download, or a time span of a recording through a private playback.
// Progress and the end reach the owner window as its message (code, param)
// and the chained callback. The owner stops a whole-file download before
// deleting the object; deleting stops a time-span download.
#pragma once

#include <afxstr.h>
#include <windows.h>

#include "strell.h"

class CPlayback;

class CDownFile {
 public:
  using Callback = int (*)(int code, int param, void* user);

  // The file type is passed to the library as it opens the download.
  explicit CDownFile(int fileType);
  virtual ~CDownFile();
  CDownFile(const CDownFile&) = delete;
  CDownFile& operator=(const CDownFile&) = delete;

  // 1 when the download started, 0 when not.
  int StartDownFile(const RecFileInfo* file, CString localPath);
  // The part between two offsets from the file's begin; 1 when started.
  int StartDownByTime(const RecFileInfo* file, CString localPath, int beginMs, int endMs);
  // 1 when a whole-file download was stopped; a time-span download is
  // stopped and its playback deleted (0).
  int Stop();
  int GetFlowRate();
  // For a time-span download its share in percent (0); 1 when none.
  int GetProgress(double* percent);

  void SetNotify(HWND owner, UINT message);
  void SetCallback(void* user, Callback callback);
  // The private playback's messages go to this window as WM_REC_PLAY_MSG.
  void SetPlaybackNotify(HWND owner);

 private:
  // The time-span download's playback, made on first use (volume 100).
  CPlayback* SpanPlayback();
  static int OnDownFileMsg(int code, int param, void* user);
  static void OnDownFileMsgCB(int code, int param, void* user);

  int m_hDownFile;
  int m_nFileType;
  HWND m_hOwner;
  UINT m_uMsg;
  void* m_pUser;
  Callback m_pfnCallback;
  CPlayback* m_pPlayback;
};

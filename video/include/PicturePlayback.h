// CPicturePlayback: a preview cell's still picture: one image behind a lock,
// loaded from a file and drawn over the cell's video window in the picture
// mode. Loads and paints may come from different threads.
#pragma once

#include <windows.h>

#include "MutexLock.h"

class CImgBase;

class CPicturePlayback {
 public:
  CPicturePlayback();
  virtual ~CPicturePlayback();
  CPicturePlayback(const CPicturePlayback&) = delete;
  CPicturePlayback& operator=(const CPicturePlayback&) = delete;

  // Replaces the picture; an unreadable file leaves none.
  void LoadPicture(const wchar_t* path);
  // Draws the picture stretched into `rect`; nothing without a picture.
  void DrawPicture(HDC hdc, const RECT& rect);
  bool HasPicture();

 private:
  CMutexLock m_Lock;
  CImgBase* m_pImage;
};

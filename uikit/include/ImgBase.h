// The one picture interface of the skin: load, measure, draw, save. Windows
// make pictures through CreateImage and never touch the imaging library.
#pragma once

#include <windows.h>

class CImgBase {
 public:
  virtual ~CImgBase() = default;
  // Non-zero when the picture object exists, also for a missing file; IsValid tells whether it loaded.
  virtual int LoadFromFile(LPCWSTR path) = 0;
  virtual int LoadFromMemory(const void* bytes, UINT length) = 0;
  virtual UINT GetWidth() = 0;
  virtual UINT GetHeight() = 0;
  virtual int GetImageType() = 0;
  // Draws the whole picture stretched into the rectangle; returns 0.
  virtual int DrawStretch(HDC hdc, const RECT& rect) = 0;
  // A width or height of -1 is the picture's own; returns 1, or 0 with no picture.
  virtual int Draw(HDC hdc, int x, int y, int width, int height) = 0;
  virtual int IsValid() = 0;
  virtual int SaveAsJpeg(LPCWSTR path) = 0;
  // The index of the first encoder of that MIME type, its class id in `clsid`; -1 for none.
  virtual int GetEncoderClsid(LPCWSTR mimeType, CLSID* clsid) = 0;
};

enum { IMAGE_KIND_GDIPLUS = 1 };

// Kind 1 gives a GDI+ picture; other kinds give none. The caller owns it.
CImgBase* CreateImage(int kind);
void ReleaseImage(CImgBase* image);

void StartGdiPlus();
void StopGdiPlus();
// Starts GDI+ the first time it is called in the process and never stops it.
void InitGdiplusOnce();

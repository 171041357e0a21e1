// Draws a static control in the classic look from its type and style.
#pragma once

#include <windows.h>

namespace qc {

struct StaticLook {
  DWORD style;
  bool enabled;
  HFONT font;
  HANDLE image;
  UINT imageType;
};

void PaintStatic(HWND hwnd, HDC dc, const StaticLook& look);
// The pixel size of a bitmap or icon; zero when the handle is none.
SIZE ImageSize(HANDLE image, UINT type);

}  // namespace qc

// Draws a button in the classic look from its style and state.
#pragma once

#include <windows.h>

namespace qc {

struct ButtonLook {
  DWORD style;
  UINT check;
  bool pushed;
  bool focused;
  bool enabled;
  HFONT font;
  HANDLE image;
  UINT imageType;
};

void PaintButton(HWND hwnd, HDC dc, const ButtonLook& look);
// Asks the parent to draw an owner-drawn button.
void DrawOwnerButton(HWND hwnd, HDC dc, const ButtonLook& look, UINT action);
// An owner-drawn button's erase: the parent's button colour over the client area.
void EraseOwnerButton(HWND hwnd, HDC dc);

}  // namespace qc

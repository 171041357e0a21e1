// Draws the tab control in the classic look: raised tabs joined to a
// raised display frame, or push buttons.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "TabControl.h"

namespace qc {

struct TabLook {
  DWORD style;
  const std::vector<TabItem>* items;
  int selected;
  bool focused;
  HIMAGELIST images;
  RECT display;  // the display area's frame
};

void PaintTabs(HWND hwnd, HDC dc, const TabLook& look);

}  // namespace qc

// The pointer's place and the cursor the X server shows, for the presenter tests.
#pragma once

#include <cstdint>
#include <vector>

struct ShownCursor {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint32_t> argb;  // premultiplied, rows top-down
};

// Moves the pointer to (x, y) in `window`.
bool WarpPointer(unsigned long window, int x, int y);
// The cursor image the server shows now; false without the XFixes extension.
bool ReadShownCursor(ShownCursor* out);

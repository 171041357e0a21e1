// Screenshots and pixel reads of what windows have drawn, whatever the presenter.
#pragma once

#include <string>

#include "win/base.h"

namespace qt {

// PNG of the top-level window that holds `hwnd`, frame included.
bool Screenshot(HWND hwnd, const std::string& pngPath);
// PNG of the virtual desktop with the visible top-level windows in z-order.
bool ScreenshotDesktop(const std::string& pngPath);
// The colour drawn at a point in the window's client coordinates; CLR_INVALID
// outside the window's top-level back buffer or for a dead window.
COLORREF PixelAt(HWND hwnd, int x, int y);

}  // namespace qt

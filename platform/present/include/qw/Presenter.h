// The presenter shows the window table on a display: headless (nothing shown,
// screenshots from the back buffers) or X11 (one X window per visible
// top-level window, X input fed back as window messages).
#pragma once

#include <vector>

#include "win/base.h"

namespace qw {

enum class PresenterKind { None, Headless, X11 };

// QORVI_DISPLAY=headless|x11 decides; unset, a DISPLAY means X11. Any other
// QORVI_DISPLAY value means headless.
PresenterKind ChoosePresenterKind(const char* qorviDisplay, const char* display);

// Starts the presenter the environment chooses, once; later calls return the
// running one's kind. An X11 choice that cannot open the display falls back to headless.
PresenterKind StartPresenter();
// Stops the running presenter and closes its display. Windows stay in the table.
void StopPresenter();
PresenterKind RunningPresenter();

// Waits until the presenter has taken in what the X server and its window
// manager did so far and shows the window table as it is now: X windows
// created, placed, stacked, shaped and painted on the server. False on time-out.
bool SyncPresenter(int timeoutMs = 2000);

// PNG screenshots of the back buffers, whatever the presenter.
bool ScreenshotWindow(HWND topLevel, const char* pngPath);
bool ScreenshotDesktop(const char* pngPath);

// Registered hot keys (MOD_* modifiers, virtual key) the running presenter
// holds system-wide: X11 grabs them on the root window where the display
// lets it; headless records every one.
struct HotKeyGrab {
  UINT modifiers;
  UINT vk;
  bool operator==(const HotKeyGrab&) const = default;
};
std::vector<HotKeyGrab> GrabbedHotKeys();

// X11 only: the X window that shows `topLevel` (0 when none), and a PNG of
// what the X server holds for it, read back from the server.
unsigned long ShownWindowId(HWND topLevel);
bool ScreenshotShownWindow(HWND topLevel, const char* pngPath);

}  // namespace qw

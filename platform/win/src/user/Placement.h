// Positions, client areas and activation, shared by the geometry, show-state
// and input code. Call without WaitMutex() held.
#pragma once

#include <vector>

#include "Window.h"
#include "win/window.h"

namespace qw::user {

// Asks the window (WM_NCCALCSIZE, wParam FALSE) for its client area at its
// current rectangle and stores it.
void UpdateClientArea(HWND hwnd);

// Moves, sizes, restacks, shows or hides a batch of windows: each gets
// WM_WINDOWPOSCHANGING (and WM_NCCALCSIZE when sized), all are applied under
// one lock, then each gets WM_WINDOWPOSCHANGED. False when a window is gone.
bool ApplyWindowPositions(std::vector<WINDOWPOS>& positions);

// Makes `root` (a top-level window of any thread, or null) the active window
// of its thread and the foreground window; `how` is WA_ACTIVE or WA_CLICKACTIVE.
// Returns the window active before on that thread.
HWND ActivateTopLevel(HWND root, WORD how);
// The program lost the keyboard to another one: the foreground window is
// deactivated (WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP) and its thread's
// focus window loses the focus. Callable from any thread.
void DeactivateForeground();

// Shows or hides the window (WM_SHOWWINDOW, SWP_SHOWWINDOW or SWP_HIDEWINDOW)
// and activates a top-level window for the show commands that activate.
// Returns whether it was visible before.
BOOL ShowOrHide(HWND hwnd, int command);

// Restacks a window among its siblings (HWND_TOP, HWND_BOTTOM, HWND_TOPMOST,
// HWND_NOTOPMOST or a sibling to go below), keeping topmost top-level windows
// above the others and every window above its owner. Lock held.
void Restack(Window& window, HWND insertAfter);

}  // namespace qw::user

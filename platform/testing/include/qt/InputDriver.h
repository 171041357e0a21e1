// Mouse and keyboard input for tests, as a user would give it. Points are in
// client coordinates of the window named. Every event goes through the window
// system's input injection and the calling thread's queue is pumped after it,
// so a test that owns the window sees each event handled before the next one
// is routed (capture taken on a press decides where the moves go).
#pragma once

#include <string>

#include "win/base.h"

namespace qt {

// MOD_SHIFT, MOD_CONTROL and MOD_ALT (the hot-key modifier flags).
using Modifiers = UINT;

void MoveTo(HWND hwnd, int x, int y);
// Moves to the point, presses and releases the left button. Two clicks at the
// same place within the double-click time make a double click, as for a user.
void Click(HWND hwnd, int x, int y, Modifiers modifiers = 0);
void DoubleClick(HWND hwnd, int x, int y, Modifiers modifiers = 0);
void RightClick(HWND hwnd, int x, int y, Modifiers modifiers = 0);
// Presses the left button at `from`, moves through `steps` intermediate points
// and releases it at `to`. Both points are taken in the window's coordinates
// at the start, so a window that moves under the mouse does not move the goal.
void Drag(HWND hwnd, POINT from, POINT to, int steps = 4);
// Turns the wheel by `notches` (positive: away from the user) over the point.
void Wheel(HWND hwnd, int x, int y, int notches);
// Presses and releases a virtual key with the modifiers held around it.
void Key(UINT vk, Modifiers modifiers = 0);
// Types the text into the focus window: letters, digits, space, tab, Enter and
// Backspace as keys (shift held for capitals), anything else (punctuation,
// composed or CJK characters) as characters from an input method.
void Type(const std::wstring& text);

}  // namespace qt

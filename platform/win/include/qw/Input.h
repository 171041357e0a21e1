// Input injection for the presenter and the test driver. Mouse input goes to
// the window under the point (or the capture window), keys and characters to
// the focus window; both are queued to the window thread as input messages.
#pragma once

#include "win/base.h"

namespace qw {

enum class MouseKind {
  Move,
  LeftDown,
  LeftUp,
  RightDown,
  RightUp,
  MiddleDown,
  MiddleUp,
  Wheel,
};

// `keys` is the MK_* state to report; the button of a down or up event is
// added or removed by the call itself. `wheelDelta` is the raw wheel amount:
// WHEEL_DELTA (120) for one notch away from the user.
void InjectMouse(MouseKind kind, int screenX, int screenY, UINT keys = 0, int wheelDelta = 0);
// The pointer left the program's windows (for another program's or the
// desktop): every window that tracks the mouse hears WM_MOUSELEAVE.
void InjectMouseLeave();
// A key going down or up. `character` is what TranslateMessage makes of the
// key-down (0: worked out from the key and the shift state).
void InjectKey(UINT vk, bool down, UINT scanCode = 0, bool isSystem = false, wchar_t character = 0);
// A character without a key (input methods): WM_CHAR to the focus window.
void InjectChar(wchar_t character);
// The display gave the keyboard to `topLevel`: it becomes the active and
// foreground window. Null: the display gave it to another program, and the
// foreground window is deactivated.
void InjectActivation(HWND topLevel);

// Told of every hot-key registration and removal, so a presenter can grab the
// combination on the real display. Null removes the observer.
using HotKeyObserver = void (*)(bool registered, UINT modifiers, UINT vk);
void SetHotKeyObserver(HotKeyObserver observer);
// The display reported a grabbed combination (MOD_* modifiers): WM_HOTKEY
// goes to the registration's window or thread. False when none is registered.
bool InjectHotKey(UINT modifiers, UINT vk);

// The cursor the window system shows now (SetCursor / ShowCursor), for the presenter.
struct CursorState {
  HCURSOR cursor;
  bool shown;
  POINT position;
};
CursorState CurrentCursor();
// Told whenever SetCursor or ShowCursor changes what CurrentCursor answers, on
// the calling thread with no lock held. Null removes the observer.
using CursorObserver = void (*)();
void SetCursorObserver(CursorObserver observer);

// The caret, for the presenter and the edit control.
struct CaretState {
  HWND hwnd;
  POINT position;  // client coordinates
  SIZE size;
  bool visible;
};
bool CurrentCaret(CaretState* state);

// Told whenever the clipboard contents change (after CloseClipboard), so a
// presenter can take the system selection. Null removes the observer.
using ClipboardObserver = void (*)();
void SetClipboardObserver(ClipboardObserver observer);

}  // namespace qw

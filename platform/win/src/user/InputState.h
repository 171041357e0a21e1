// The input state shared by all threads: cursor, buttons and keys as
// injected, the last click, the foreground window and the hot keys. Call
// every member with WaitMutex() held.
#pragma once

#include <cstdint>
#include <vector>

#include "ThreadQueue.h"
#include "win/window.h"

namespace qw::user {

struct HotKey {
  HWND hwnd;
  DWORD threadId;
  int id;
  UINT modifiers;
  UINT vk;
};

struct LastClick {
  HWND hwnd = nullptr;
  UINT downMessage = 0;
  uint64_t time = 0;
  POINT pt{};
  bool armed = false;  // a second click within the limits makes a double click
};

struct InputState {
  POINT cursor{};
  bool clipped = false;
  RECT clip{};
  BYTE asyncKeys[256] = {};  // 0x80 down, 0x01 toggled
  LastClick lastClick;
  HWND foreground = nullptr;
  // A button pressed on the non-client area keeps the mouse on that window
  // until it is released, so DefWindowProc's move and size loop sees it all.
  HWND nonClientPress = nullptr;
  LRESULT nonClientPressHit = 0;
  HCURSOR cursorHandle = nullptr;
  int showCount = 0;
  std::vector<HotKey> hotKeys;

  static InputState& Instance();
};

// Queues a mouse or key message for the window's thread; false for a dead window.
bool EnqueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt, wchar_t character);
// Queues a key or character for the thread of `target`, to the window that
// has the thread's focus when it is taken (`target` when none has).
bool EnqueueKeyboard(HWND target, UINT message, WPARAM wParam, LPARAM lParam, POINT pt, wchar_t character);
// The message as the thread gets it: a key addressed to the focus it has now.
MSG DeliveredInput(const ThreadQueue& queue, const InputMessage& input);
// With the lock held: the input message the thread has just taken updates its key state.
void NoteInputTaken(ThreadQueue& queue, const InputMessage& input);
// The window the keyboard goes to: the focus of the foreground thread, else
// the foreground window; none while no shown window is in the foreground.
HWND KeyboardTarget();
// The QS_* bit of an input message.
UINT InputBitOf(UINT message);

}  // namespace qw::user

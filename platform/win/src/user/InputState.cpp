#include "InputState.h"

#include <mutex>

#include "MessageCore.h"
#include "WindowTable.h"
#include "WindowTree.h"
#include "qw/WaitCore.h"

namespace qw::user {
namespace {

void SetKey(ThreadQueue& queue, UINT vk, bool down) {
  BYTE& state = queue.keyState[vk & 0xFF];
  if (down && !(state & 0x80)) state ^= 0x01;
  state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
}

bool ButtonOf(UINT message, UINT* vk, bool* down) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: *vk = VK_LBUTTON; *down = true; return true;
    case WM_LBUTTONUP: *vk = VK_LBUTTON; *down = false; return true;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: *vk = VK_RBUTTON; *down = true; return true;
    case WM_RBUTTONUP: *vk = VK_RBUTTON; *down = false; return true;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: *vk = VK_MBUTTON; *down = true; return true;
    case WM_MBUTTONUP: *vk = VK_MBUTTON; *down = false; return true;
    default: return false;
  }
}

}  // namespace

HWND KeyboardTarget() {
  std::lock_guard lock(WaitMutex());
  const Window* foreground = WindowTable::Instance().Find(InputState::Instance().foreground);
  if (!foreground || !IsVisibleInTree(*foreground)) return nullptr;
  return foreground->queue->focus ? foreground->queue->focus : foreground->handle;
}

InputState& InputState::Instance() {
  static InputState* state = new InputState;
  return *state;
}

UINT InputBitOf(UINT message) {
  if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return QS_KEY;
  if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) return QS_MOUSEMOVE;
  return QS_MOUSEBUTTON;
}

namespace {

bool Enqueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt, wchar_t character, bool toFocus) {
  std::unique_lock lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hwnd);
  if (!window || window->destroying || !window->queue->alive) return false;
  ThreadQueue& queue = *window->queue;
  queue.input.push_back(InputMessage{MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(MessageTimeNow()), pt},
                                     character, toFocus});
  queue.newBits |= InputBitOf(message);
  queue.WakeOwner();
  return true;
}

}  // namespace

bool EnqueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt, wchar_t character) {
  return Enqueue(hwnd, message, wParam, lParam, pt, character, false);
}

bool EnqueueKeyboard(HWND target, UINT message, WPARAM wParam, LPARAM lParam, POINT pt, wchar_t character) {
  return Enqueue(target, message, wParam, lParam, pt, character, true);
}

MSG DeliveredInput(const ThreadQueue& queue, const InputMessage& input) {
  MSG msg = input.msg;
  if (input.toFocus && (queue.focus || queue.active)) msg.hwnd = queue.focus ? queue.focus : queue.active;
  return msg;
}

void NoteInputTaken(ThreadQueue& queue, const InputMessage& input) {
  const UINT message = input.msg.message;
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP || message == WM_SYSKEYUP) {
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const UINT vk = static_cast<UINT>(input.msg.wParam);
    SetKey(queue, vk, down);
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) SetKey(queue, VK_SHIFT, down);
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) SetKey(queue, VK_CONTROL, down);
    if (vk == VK_LMENU || vk == VK_RMENU) SetKey(queue, VK_MENU, down);
    if (down) queue.lastKeyDown = input;
    return;
  }
  UINT vk = 0;
  bool down = false;
  if (ButtonOf(message, &vk, &down)) SetKey(queue, vk, down);
}

}  // namespace qw::user

// Routing of injected mouse and keyboard input to window queues.
#include <windows.h>

#include <cstdlib>
#include <mutex>

#include "HitTesting.h"
#include "qw/Clock.h"
#include "qw/Input.h"
#include "qw/WaitCore.h"
#include "user/InputState.h"
#include "user/MessageCore.h"
#include "user/Placement.h"
#include "user/WindowTable.h"
#include "user/WindowTree.h"

using namespace qw;
using namespace qw::user;
using qw::window::HitResult;

namespace {

struct ButtonMessages {
  UINT down;
  UINT up;
  UINT doubleClick;
  UINT ncDown;
  UINT ncUp;
  UINT ncDoubleClick;
  UINT vk;
  UINT mk;
};

constexpr ButtonMessages kLeft{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN,
                               WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, VK_LBUTTON, MK_LBUTTON};
constexpr ButtonMessages kRight{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN,
                                WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK, VK_RBUTTON, MK_RBUTTON};
constexpr ButtonMessages kMiddle{WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_NCMBUTTONDOWN,
                                 WM_NCMBUTTONUP, WM_NCMBUTTONDBLCLK, VK_MBUTTON, MK_MBUTTON};

const ButtonMessages* ButtonOf(MouseKind kind, bool* down) {
  *down = kind == MouseKind::LeftDown || kind == MouseKind::RightDown || kind == MouseKind::MiddleDown;
  switch (kind) {
    case MouseKind::LeftDown: case MouseKind::LeftUp: return &kLeft;
    case MouseKind::RightDown: case MouseKind::RightUp: return &kRight;
    case MouseKind::MiddleDown: case MouseKind::MiddleUp: return &kMiddle;
    default: return nullptr;
  }
}

void SetAsyncKey(InputState& state, UINT vk, bool down) {
  BYTE& key = state.asyncKeys[vk & 0xFF];
  if (down && !(key & 0x80)) key ^= 0x01;
  key = static_cast<BYTE>(down ? (key | 0x80) : (key & ~0x80));
}

bool IsDown(const InputState& state, UINT vk) { return (state.asyncKeys[vk] & 0x80) != 0; }

UINT ModifierKeys(const InputState& state) {
  UINT keys = 0;
  if (IsDown(state, VK_SHIFT)) keys |= MK_SHIFT;
  if (IsDown(state, VK_CONTROL)) keys |= MK_CONTROL;
  return keys;
}

POINT ClipToCursorRect(const InputState& state, POINT pt) {
  if (!state.clipped) return pt;
  pt.x = std::max(state.clip.left, std::min<LONG>(pt.x, state.clip.right - 1));
  pt.y = std::max(state.clip.top, std::min<LONG>(pt.y, state.clip.bottom - 1));
  return pt;
}

// A thread's capture, unless the window holding it is hidden.
HWND VisibleCapture(const Window* owner) {
  if (!owner || !owner->queue->capture) return nullptr;
  const Window* capture = WindowTable::Instance().Find(owner->queue->capture);
  return capture && IsVisibleInTree(*capture) ? capture->handle : nullptr;
}

// The top-level window under the point, asked of nobody.
HWND TopLevelAt(POINT pt) {
  for (HWND top = GetTopWindow(nullptr); top; top = GetWindow(top, GW_HWNDNEXT)) {
    if ((GetWindowLongW(top, GWL_STYLE) & WS_VISIBLE) && window::PointInWindow(top, pt)) return top;
  }
  return nullptr;
}

// The capture takes the mouse when its thread is the foreground one, and
// elsewhere only over that thread's own windows.
HWND CaptureWindow(POINT pt) {
  const HWND under = TopLevelAt(pt);
  std::lock_guard lock(WaitMutex());
  auto& table = WindowTable::Instance();
  if (const HWND capture = VisibleCapture(table.Find(InputState::Instance().foreground))) return capture;
  return VisibleCapture(table.Find(under));
}

bool ClassHasDoubleClicks(HWND hwnd) {
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hwnd);
  return window && (window->windowClass->info.style & CS_DBLCLKS);
}

bool IsDoubleClick(HWND hwnd, UINT downMessage, POINT pt) {
  const uint64_t now = ClockNowMs();
  std::lock_guard lock(WaitMutex());
  LastClick& last = InputState::Instance().lastClick;
  const bool within = last.armed && last.hwnd == hwnd && last.downMessage == downMessage &&
                      now - last.time <= GetDoubleClickTime() &&
                      std::abs(pt.x - last.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                      std::abs(pt.y - last.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  last = within ? LastClick{} : LastClick{hwnd, downMessage, now, pt, true};
  return within;
}

void PostLeave(HWND hwnd, bool nonClient) {
  EnqueueInput(hwnd, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0, POINT{}, 0);
}

// Ends the tracking of every thread whose tracked window the mouse has left,
// and restarts the hover time of the window it is still in.
void UpdateTracking(const HitResult& hit) {
  std::vector<std::pair<HWND, bool>> left;
  {
    std::lock_guard lock(WaitMutex());
    for (ThreadQueue* queue : WindowTable::Instance().Queues()) {
      MouseTracking& tracking = queue->tracking;
      if (!tracking.hwnd) continue;
      const bool nonClient = (tracking.flags & TME_NONCLIENT) != 0;
      const bool inside = tracking.hwnd == hit.hwnd && (hit.code == HTCLIENT) != nonClient;
      if (inside) {
        if (tracking.flags & TME_HOVER) tracking.hoverDue = ClockNowMs() + tracking.hoverTime;
        continue;
      }
      if (tracking.flags & TME_LEAVE) left.emplace_back(tracking.hwnd, nonClient);
      tracking = MouseTracking{};
    }
  }
  for (const auto& [hwnd, nonClient] : left) PostLeave(hwnd, nonClient);
}

// The click on an inactive top-level window activates it; false when the
// window asks for the click to be eaten.
bool MouseActivate(const HitResult& hit, UINT message) {
  const HWND root = GetAncestor(hit.hwnd, GA_ROOT);
  if (!root || root == GetForegroundWindow()) return true;
  if (GetWindowLongW(root, GWL_EXSTYLE) & WS_EX_NOACTIVATE) return true;
  const LRESULT answer = SendMessageW(hit.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                      MAKELPARAM(hit.code, message));
  if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) ActivateTopLevel(root, WA_CLICKACTIVE);
  return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT;
}

void PostMouse(const HitResult& hit, UINT clientMessage, UINT ncMessage, UINT keys, POINT pt, bool captured) {
  if (captured || hit.code == HTCLIENT) {
    POINT client = pt;
    ScreenToClient(hit.hwnd, &client);
    EnqueueInput(hit.hwnd, clientMessage, keys, MAKELPARAM(client.x, client.y), pt, 0);
  } else {
    EnqueueInput(hit.hwnd, ncMessage, static_cast<WPARAM>(hit.code), MAKELPARAM(pt.x, pt.y), pt, 0);
  }
}

POINT UpdateMouseState(const ButtonMessages* button, bool down, int x, int y, UINT* keys) {
  std::lock_guard lock(WaitMutex());
  InputState& state = InputState::Instance();
  state.cursor = ClipToCursorRect(state, POINT{x, y});
  if (button) SetAsyncKey(state, button->vk, down);
  *keys |= ModifierKeys(state);
  if (IsDown(state, VK_LBUTTON)) *keys |= MK_LBUTTON;
  if (IsDown(state, VK_RBUTTON)) *keys |= MK_RBUTTON;
  if (IsDown(state, VK_MBUTTON)) *keys |= MK_MBUTTON;
  if (button && !down) *keys &= ~button->mk;
  return state.cursor;
}

// The window of a non-client press still held, with its hit code.
HitResult HeldNonClientPress() {
  std::lock_guard lock(WaitMutex());
  const InputState& state = InputState::Instance();
  if (!WindowTable::Instance().Find(state.nonClientPress)) return HitResult{};
  return HitResult{state.nonClientPress, state.nonClientPressHit};
}

void RememberPress(const HitResult& hit) {
  std::lock_guard lock(WaitMutex());
  InputState& state = InputState::Instance();
  state.nonClientPress = hit.code == HTCLIENT ? nullptr : hit.hwnd;
  state.nonClientPressHit = hit.code;
}

HitResult Route(POINT pt, bool* captured) {
  const HWND capture = CaptureWindow(pt);
  *captured = capture != nullptr;
  if (capture) return HitResult{capture, HTCLIENT};
  const HitResult held = HeldNonClientPress();
  return held.hwnd ? held : window::HitTestScreen(pt);
}

// The wheel turns what is under the pointer, focused or not, as Windows 10
// does; the capture keeps it while it holds the mouse.
void InjectWheel(POINT pt, UINT keys, int wheelDelta) {
  bool captured = false;
  HWND target = Route(pt, &captured).hwnd;
  if (!target || !IsWindowEnabled(target)) target = KeyboardTarget();
  if (!target) return;
  EnqueueInput(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<SHORT>(wheelDelta)), MAKELPARAM(pt.x, pt.y),
               pt, 0);
}

}  // namespace

namespace qw {

void InjectActivation(HWND topLevel) {
  if (!topLevel) {
    DeactivateForeground();
    return;
  }
  if (IsWindow(topLevel)) ActivateTopLevel(topLevel, WA_ACTIVE);
}

void InjectMouseLeave() { UpdateTracking(HitResult{}); }

void InjectMouse(MouseKind kind, int screenX, int screenY, UINT keys, int wheelDelta) {
  bool down = false;
  const ButtonMessages* button = ButtonOf(kind, &down);
  const POINT pt = UpdateMouseState(button, down, screenX, screenY, &keys);
  if (kind == MouseKind::Wheel) {
    InjectWheel(pt, keys, wheelDelta);
    return;
  }
  bool captured = false;
  const HitResult hit = Route(pt, &captured);
  const HWND capture = captured ? hit.hwnd : nullptr;
  UpdateTracking(hit);
  if (!hit.hwnd || !IsWindowEnabled(hit.hwnd)) return;
  if (!button) {
    if (!capture) SendMessageW(hit.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hit.hwnd),
                               MAKELPARAM(hit.code, WM_MOUSEMOVE));
    PostMouse(hit, WM_MOUSEMOVE, WM_NCMOUSEMOVE, keys, pt, capture != nullptr);
    return;
  }
  if (!down) {
    PostMouse(hit, button->up, button->ncUp, keys, pt, capture != nullptr);
    RememberPress(HitResult{});
    return;
  }
  const bool client = capture || hit.code == HTCLIENT;
  RememberPress(capture ? HitResult{} : hit);
  if (!capture && !MouseActivate(hit, client ? button->down : button->ncDown)) return;
  if (!capture) SendMessageW(hit.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hit.hwnd),
                             MAKELPARAM(hit.code, client ? button->down : button->ncDown));
  const bool doubleClick = IsDoubleClick(hit.hwnd, button->down, pt) && (!client || ClassHasDoubleClicks(hit.hwnd));
  PostMouse(hit, doubleClick ? button->doubleClick : button->down, doubleClick ? button->ncDoubleClick : button->ncDown,
            keys, pt, capture != nullptr);
}

}  // namespace qw

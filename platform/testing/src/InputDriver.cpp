#include "qt/InputDriver.h"

#include <windows.h>

#include <cwctype>

#include "qt/Pump.h"
#include "qw/Input.h"

namespace qt {
namespace {

POINT ToScreen(HWND hwnd, int x, int y) {
  POINT pt{x, y};
  ClientToScreen(hwnd, &pt);
  return pt;
}

void Mouse(qw::MouseKind kind, POINT screen, int wheelDelta = 0) {
  qw::InjectMouse(kind, screen.x, screen.y, 0, wheelDelta);
  PumpUntilIdle();
}

void PressKey(UINT vk, bool down, wchar_t character = 0) {
  qw::InjectKey(vk, down, 0, false, character);
  PumpUntilIdle();
}

struct ModifierKey {
  Modifiers flag;
  UINT vk;
};
constexpr ModifierKey kModifierKeys[] = {{MOD_CONTROL, VK_CONTROL}, {MOD_SHIFT, VK_SHIFT}, {MOD_ALT, VK_MENU}};

void HoldModifiers(Modifiers modifiers, bool down) {
  if (down) {
    for (const ModifierKey& key : kModifierKeys) {
      if (modifiers & key.flag) PressKey(key.vk, true);
    }
    return;
  }
  for (auto it = std::rbegin(kModifierKeys); it != std::rend(kModifierKeys); ++it) {
    if (modifiers & it->flag) PressKey(it->vk, false);
  }
}

void ClickWith(qw::MouseKind downKind, qw::MouseKind upKind, HWND hwnd, int x, int y, Modifiers modifiers,
               int clicks) {
  const POINT screen = ToScreen(hwnd, x, y);
  HoldModifiers(modifiers, true);
  Mouse(qw::MouseKind::Move, screen);
  for (int i = 0; i < clicks; ++i) {
    Mouse(downKind, screen);
    Mouse(upKind, screen);
  }
  HoldModifiers(modifiers, false);
}

// True when a press at the point lands outside every client area: the window
// then runs its own move or size loop, which reads the rest of the drag from
// the queue, so the whole drag is queued before the queue is pumped.
bool PressStartsNonClientLoop(POINT screen) {
  const HWND target = WindowFromPoint(screen);
  if (!target) return false;
  const LRESULT hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  return hit != HTCLIENT && hit != HTNOWHERE && hit != HTERROR && hit != HTTRANSPARENT;
}

// The key that types a character, when there is one on a plain keyboard.
bool KeyForCharacter(wchar_t ch, UINT* vk, bool* shift) {
  *shift = false;
  if (ch >= L'a' && ch <= L'z') {
    *vk = static_cast<UINT>(std::towupper(ch));
    return true;
  }
  if (ch >= L'A' && ch <= L'Z') {
    *vk = ch;
    *shift = true;
    return true;
  }
  if (ch >= L'0' && ch <= L'9') {
    *vk = ch;
    return true;
  }
  switch (ch) {
    case L' ': *vk = VK_SPACE; return true;
    case L'\t': *vk = VK_TAB; return true;
    case L'\r': case L'\n': *vk = VK_RETURN; return true;
    case L'\b': *vk = VK_BACK; return true;
    default: return false;
  }
}

wchar_t TypedCharacter(wchar_t ch) {
  if (ch == L'\n') return L'\r';
  return ch;
}

}  // namespace

void MoveTo(HWND hwnd, int x, int y) { Mouse(qw::MouseKind::Move, ToScreen(hwnd, x, y)); }

void Click(HWND hwnd, int x, int y, Modifiers modifiers) {
  ClickWith(qw::MouseKind::LeftDown, qw::MouseKind::LeftUp, hwnd, x, y, modifiers, 1);
}

void DoubleClick(HWND hwnd, int x, int y, Modifiers modifiers) {
  ClickWith(qw::MouseKind::LeftDown, qw::MouseKind::LeftUp, hwnd, x, y, modifiers, 2);
}

void RightClick(HWND hwnd, int x, int y, Modifiers modifiers) {
  ClickWith(qw::MouseKind::RightDown, qw::MouseKind::RightUp, hwnd, x, y, modifiers, 1);
}

void Drag(HWND hwnd, POINT from, POINT to, int steps) {
  const POINT start = ToScreen(hwnd, from.x, from.y);
  const POINT end = ToScreen(hwnd, to.x, to.y);
  const bool queueAll = PressStartsNonClientLoop(start);
  auto send = [queueAll](qw::MouseKind kind, POINT pt) {
    qw::InjectMouse(kind, pt.x, pt.y);
    if (!queueAll) PumpUntilIdle();
  };
  send(qw::MouseKind::Move, start);
  send(qw::MouseKind::LeftDown, start);
  const int parts = steps < 0 ? 1 : steps + 1;
  for (int i = 1; i < parts; ++i) {
    send(qw::MouseKind::Move, POINT{start.x + (end.x - start.x) * i / parts, start.y + (end.y - start.y) * i / parts});
  }
  send(qw::MouseKind::Move, end);
  send(qw::MouseKind::LeftUp, end);
  PumpUntilIdle();
}

void Wheel(HWND hwnd, int x, int y, int notches) {
  const POINT screen = ToScreen(hwnd, x, y);
  Mouse(qw::MouseKind::Move, screen);
  Mouse(qw::MouseKind::Wheel, screen, notches * WHEEL_DELTA);
}

void Key(UINT vk, Modifiers modifiers) {
  HoldModifiers(modifiers, true);
  PressKey(vk, true);
  PressKey(vk, false);
  HoldModifiers(modifiers, false);
}

void Type(const std::wstring& text) {
  for (const wchar_t ch : text) {
    UINT vk = 0;
    bool shift = false;
    if (!KeyForCharacter(ch, &vk, &shift)) {
      qw::InjectChar(ch);
      PumpUntilIdle();
      continue;
    }
    if (shift) PressKey(VK_SHIFT, true);
    PressKey(vk, true, TypedCharacter(ch));
    PressKey(vk, false);
    if (shift) PressKey(VK_SHIFT, false);
  }
}

}  // namespace qt

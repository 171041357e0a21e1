// Keys: injection, key state, TranslateMessage and hot keys.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <mutex>

#include "qw/Input.h"
#include "qw/Platform.h"
#include "qw/WaitCore.h"
#include "user/CurrentQueue.h"
#include "user/InputState.h"
#include "user/WindowTable.h"

using namespace qw;
using namespace qw::user;

namespace {

std::atomic<HotKeyObserver> g_hotKeyObserver{nullptr};

bool IsDown(const BYTE* keys, UINT vk) { return (keys[vk & 0xFF] & 0x80) != 0; }

void SetKey(BYTE* keys, UINT vk, bool down) {
  BYTE& key = keys[vk & 0xFF];
  if (down && !(key & 0x80)) key ^= 0x01;
  key = static_cast<BYTE>(down ? (key | 0x80) : (key & ~0x80));
}

bool IsModifier(UINT vk) {
  return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LWIN || vk == VK_RWIN ||
         (vk >= VK_LSHIFT && vk <= VK_RMENU);
}

UINT HotKeyModifiers(const BYTE* keys) {
  UINT modifiers = 0;
  if (IsDown(keys, VK_MENU)) modifiers |= MOD_ALT;
  if (IsDown(keys, VK_CONTROL)) modifiers |= MOD_CONTROL;
  if (IsDown(keys, VK_SHIFT)) modifiers |= MOD_SHIFT;
  if (IsDown(keys, VK_LWIN) || IsDown(keys, VK_RWIN)) modifiers |= MOD_WIN;
  return modifiers;
}

wchar_t ShiftedDigit(UINT vk) {
  static const wchar_t kShifted[] = L")!@#$%^&*(";
  return kShifted[vk - '0'];
}

wchar_t OemCharacter(UINT vk, bool shift) {
  switch (vk) {
    case VK_OEM_1: return shift ? L':' : L';';
    case VK_OEM_PLUS: return shift ? L'+' : L'=';
    case VK_OEM_COMMA: return shift ? L'<' : L',';
    case VK_OEM_MINUS: return shift ? L'_' : L'-';
    case VK_OEM_PERIOD: return shift ? L'>' : L'.';
    case VK_OEM_2: return shift ? L'?' : L'/';
    case VK_OEM_3: return shift ? L'~' : L'`';
    default: return 0;
  }
}

// The character a US keyboard makes of the key with the given key state.
wchar_t CharacterOf(UINT vk, const BYTE* keys) {
  const bool shift = IsDown(keys, VK_SHIFT);
  const bool control = IsDown(keys, VK_CONTROL);
  if (vk >= 'A' && vk <= 'Z') {
    if (control) return static_cast<wchar_t>(vk - 'A' + 1);
    const bool upper = shift != ((keys[VK_CAPITAL] & 0x01) != 0);
    return static_cast<wchar_t>(upper ? vk : std::towlower(vk));
  }
  if (control) return 0;
  if (vk >= '0' && vk <= '9') return shift ? ShiftedDigit(vk) : static_cast<wchar_t>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<wchar_t>(L'0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return L' ';
    case VK_RETURN: return L'\r';
    case VK_BACK: return L'\b';
    case VK_TAB: return L'\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return L'*';
    case VK_ADD: return L'+';
    case VK_SUBTRACT: return L'-';
    case VK_DECIMAL: return L'.';
    case VK_DIVIDE: return L'/';
    default: return OemCharacter(vk, shift);
  }
}

LPARAM KeyLParam(UINT scanCode, bool down, bool wasDown, bool alt) {
  DWORD bits = 1 | ((scanCode & 0xFF) << 16);
  if (alt) bits |= 1u << 29;
  if (wasDown) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  return static_cast<LPARAM>(bits);
}

bool PostHotKey(UINT modifiers, UINT vk) {
  HotKey found{};
  {
    std::lock_guard lock(WaitMutex());
    const auto& hotKeys = InputState::Instance().hotKeys;
    auto it = std::find_if(hotKeys.begin(), hotKeys.end(),
                           [&](const HotKey& key) { return key.modifiers == modifiers && key.vk == vk; });
    if (it == hotKeys.end()) return false;
    found = *it;
  }
  const LPARAM lParam = MAKELPARAM(modifiers, vk);
  if (found.hwnd) return PostMessageW(found.hwnd, WM_HOTKEY, static_cast<WPARAM>(found.id), lParam);
  return PostThreadMessageW(found.threadId, WM_HOTKEY, static_cast<WPARAM>(found.id), lParam);
}

void NotifyHotKey(bool registered, UINT modifiers, UINT vk) {
  if (const HotKeyObserver observer = g_hotKeyObserver.load()) observer(registered, modifiers, vk);
}

}  // namespace

namespace qw {

void InjectKey(UINT vk, bool down, UINT scanCode, bool isSystem, wchar_t character) {
  bool wasDown = false;
  bool alt = false;
  bool control = false;
  UINT modifiers = 0;
  {
    std::lock_guard lock(WaitMutex());
    BYTE* keys = InputState::Instance().asyncKeys;
    wasDown = IsDown(keys, vk);
    SetKey(keys, vk, down);
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) SetKey(keys, VK_SHIFT, down);
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) SetKey(keys, VK_CONTROL, down);
    if (vk == VK_LMENU || vk == VK_RMENU) SetKey(keys, VK_MENU, down);
    alt = IsDown(keys, VK_MENU);
    control = IsDown(keys, VK_CONTROL);
    modifiers = HotKeyModifiers(keys);
  }
  if (down && !IsModifier(vk) && PostHotKey(modifiers, vk)) return;
  const HWND target = KeyboardTarget();
  if (!target) return;
  const bool system = isSystem || (alt && !control) || vk == VK_F10;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  POINT cursor{};
  GetCursorPos(&cursor);
  EnqueueKeyboard(target, message, vk, KeyLParam(scanCode, down, wasDown, alt), cursor, character);
}

void InjectChar(wchar_t character) {
  POINT cursor{};
  GetCursorPos(&cursor);
  if (const HWND target = KeyboardTarget()) EnqueueKeyboard(target, WM_CHAR, static_cast<WPARAM>(character), 1, cursor, 0);
}

void SetHotKeyObserver(HotKeyObserver observer) { g_hotKeyObserver.store(observer); }

bool InjectHotKey(UINT modifiers, UINT vk) { return PostHotKey(modifiers & (MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN), vk); }

}  // namespace qw

WIN_EXTERN_C_BEGIN

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  wchar_t character = 0;
  {
    std::lock_guard lock(WaitMutex());
    ThreadQueue& queue = CurrentQueue();
    const MSG& last = queue.lastKeyDown.msg;
    const bool same = last.hwnd == lpMsg->hwnd && last.message == lpMsg->message && last.wParam == lpMsg->wParam &&
                      last.lParam == lpMsg->lParam && last.time == lpMsg->time;
    character = same ? queue.lastKeyDown.character : 0;
    if (!character) character = CharacterOf(static_cast<UINT>(lpMsg->wParam), queue.keyState);
  }
  if (!character) return TRUE;
  const UINT message = lpMsg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  PostMessageW(lpMsg->hwnd, message, static_cast<WPARAM>(character), lpMsg->lParam);
  return TRUE;
}

SHORT WINAPI GetKeyState(int nVirtKey) {
  std::lock_guard lock(WaitMutex());
  const BYTE key = CurrentQueue().keyState[nVirtKey & 0xFF];
  return static_cast<SHORT>(((key & 0x80) ? 0xFF80 : 0) | (key & 0x01));
}

SHORT WINAPI GetAsyncKeyState(int vKey) {
  std::lock_guard lock(WaitMutex());
  return (InputState::Instance().asyncKeys[vKey & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL WINAPI GetKeyboardState(PBYTE lpKeyState) {
  if (!lpKeyState) return FALSE;
  std::lock_guard lock(WaitMutex());
  std::copy(std::begin(CurrentQueue().keyState), std::end(CurrentQueue().keyState), lpKeyState);
  return TRUE;
}

UINT WINAPI MapVirtualKeyW(UINT uCode, UINT uMapType) {
  if (uMapType != MAPVK_VK_TO_CHAR) return 0;
  const BYTE noKeys[256] = {};
  const wchar_t character = CharacterOf(uCode, noKeys);
  return character >= L'a' && character <= L'z' ? static_cast<UINT>(std::towupper(character)) : character;
}

BOOL WINAPI RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk) {
  const UINT modifiers = fsModifiers & (MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN);
  {
    std::lock_guard lock(WaitMutex());
    if (hWnd && !WindowTable::Instance().Find(hWnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    auto& hotKeys = InputState::Instance().hotKeys;
    const bool taken = std::any_of(hotKeys.begin(), hotKeys.end(), [&](const HotKey& key) {
      return key.modifiers == modifiers && key.vk == vk;
    });
    if (taken) {
      SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
      return FALSE;
    }
    std::erase_if(hotKeys, [&](const HotKey& key) { return key.hwnd == hWnd && key.id == id; });
    hotKeys.push_back(HotKey{hWnd, CurrentThreadId(), id, modifiers, vk});
  }
  NotifyHotKey(true, modifiers, vk);
  return TRUE;
}

BOOL WINAPI UnregisterHotKey(HWND hWnd, int id) {
  HotKey removed{};
  {
    std::lock_guard lock(WaitMutex());
    auto& hotKeys = InputState::Instance().hotKeys;
    auto it = std::find_if(hotKeys.begin(), hotKeys.end(),
                           [&](const HotKey& key) { return key.hwnd == hWnd && key.id == id; });
    if (it == hotKeys.end()) {
      SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
      return FALSE;
    }
    removed = *it;
    hotKeys.erase(it);
  }
  NotifyHotKey(false, removed.modifiers, removed.vk);
  return TRUE;
}

WIN_EXTERN_C_END

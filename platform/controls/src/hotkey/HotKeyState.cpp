/*
 * Turns key presses into a stored virtual key plus HOTKEYF_* modifiers and draws that pair as text
 * such as "Ctrl + A". Messages enter through Handle; a key press passes the rules set by
 * HKM_SETRULES and reaches SetHotKey, which stores the pair, repaints and moves the caret, after
 * which EN_CHANGE goes out. Modifiers held before a key arrives live apart in pendingModifiers_,
 * so the display can follow them without HKM_GETHOTKEY returning them. Painting, caret placement
 * and WM_GETTEXT share ShownText and so agree on what is shown.
 */
#include "hotkey/HotKeyState.h"

#include "qc/ControlFont.h"

#include <algorithm>

#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {

namespace {

const ControlClass kHotKeyStateRegistration{HOTKEY_CLASSW, StatefulProc<HotKeyState>, CS_PARENTDC, IDC_IBEAM};

constexpr int kTextLeft = 2;

struct KeyName {
  BYTE key;
  const wchar_t* name;
};

// Keys whose name can't be computed from their code; KeyText searches this list after its ranges
// for letters, digits, numpad digits and function keys.
constexpr KeyName kKeyNames[] = {
    {VK_BACK, L"Backspace"},  {VK_TAB, L"Tab"},       {VK_RETURN, L"Enter"},       {VK_PAUSE, L"Pause"},
    {VK_ESCAPE, L"Esc"},      {VK_SPACE, L"Space"},   {VK_PRIOR, L"Page Up"},      {VK_NEXT, L"Page Down"},
    {VK_END, L"End"},         {VK_HOME, L"Home"},     {VK_LEFT, L"Left"},          {VK_UP, L"Up"},
    {VK_RIGHT, L"Right"},     {VK_DOWN, L"Down"},     {VK_SNAPSHOT, L"Prnt Scrn"}, {VK_INSERT, L"Insert"},
    {VK_DELETE, L"Delete"},   {VK_MULTIPLY, L"Num *"}, {0x6B, L"Num +"},           {0x6D, L"Num -"},
    {0x6E, L"Num Del"},       {0x6F, L"Num /"},       {0x90, L"Num Lock"},         {0x91, L"Scroll Lock"},
    {0xBA, L";"},             {0xBB, L"="},           {0xBC, L","},                {0xBD, L"-"},
    {0xBE, L"."},             {0xBF, L"/"},           {0xC0, L"`"},                {0xDB, L"["},
    {0xDC, L"\\"},            {0xDD, L"]"},           {0xDE, L"'"},
};

// Letters and digits have virtual-key codes equal to their upper-case ASCII characters, so the
// code itself is the text. Numpad digits and F1 to F24 are counted from the first code of their
// range: VK_F1 + 11 gives "F12". A code found nowhere still gets a name, as in "Key 7".
std::wstring KeyText(BYTE key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::wstring(1, static_cast<wchar_t>(key));
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return L"Num " + std::to_wstring(key - VK_NUMPAD0);
  if (key >= VK_F1 && key < VK_F1 + 24) return L"F" + std::to_wstring(key - VK_F1 + 1);
  for (const KeyName& entry : kKeyNames) {
    if (entry.key == key) return entry.name;
  }
  return L"Key " + std::to_wstring(key);
}

bool IsModifierKey(UINT key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LSHIFT || key == VK_RSHIFT ||
         key == VK_LCONTROL || key == VK_RCONTROL || key == VK_LMENU || key == VK_RMENU;
}

// The HKCOMB_* bit of a modifier set (without HOTKEYF_EXT).
WORD CombinationOf(BYTE modifiers) {
  // The mask drops HOTKEYF_EXT, so an extended key is judged like a plain one. With three bits
  // left, default can only mean Shift, Control and Alt together.
  switch (modifiers & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT)) {
    case 0: return HKCOMB_NONE;
    case HOTKEYF_SHIFT: return HKCOMB_S;
    case HOTKEYF_CONTROL: return HKCOMB_C;
    case HOTKEYF_ALT: return HKCOMB_A;
    case HOTKEYF_SHIFT | HOTKEYF_CONTROL: return HKCOMB_SC;
    case HOTKEYF_SHIFT | HOTKEYF_ALT: return HKCOMB_SA;
    case HOTKEYF_CONTROL | HOTKEYF_ALT: return HKCOMB_CA;
    default: return HKCOMB_SCA;
  }
}

}  // namespace

HotKeyState::HotKeyState(HWND hwnd, const CREATESTRUCTW*) : hwnd_(hwnd) {}

// With key 0 the text ends in a plus sign, as in "Ctrl + Shift + ", which is what shows while the
// user still holds modifiers.
std::wstring HotKeyState::Describe(BYTE modifiers, BYTE key) {
  std::wstring text;
  if (modifiers & HOTKEYF_CONTROL) text += L"Ctrl + ";
  if (modifiers & HOTKEYF_SHIFT) text += L"Shift + ";
  if (modifiers & HOTKEYF_ALT) text += L"Alt + ";
  if (key) text += KeyText(key);
  return text.empty() ? L"None" : text;
}

// GetKeyState reports the keyboard as of the message being handled, with the high bit set for a
// key that is down, so a modifier released just afterwards still counts.
BYTE HotKeyState::HeldModifiers() {
  BYTE modifiers = 0;
  if (GetKeyState(VK_SHIFT) & 0x8000) modifiers |= HOTKEYF_SHIFT;
  if (GetKeyState(VK_CONTROL) & 0x8000) modifiers |= HOTKEYF_CONTROL;
  if (GetKeyState(VK_MENU) & 0x8000) modifiers |= HOTKEYF_ALT;
  return modifiers;
}

// A combination the rules refuse takes the default modifiers instead.
BYTE HotKeyState::ApplyRules(BYTE modifiers) const {
  // With HKCOMB_NONE refused and HOTKEYF_CONTROL | HOTKEYF_ALT as the default, a plain A becomes
  // Ctrl + Alt + A, while Shift + A passes unchanged.
  if (!(invalidCombinations_ & CombinationOf(modifiers))) return modifiers;
  return static_cast<BYTE>(defaultModifiers_ | (modifiers & HOTKEYF_EXT));
}

void HotKeyState::OnKeyDown(UINT key, LPARAM keyData) {
  const BYTE held = HeldModifiers();
  // A modifier press starts a new combination, so the stored one is dropped and HKM_GETHOTKEY
  // returns 0 until another key follows.
  if (IsModifierKey(key)) {
    pendingModifiers_ = held;
    key_ = 0;
    modifiers_ = 0;
    InvalidateRect(hwnd_, nullptr, TRUE);
    PlaceCaret();
    return;
  }
  // Backspace and Delete pressed alone clear the control, so they can be typed as hot keys only
  // with a modifier held.
  if ((key == VK_BACK || key == VK_DELETE) && held == 0) {
    SetHotKey(0, 0);
    NotifyCommand(hwnd_, EN_CHANGE);
    return;
  }
  BYTE modifiers = ApplyRules(held);
  // Bit 24 of a key message marks an extended key, such as the separate arrow keys as opposed to
  // those on the numpad. It is added after the rules because HeldModifiers never reports it.
  if (keyData & (1 << 24)) modifiers |= HOTKEYF_EXT;
  SetHotKey(static_cast<BYTE>(key), modifiers);
  NotifyCommand(hwnd_, EN_CHANGE);
}

void HotKeyState::OnKeyUp() {
  // Once a key is stored, releasing the keys must leave the combination on display; before that,
  // the text shrinks as modifiers are let go.
  if (key_) return;
  pendingModifiers_ = HeldModifiers();
  InvalidateRect(hwnd_, nullptr, TRUE);
  PlaceCaret();
}

// Sends no notification: OnKeyDown adds EN_CHANGE itself, while a program's HKM_SETHOTKEY stays
// silent. Key 0 also drops the modifiers, so they are never stored without a key.
void HotKeyState::SetHotKey(BYTE key, BYTE modifiers) {
  key_ = key;
  modifiers_ = key ? modifiers : 0;
  pendingModifiers_ = 0;
  InvalidateRect(hwnd_, nullptr, TRUE);
  PlaceCaret();
}

std::wstring HotKeyState::ShownText() const {
  if (!key_ && pendingModifiers_) return Describe(pendingModifiers_, 0);
  return Describe(modifiers_, key_);
}

void HotKeyState::PlaceCaret() {
  // The caret is shared by the windows of a thread and belongs to this one only while it has the
  // focus.
  if (!focused_) return;
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, FontOrDefault(font_));
  const std::wstring text = ShownText();
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  SetCaretPos(kTextLeft + size.cx, 1);
}

void HotKeyState::OnPaint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd_, &paint);
  const bool enabled = IsWindowEnabled(hwnd_);
  RECT client{};
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, ControlColorBrush(hwnd_, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC));
  HGDIOBJ old = SelectObject(dc, FontOrDefault(font_));
  SetBkMode(dc, TRANSPARENT);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const std::wstring text = ShownText();
  TextOutW(dc, kTextLeft, 1, text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc, old);
  EndPaint(hwnd_, &paint);
}

LRESULT HotKeyState::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case HKM_SETHOTKEY: SetHotKey(LOBYTE(LOWORD(wParam)), HIBYTE(LOWORD(wParam))); return 0;
    case HKM_GETHOTKEY: return MAKEWORD(key_, modifiers_);
    case HKM_SETRULES:
      invalidCombinations_ = static_cast<WORD>(wParam);
      defaultModifiers_ = static_cast<BYTE>(LOWORD(lParam));
      return 0;
    case WM_KEYDOWN:
    // The system variants arrive while Alt is held. Returning 0 instead of calling DefWindowProcW
    // lets a combination such as Alt + F4 be recorded rather than close the window.
    case WM_SYSKEYDOWN: OnKeyDown(static_cast<UINT>(wParam), lParam); return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: OnKeyUp(); return 0;
    case WM_CHAR:
    case WM_SYSCHAR: return 0;
    // A dialog would otherwise use the arrow keys to move between controls. Tab is not asked for,
    // so it keeps moving the focus there.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_SETFOCUS: {
      // Must be set before PlaceCaret, which does nothing without the focus.
      focused_ = true;
      TEXTMETRICW metrics{};
      HDC dc = GetDC(hwnd_);
      HGDIOBJ old = SelectObject(dc, FontOrDefault(font_));
      GetTextMetricsW(dc, &metrics);
      SelectObject(dc, old);
      ReleaseDC(hwnd_, dc);
      CreateCaret(hwnd_, nullptr, 1, metrics.tmHeight);
      PlaceCaret();
      ShowCaret(hwnd_);
      return 0;
    }
    case WM_KILLFOCUS:
      focused_ = false;
      // The key-up of a held modifier will go to another window, so the half-typed text is dropped
      // now.
      pendingModifiers_ = 0;
      DestroyCaret();
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: SetFocus(hwnd_); return 0;
    case WM_ENABLE: InvalidateRect(hwnd_, nullptr, TRUE); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    // The window text is what the control shows, so callers can read the combination's name.
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      if (!buffer || wParam == 0) return 0;
      const std::wstring text = ShownText();
      // wParam counts the terminator: a buffer of 5 receives "Ctrl" from "Ctrl + A" and returns 4.
      const size_t count = std::min(text.size(), static_cast<size_t>(wParam) - 1);
      std::copy_n(text.c_str(), count, buffer);
      buffer[count] = L'\0';
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(ShownText().size());
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace qc

/*
 * Supplies one window procedure that stands in for control classes not registered yet, giving
 * dialogs enough button, edit and static behaviour to work. The behaviour is chosen from the
 * window's class name at each message. State lives in the window itself: the check mark in
 * GWLP_USERDATA, the font in a window property, and the text as the window text. Clicks, whether
 * from the mouse or BM_CLICK, end in a WM_COMMAND to the parent.
 */
#include "PlaceholderControl.h"

#include <cwctype>
#include <string>

#include "win/dialogs.h"

namespace qw::dialogs {
namespace {

enum class Kind { Button, Edit, Static, Other };

Kind KindOf(HWND hwnd) {
  wchar_t name[64]{};
  GetClassNameW(hwnd, name, 64);
  std::wstring upper(name);
  // Window class names are case-insensitive, so "Button" and "BUTTON" must compare equal.
  for (auto& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  if (upper == L"BUTTON") return Kind::Button;
  if (upper == L"EDIT") return Kind::Edit;
  if (upper == L"STATIC") return Kind::Static;
  return Kind::Other;
}

DWORD ButtonType(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }

LRESULT ButtonDlgCode(HWND hwnd) {
  const DWORD type = ButtonType(hwnd);
  // The dialog manager uses these codes to find the default push button and to tell which buttons
  // can take over that role.
  if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  return DLGC_BUTTON;
}

LRESULT DlgCode(HWND hwnd) {
  switch (KindOf(hwnd)) {
    case Kind::Button: return ButtonDlgCode(hwnd);
    case Kind::Edit: return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case Kind::Static: return DLGC_STATIC;
    case Kind::Other: return 0;
  }
  return 0;
}

void UncheckGroupSiblings(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  // The group walk wraps round, so it ends on coming back to the start, or on null.
  for (HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE); other && other != hwnd;
       other = GetNextDlgGroupItem(parent, other, FALSE)) {
    // Asking for the dialog code instead of the class name lets radio buttons of other window
    // classes take part too.
    if (SendMessageW(other, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void Click(HWND hwnd) {
  const DWORD type = ButtonType(hwnd);
  // Only the auto styles change their own mark, and they do so before the parent is told, so its
  // handler already reads the new state. Other check boxes and radio buttons wait for the parent
  // to send BM_SETCHECK.
  if (type == BS_AUTOCHECKBOX) SetWindowLongPtrW(hwnd, GWLP_USERDATA, !GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (type == BS_AUTORADIOBUTTON) {
    UncheckGroupSiblings(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, BST_CHECKED);
  }
  const int id = GetDlgCtrlID(hwnd);
  SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

void Type(HWND hwnd, wchar_t character) {
  const int length = GetWindowTextLengthW(hwnd);
  // One extra place takes the terminator that GetWindowTextW writes; the resize below drops it
  // again.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  // Editing happens at the end of the text only. Backspace on an empty text does nothing, and
  // control characters below the space, such as Tab and Enter, are not inserted.
  if (character == L'\b') {
    if (!text.empty()) text.pop_back();
  } else if (character >= L' ') {
    text.push_back(character);
  }
  SetWindowTextW(hwnd, text.c_str());
  InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd, &paint);
  RECT client{};
  GetClientRect(hwnd, &client);
  const Kind kind = KindOf(hwnd);
  FillRect(dc, &client, GetSysColorBrush(kind == Kind::Edit ? COLOR_WINDOW : COLOR_BTNFACE));
  const bool push = kind == Kind::Button && IsPush(ButtonType(hwnd));
  if (push) DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
  if (kind == Kind::Edit) DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(hwnd, text.data(), length + 1);
  // Without a font set the handle is null, SelectObject returns null, and the context keeps its
  // own font; the restore below is then skipped.
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(GetPropW(hwnd, L"QwFont")));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  RECT textRect = client;
  InflateRect(&textRect, -2, -1);
  const UINT format = push ? DT_CENTER | DT_VCENTER | DT_SINGLELINE : DT_WORDBREAK;
  // Edit text shows an ampersand as typed; in the other kinds it underlines the next character.
  DrawTextW(dc, text.c_str(), length, &textRect, format | (kind == Kind::Edit ? DT_NOPREFIX : 0));
  if (previous) SelectObject(dc, previous);
  if (GetFocus() == hwnd) DrawFocusRect(dc, &textRect);
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK PlaceholderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: return DlgCode(hwnd);
    case BM_GETCHECK: return GetWindowLongPtrW(hwnd, GWLP_USERDATA);
    case BM_SETCHECK: SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wParam)); return 0;
    case BM_SETSTYLE: {
      const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
      // Only the low word, which holds the button's type bits, is replaced. The high word has the
      // WS_ flags such as WS_VISIBLE and must survive.
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0xFFFFu) | LOWORD(wParam)));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK: Click(hwnd); return 0;
    case WM_LBUTTONUP:
      if (KindOf(hwnd) == Kind::Button) Click(hwnd);
      return 0;
    case WM_CHAR:
      if (KindOf(hwnd) == Kind::Edit) Type(hwnd, static_cast<wchar_t>(wParam));
      return 0;
    // Only the handle is stored; the font stays the sender's to delete, and must live as long as
    // the control paints with it.
    case WM_SETFONT: SetPropW(hwnd, L"QwFont", reinterpret_cast<HANDLE>(wParam)); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(GetPropW(hwnd, L"QwFont"));
    case WM_SETFOCUS:
    // The repaint adds or removes the focus rectangle.
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    // The property has to be removed before the window is gone; the default procedure still gets
    // the message.
    case WM_NCDESTROY: RemovePropW(hwnd, L"QwFont"); break;
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void EnsureControlClass(LPCWSTR className) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(WNDCLASSEXW);
  // A class that already exists is left alone, so a real control wins over the placeholder and
  // repeated calls do nothing.
  if (GetClassInfoExW(nullptr, className, &existing)) return;
  WNDCLASSEXW placeholder{};
  placeholder.cbSize = sizeof(WNDCLASSEXW);
  placeholder.style = CS_GLOBALCLASS | CS_PARENTDC;
  placeholder.lpfnWndProc = PlaceholderProc;
  placeholder.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  placeholder.lpszClassName = className;
  RegisterClassExW(&placeholder);
}

}  // namespace qw::dialogs

#include "ButtonControl.h"

#include "ButtonPainter.h"
#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {
namespace {

const ControlClass kButtonControlRegistration{WC_BUTTONW, StatefulProc<ButtonControl>, CS_DBLCLKS | CS_PARENTDC};

bool IsInside(HWND hwnd, LPARAM lParam) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
}

bool IsAutoRadio(HWND hwnd) {
  return (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

bool StartsGroup(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_GROUP) != 0; }

}  // namespace

ButtonControl::ButtonControl(HWND hwnd, const CREATESTRUCTW*) : hwnd_(hwnd) {}

DWORD ButtonControl::Style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }

UINT ButtonControl::Type() const { return Style() & BS_TYPEMASK; }

bool ButtonControl::IsCheckable() const {
  switch (Type()) {
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_RADIOBUTTON: case BS_3STATE: case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON: return true;
    default: return false;
  }
}

bool ButtonControl::IsRadio() const { return Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON; }

bool ButtonControl::SendsDoubleClicks() const { return IsRadio() || Type() == BS_OWNERDRAW; }

UINT ButtonControl::DialogCode() const {
  switch (Type()) {
    case BS_PUSHBUTTON: case BS_PUSHBOX: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

UINT ButtonControl::StateBits() const {
  return check_ | (pushed_ ? BST_PUSHED : 0u) | (focused_ ? BST_FOCUS : 0u);
}

void ButtonControl::SetCheck(WPARAM check) {
  if (!IsCheckable()) return;
  const bool threeState = Type() == BS_3STATE || Type() == BS_AUTO3STATE;
  UINT value = static_cast<UINT>(check) & (BST_CHECKED | BST_INDETERMINATE);
  if (!threeState && value) value = BST_CHECKED;
  if (IsRadio()) {
    const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
    SetWindowLongW(hwnd_, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
  }
  if (value == check_) return;
  check_ = value;
  Redraw(ODA_SELECT);
}

void ButtonControl::SetPushed(bool pushed) {
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  Redraw(ODA_SELECT);
}

void ButtonControl::SetFocused(bool focused) {
  focused_ = focused;
  if (!focused && (spaceHeld_ || mouseHeld_)) {
    spaceHeld_ = false;
    if (mouseHeld_ && GetCapture() == hwnd_) ReleaseCapture();
    mouseHeld_ = false;
    pushed_ = false;
  }
  Redraw(ODA_FOCUS);
  if (Style() & BS_NOTIFY) NotifyCommand(hwnd_, focused ? BN_SETFOCUS : BN_KILLFOCUS);
}

LRESULT ButtonControl::SetImage(WPARAM type, HANDLE image) {
  if (type != IMAGE_BITMAP && type != IMAGE_ICON) return 0;
  const HANDLE previous = image_;
  image_ = image;
  imageType_ = static_cast<UINT>(type);
  Redraw(ODA_DRAWENTIRE);
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT ButtonControl::SetStyle(WPARAM style, bool redraw) {
  const DWORD kept = Style() & 0xFFFF0000u;
  SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(kept | (static_cast<DWORD>(style) & 0xFFFFu)));
  if (redraw) InvalidateRect(hwnd_, nullptr, TRUE);
  return 0;
}

void ButtonControl::ButtonDown() {
  if (GetFocus() != hwnd_) SetFocus(hwnd_);
  SetCapture(hwnd_);
  mouseHeld_ = true;
  SetPushed(true);
}

void ButtonControl::DoubleClick() {
  if (SendsDoubleClicks() || (Style() & BS_NOTIFY)) NotifyCommand(hwnd_, BN_DBLCLK);
  if (!SendsDoubleClicks()) ButtonDown();
}

void ButtonControl::MouseMove(LPARAM lParam) {
  if (mouseHeld_) SetPushed(IsInside(hwnd_, lParam));
}

void ButtonControl::ButtonUp() {
  if (!mouseHeld_) return;
  const bool inside = pushed_;
  mouseHeld_ = false;
  SetPushed(false);
  if (GetCapture() == hwnd_) ReleaseCapture();
  if (inside) Click();
}

void ButtonControl::CaptureLost() {
  if (!mouseHeld_) return;
  mouseHeld_ = false;
  SetPushed(false);
}

void ButtonControl::KeyDown(WPARAM key) {
  if (key != VK_SPACE || mouseHeld_ || spaceHeld_) return;
  spaceHeld_ = true;
  SetPushed(true);
}

void ButtonControl::KeyUp(WPARAM key) {
  if (key != VK_SPACE || !spaceHeld_) return;
  spaceHeld_ = false;
  const bool wasPushed = pushed_;
  SetPushed(false);
  if (wasPushed) Click();
}

void ButtonControl::Click() {
  switch (Type()) {
    case BS_AUTOCHECKBOX: SetCheck(check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    case BS_AUTO3STATE: SetCheck((check_ + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      SetCheck(BST_CHECKED);
      UncheckOtherRadios();
      break;
    default: break;
  }
  NotifyCommand(hwnd_, BN_CLICKED);
}

// The group runs from the nearest sibling at or before this button that has
// WS_GROUP up to the next sibling that has it.
void ButtonControl::UncheckOtherRadios() {
  HWND first = hwnd_;
  while (!StartsGroup(first)) {
    const HWND previous = GetWindow(first, GW_HWNDPREV);
    if (!previous) break;
    first = previous;
  }
  for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling != first && StartsGroup(sibling)) break;
    if (sibling != hwnd_ && IsAutoRadio(sibling)) SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void ButtonControl::Redraw(UINT action) {
  if (!IsWindowVisible(hwnd_)) return;
  const ButtonLook look{Style(), check_, pushed_, focused_, IsWindowEnabled(hwnd_) != FALSE, font_, image_,
                        imageType_};
  const HDC dc = GetDC(hwnd_);
  if (Type() == BS_OWNERDRAW) {
    DrawOwnerButton(hwnd_, dc, look, action);
  } else {
    PaintButton(hwnd_, dc, look);
  }
  ReleaseDC(hwnd_, dc);
}

void ButtonControl::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd_, &paint);
  const ButtonLook look{Style(), check_, pushed_, focused_, IsWindowEnabled(hwnd_) != FALSE, font_, image_,
                        imageType_};
  if (Type() == BS_OWNERDRAW) {
    DrawOwnerButton(hwnd_, dc, look, ODA_DRAWENTIRE);
  } else {
    PaintButton(hwnd_, dc, look);
  }
  EndPaint(hwnd_, &paint);
}

LRESULT ButtonControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: return DialogCode();
    case BM_GETCHECK: return IsCheckable() ? check_ : 0;
    case BM_SETCHECK: SetCheck(wParam); return 0;
    case BM_GETSTATE: return StateBits();
    case BM_SETSTATE: SetPushed(wParam != 0); return 0;
    case BM_SETSTYLE: return SetStyle(wParam, lParam != 0);
    case BM_CLICK:
      if (IsWindowEnabled(hwnd)) Click();
      return 0;
    case BM_SETIMAGE: return SetImage(wParam, reinterpret_cast<HANDLE>(lParam));
    case BM_GETIMAGE: return wParam == imageType_ ? reinterpret_cast<LRESULT>(image_) : 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS: SetFocused(true); return 0;
    case WM_KILLFOCUS: SetFocused(false); return 0;
    case WM_LBUTTONDOWN: ButtonDown(); return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(); return 0;
    case WM_MOUSEMOVE: MouseMove(lParam); return 0;
    case WM_LBUTTONUP: ButtonUp(); return 0;
    case WM_CAPTURECHANGED: CaptureLost(); return 0;
    case WM_KEYDOWN: KeyDown(wParam); return 0;
    case WM_KEYUP: KeyUp(wParam); return 0;
    case WM_NCHITTEST:
      if (Type() == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND:
      if (Type() == BS_OWNERDRAW) EraseOwnerButton(hwnd, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_PAINT: Paint(); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace qc

#include "StaticControl.h"

#include "StaticPainter.h"
#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {
namespace {

const ControlClass kStaticControlRegistration{WC_STATICW, StatefulProc<StaticControl>, CS_DBLCLKS | CS_PARENTDC};

}  // namespace

StaticControl::StaticControl(HWND hwnd, const CREATESTRUCTW* create) : hwnd_(hwnd) {
  LoadImageFromName(create);
}

DWORD StaticControl::Style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }

UINT StaticControl::Type() const { return Style() & SS_TYPEMASK; }

bool StaticControl::Notifies() const { return (Style() & SS_NOTIFY) != 0; }

// A picture static made with a name shows the resource of that name.
void StaticControl::LoadImageFromName(const CREATESTRUCTW* create) {
  const UINT type = create->style & SS_TYPEMASK;
  if ((type != SS_ICON && type != SS_BITMAP) || !create->lpszName) return;
  // A template may name the resource by number; only a text name can be empty.
  if (!IS_INTRESOURCE(create->lpszName) && !create->lpszName[0]) return;
  imageType_ = type == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
  image_ = LoadImageW(create->hInstance, create->lpszName, imageType_, 0, 0, LR_SHARED);
}

LRESULT StaticControl::SetImage(WPARAM type, HANDLE image) {
  if (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR) return 0;
  const HANDLE previous = image_;
  image_ = image;
  imageType_ = type == IMAGE_CURSOR ? IMAGE_ICON : static_cast<UINT>(type);
  FitToBitmap();
  InvalidateRect(hwnd_, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT StaticControl::ImageOf(WPARAM type) const {
  const UINT wanted = type == IMAGE_CURSOR ? IMAGE_ICON : static_cast<UINT>(type);
  return wanted == imageType_ ? reinterpret_cast<LRESULT>(image_) : 0;
}

// A picture static takes the size of its picture unless told to keep its own.
void StaticControl::FitToBitmap() {
  const UINT type = Type();
  if ((type != SS_BITMAP && type != SS_ICON) || (Style() & (SS_REALSIZECONTROL | SS_CENTERIMAGE)) || !image_) {
    return;
  }
  const SIZE size = ImageSize(image_, imageType_);
  if (size.cx <= 0 || size.cy <= 0) return;
  SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void StaticControl::Enable(bool enabled) {
  if (Notifies()) NotifyCommand(hwnd_, enabled ? STN_ENABLE : STN_DISABLE);
  Redraw();
}

// Whether the parent gives the text a hollow brush, to draw it on whatever
// the parent shows there.
bool StaticControl::HasHollowBackground() const {
  const UINT type = Type();
  const bool text = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
                    type == SS_LEFTNOWORDWRAP;
  if (!text || !GetParent(hwnd_)) return false;
  const HDC dc = GetDC(hwnd_);
  const HBRUSH brush = ControlColorBrush(hwnd_, dc, WM_CTLCOLORSTATIC);
  ReleaseDC(hwnd_, dc);
  LOGBRUSH log{};
  return !brush || (GetObjectW(brush, sizeof(log), &log) == static_cast<int>(sizeof(log)) && log.lbStyle == BS_HOLLOW);
}

// Text drawn without a background would land on the old text: such a label
// is made transparent, so its parent paints under it, and the parent paints
// there again before the label does.
void StaticControl::Redraw() {
  if (HasHollowBackground()) {
    const LONG exStyle = GetWindowLongW(hwnd_, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_TRANSPARENT)) SetWindowLongW(hwnd_, GWL_EXSTYLE, exStyle | WS_EX_TRANSPARENT);
    const HWND parent = GetParent(hwnd_);
    RECT area{};
    GetWindowRect(hwnd_, &area);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
    InvalidateRect(parent, &area, TRUE);
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void StaticControl::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd_, &paint);
  PaintStatic(hwnd_, dc, StaticLook{Style(), IsWindowEnabled(hwnd_) != FALSE, font_, image_, imageType_});
  EndPaint(hwnd_, &paint);
}

LRESULT StaticControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: return Notifies() ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (Notifies()) NotifyCommand(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Notifies()) NotifyCommand(hwnd, STN_DBLCLK);
      return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ENABLE: Enable(wParam != 0); return 0;
    case STM_SETIMAGE: return SetImage(wParam, reinterpret_cast<HANDLE>(lParam));
    case STM_GETIMAGE: return ImageOf(wParam);
    case STM_SETICON: return SetImage(IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
    case STM_GETICON: return ImageOf(IMAGE_ICON);
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      Redraw();
      return result;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace qc

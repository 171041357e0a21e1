/*
 * Runs a stand-alone scroll bar by passing SBM_ messages to the system's SB_CTL functions, so
 * position and range live with the window and not in this class. A mouse press is handed to
 * qw::TrackScrollBarControl, while keys become scroll requests sent to the parent. KeyDown doesn't
 * move the bar itself; the parent answers by setting a new position.
 */
#include "ScrollBarControl.h"

#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {
namespace {

const ControlClass kScrollBarControlRegistration{WC_SCROLLBARW, StatefulProc<ScrollBarControl>,
                                                 CS_DBLCLKS | CS_PARENTDC};

// Mouse messages carry client coordinates, while the tracking call is given a screen point. The
// signed macros keep negative coordinates intact.
POINT ScreenPoint(HWND hwnd, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(hwnd, &p);
  return p;
}

}  // namespace

ScrollBarControl::ScrollBarControl(HWND hwnd, const CREATESTRUCTW*) : hwnd_(hwnd) {}

bool ScrollBarControl::IsVertical() const { return (GetWindowLongW(hwnd_, GWL_STYLE) & SBS_VERT) != 0; }

void ScrollBarControl::Request(int code, int position) {
  const UINT message = IsVertical() ? WM_VSCROLL : WM_HSCROLL;
  // The window handle in lParam lets the parent tell this control from its own built-in scroll
  // bars, which send null there.
  SendMessageW(GetParent(hwnd_), message, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(hwnd_));
}

void ScrollBarControl::KeyDown(WPARAM key) {
  // The codes are the same for both directions, as SB_LINEUP equals SB_LINELEFT. Page Down on a
  // vertical bar sends WM_VSCROLL with SB_PAGEDOWN, then with SB_ENDSCROLL.
  int code = -1;
  switch (key) {
    case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
    case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    default: return;
  }
  Request(code);
  Request(SB_ENDSCROLL);
}

void ScrollBarControl::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd_, &paint);
  ControlColorBrush(hwnd_, dc, WM_CTLCOLORSCROLLBAR);
  qw::PaintScrollBarControl(hwnd_, dc);
  EndPaint(hwnd_, &paint);
}

LRESULT ScrollBarControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case SBM_SETPOS: return SetScrollPos(hwnd, SB_CTL, static_cast<int>(wParam), lParam != 0);
    case SBM_GETPOS: return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      // Read first, because a new range can push the position to fit inside it and the sender
      // expects the old one.
      const int previous = GetScrollPos(hwnd, SB_CTL);
      SetScrollRange(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), message == SBM_SETRANGEREDRAW);
      return previous;
    }
    case SBM_GETRANGE:
      if (wParam && lParam) GetScrollRange(hwnd, SB_CTL, reinterpret_cast<LPINT>(wParam), reinterpret_cast<LPINT>(lParam));
      return 0;
    case SBM_ENABLE_ARROWS: return EnableScrollBar(hwnd, SB_CTL, static_cast<UINT>(wParam));
    case SBM_SETSCROLLINFO:
      return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), wParam != 0);
    case SBM_GETSCROLLINFO: return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
    case SBM_GETSCROLLBARINFO:
      // OBJID_CLIENT says that the window is itself a scroll bar, not the owner of one.
      return GetScrollBarInfo(hwnd, OBJID_CLIENT, reinterpret_cast<PSCROLLBARINFO>(lParam));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: qw::TrackScrollBarControl(hwnd, ScreenPoint(hwnd, lParam)); return 0;
    case WM_KEYDOWN: KeyDown(wParam); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace qc

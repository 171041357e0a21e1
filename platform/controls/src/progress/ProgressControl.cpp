/*
 * Keeps a progress bar's range, position, step and colours and paints them on request. Handle
 * turns each message into a field change or a query; changes that affect the picture only
 * invalidate the window, and the next WM_PAINT draws from the fields. Position changes go through
 * SetPos, which keeps pos_ inside the range, while SetRange clamps it again when the limits move.
 * Marquee mode runs beside this: a timer advances marqueeOffset_, and pos_ is left alone.
 */
#include "ProgressControl.h"

#include <algorithm>

#include "qc/ControlClass.h"

namespace qc {
namespace {

// The redraw styles make a resize invalidate the whole window, which is needed because the bar's
// length and block size follow from the client size.
const ControlClass kProgressControlRegistration{PROGRESS_CLASSW, StatefulProc<ProgressControl>,
                                                CS_HREDRAW | CS_VREDRAW};

constexpr UINT_PTR kMarqueeTimer = 1;
constexpr UINT kDefaultMarqueeInterval = 30;
// Pixels between blocks, and also the distance the marquee moves at each tick.
constexpr int kBlockGap = 2;
constexpr int kMarqueeBlocks = 5;

// CLR_DEFAULT stays in the field and is resolved only while painting, so each paint uses the
// current system colour.
COLORREF Resolve(COLORREF color, int systemColor) {
  return color == CLR_DEFAULT ? GetSysColor(systemColor) : color;
}

void Fill(HDC dc, const RECT& r, COLORREF color) {
  const HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

}  // namespace

ProgressControl::ProgressControl(HWND hwnd, const CREATESTRUCTW*) : hwnd_(hwnd) {}

DWORD ProgressControl::Style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }

LRESULT ProgressControl::SetRange(int low, int high) {
  // The old limits are packed into 16 bits each, so a limit of 70000 comes back as 4464.
  // PBM_GETRANGE can give them in full.
  const LRESULT previous = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
  low_ = low;
  high_ = high;
  // low may be greater than high, and std::clamp is undefined for reversed bounds, hence the min
  // and max.
  pos_ = std::clamp(pos_, std::min(low_, high_), std::max(low_, high_));
  InvalidateRect(hwnd_, nullptr, TRUE);
  return previous;
}

// Takes 64 bits so that a caller can add a delta to pos_ without overflow before the clamp. An
// unchanged position causes no repaint.
LRESULT ProgressControl::SetPos(long long pos) {
  const int previous = pos_;
  pos_ = static_cast<int>(std::clamp<long long>(pos, std::min(low_, high_), std::max(low_, high_)));
  if (pos_ != previous) InvalidateRect(hwnd_, nullptr, TRUE);
  return previous;
}

// Past the end of the range the bar starts over from the beginning.
LRESULT ProgressControl::StepIt() {
  const int previous = pos_;
  long long next = static_cast<long long>(pos_) + step_;
  // The overshoot is carried over: in 0 to 100, position 95 with step 10 gives 105 and lands on 5.
  // The next line mirrors this for a negative step: 5 with step -10 gives -5 and lands on 95.
  if (next > high_) next = low_ + (next - high_);
  if (next < low_) next = high_ - (low_ - next);
  SetPos(next);
  return previous;
}

LRESULT ProgressControl::GetRange(WPARAM wantLow, PBRANGE* range) const {
  if (range) *range = PBRANGE{low_, high_};
  return wantLow ? low_ : high_;
}

LRESULT ProgressControl::SetColor(COLORREF* slot, COLORREF color) {
  const COLORREF previous = *slot;
  *slot = color;
  InvalidateRect(hwnd_, nullptr, TRUE);
  return static_cast<LRESULT>(previous);
}

LRESULT ProgressControl::SetMarquee(bool on, UINT interval) {
  marquee_ = on;
  if (on) {
    // Setting a timer with the same id replaces the running one, so a repeated call just changes
    // the interval. An interval of 0 selects the default.
    SetTimer(hwnd_, kMarqueeTimer, interval ? interval : kDefaultMarqueeInterval, nullptr);
  } else {
    // marqueeOffset_ is kept, so a later start goes on from where the blocks stopped.
    KillTimer(hwnd_, kMarqueeTimer);
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
  return on;
}

void ProgressControl::AdvanceMarquee() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int length = (Style() & PBS_VERTICAL) ? client.bottom : client.right;
  // At length 200 the offset goes from 198 back to 0. The test for length also avoids a division
  // by zero in an empty window.
  marqueeOffset_ = length > 0 ? (marqueeOffset_ + kBlockGap) % length : 0;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void ProgressControl::PaintBar(HDC dc, const RECT& inner) {
  const bool vertical = (Style() & PBS_VERTICAL) != 0;
  const int length = vertical ? inner.bottom - inner.top : inner.right - inner.left;
  const long long span = static_cast<long long>(high_) - low_;
  // Range 0 to 100, position 30 and length 198 give 59 pixels. The 64-bit product cannot overflow
  // as an int would, and an empty or reversed range gives no bar.
  const int filled = span > 0 ? static_cast<int>((static_cast<long long>(pos_) - low_) * length / span) : 0;
  const COLORREF bar = Resolve(barColor_, COLOR_HIGHLIGHT);
  const bool smooth = (Style() & PBS_SMOOTH) != 0;
  const int breadth = vertical ? inner.right - inner.left : inner.bottom - inner.top;
  // A breadth of 18 gives blocks of 12. The minimum of 1 keeps the loop moving in a very thin bar.
  const int block = smooth ? filled : std::max(breadth * 2 / 3, 1);
  for (int start = 0; start < filled; start += block + (smooth ? 0 : kBlockGap)) {
    // The last block is drawn whole: with 59 filled and blocks of 12, the starts are 0, 14, 28, 42
    // and 56, and the last block ends at 68. Only the end of the bar cuts a block short.
    const int end = std::min(start + block, length);
    // A vertical bar grows upwards, so offsets are subtracted from the bottom.
    const RECT piece = vertical ? RECT{inner.left, inner.bottom - end, inner.right, inner.bottom - start}
                                : RECT{inner.left + start, inner.top, inner.left + end, inner.bottom};
    Fill(dc, piece, bar);
    if (smooth) break;
  }
}

void ProgressControl::PaintMarquee(HDC dc, const RECT& inner) {
  const bool vertical = (Style() & PBS_VERTICAL) != 0;
  const int breadth = vertical ? inner.right - inner.left : inner.bottom - inner.top;
  const int block = std::max(breadth * 2 / 3, 1);
  const COLORREF bar = Resolve(barColor_, COLOR_HIGHLIGHT);
  for (int i = 0; i < kMarqueeBlocks; ++i) {
    const int start = marqueeOffset_ + i * (block + kBlockGap);
    RECT piece = vertical ? RECT{inner.left, inner.bottom - start - block, inner.right, inner.bottom - start}
                          : RECT{inner.left + start, inner.top, inner.left + start + block, inner.bottom};
    // Blocks past the end are cut off or dropped, not wrapped to the beginning, so the border
    // stays intact.
    IntersectRect(&piece, &piece, &inner);
    if (!IsRectEmpty(&piece)) Fill(dc, piece, bar);
  }
}

void ProgressControl::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd_, &paint);
  RECT client{};
  GetClientRect(hwnd_, &client);
  Fill(dc, client, Resolve(backColor_, COLOR_3DFACE));
  RECT inner = client;
  // BF_ADJUST shrinks inner to the area within the edge, so the bar does not paint over the
  // border.
  DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  // Both the message and the window style are needed; with either one absent the normal bar is
  // drawn.
  if (marquee_ && (Style() & PBS_MARQUEE)) {
    PaintMarquee(dc, inner);
  } else {
    PaintBar(dc, inner);
  }
  EndPaint(hwnd_, &paint);
}

LRESULT ProgressControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The words are unsigned, so this message reaches only 0 to 65535; negative or larger limits
    // need PBM_SETRANGE32.
    case PBM_SETRANGE: return SetRange(LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32: return SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE: return GetRange(wParam, reinterpret_cast<PBRANGE*>(lParam));
    case PBM_SETPOS: return SetPos(static_cast<int>(wParam));
    case PBM_GETPOS: return pos_;
    // Widened before the addition, so a large delta ends at a limit instead of overflowing.
    case PBM_DELTAPOS: return SetPos(static_cast<long long>(pos_) + static_cast<int>(wParam));
    case PBM_SETSTEP: {
      const int previous = step_;
      step_ = static_cast<int>(wParam);
      return previous;
    }
    case PBM_GETSTEP: return step_;
    case PBM_STEPIT: return StepIt();
    case PBM_SETBARCOLOR: return SetColor(&barColor_, static_cast<COLORREF>(lParam));
    case PBM_SETBKCOLOR: return SetColor(&backColor_, static_cast<COLORREF>(lParam));
    case PBM_GETBARCOLOR: return static_cast<LRESULT>(barColor_);
    case PBM_GETBKCOLOR: return static_cast<LRESULT>(backColor_);
    case PBM_SETMARQUEE: return SetMarquee(wParam != 0, static_cast<UINT>(lParam));
    case PBM_SETSTATE: {
      const UINT previous = state_;
      // A value outside the known states leaves state_ as it was, and the caller still gets the
      // current state back.
      if (wParam >= PBST_NORMAL && wParam <= PBST_PAUSED) state_ = static_cast<UINT>(wParam);
      return previous;
    }
    case PBM_GETSTATE: return state_;
    case WM_TIMER:
      if (wParam == kMarqueeTimer) AdvanceMarquee();
      return 0;
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace qc

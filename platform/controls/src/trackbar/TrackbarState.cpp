/*
 * Implements a slider: it keeps a position within a range, turns mouse and keyboard input into new
 * positions, reports them to the parent as scroll messages and paints the control. Handle receives
 * each message and passes it to the range, input or painting methods. Geometry isn't stored but
 * computed from the client size and window style on each call, with Coordinate and PositionAt
 * converting between positions and pixels. Horizontal and vertical layouts share this arithmetic
 * by working along and across the channel, and Oriented turns the result into a rectangle. Drag
 * state in drag_ links mouse presses, moves, the repeat timer and the loss of capture, and ends in
 * EndDrag.
 */
#include "trackbar/TrackbarState.h"

#include <algorithm>

#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {

namespace {

// CS_DBLCLKS makes the second press of a quick pair arrive as WM_LBUTTONDBLCLK, which Handle
// therefore treats as an ordinary press.
const ControlClass kTrackbarStateRegistration{TRACKBAR_CLASSW, StatefulProc<TrackbarState>, CS_DBLCLKS | CS_PARENTDC};

constexpr UINT_PTR kPageTimer = 1;
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 100;
constexpr int kChannelInset = 8;
constexpr int kChannelThickness = 4;
constexpr int kTicLength = 3;
constexpr int kTicGap = 2;

}  // namespace

TrackbarState::TrackbarState(HWND hwnd, const CREATESTRUCTW*) : hwnd_(hwnd) {}

DWORD TrackbarState::Style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }
bool TrackbarState::IsVertical() const { return (Style() & TBS_VERT) != 0; }
bool TrackbarState::HasTics() const { return !(Style() & TBS_NOTICKS); }

// ---- Range and position ------------------------------------------------------------------

void TrackbarState::SetRange(LONG minimum, LONG maximum, bool redraw) {
  minimum_ = minimum;
  maximum_ = maximum;
  // Until a page size is set explicitly it follows the range as a fifth of it: 0 to 100 gives 20,
  // and 0 to 3 gives 1, because a page of 0 would never move the thumb.
  if (!pageSizeSet_) pageSize_ = std::max<LONG>(1, (maximum_ - minimum_) / 5);
  // The old position may lie outside the new range, so it is brought back in before anything is
  // drawn.
  position_ = Clamp(position_);
  if (redraw) Redraw();
}

void TrackbarState::SetPos(LONG position, bool redraw) {
  position_ = Clamp(position);
  if (redraw) Redraw();
}

LONG TrackbarState::Clamp(LONG position) const {
  // std::clamp requires its bounds in order, so an inverted range is caught first. It can occur in
  // passing when the two ends are set by separate messages.
  if (maximum_ < minimum_) return minimum_;
  return std::clamp(position, minimum_, maximum_);
}

// Every tic between the ends: the ones set with TBM_SETTIC, or with
// TBS_AUTOTICKS one per tic frequency.
std::vector<LONG> TrackbarState::TicPositions() const {
  if (!(Style() & TBS_AUTOTICKS)) return tics_;
  std::vector<LONG> tics;
  // A frequency of 0 or less would keep the loop from ever reaching the maximum. With a range of 0
  // to 10 and a step of 3 the tics are 3, 6 and 9; the ends are left to the callers.
  const LONG step = std::max<LONG>(1, ticFrequency_);
  for (LONG position = minimum_ + step; position < maximum_; position += step) tics.push_back(position);
  return tics;
}

LRESULT TrackbarState::SetTic(LONG position) {
  if (position < minimum_ || position > maximum_) return FALSE;
  tics_.push_back(position);
  // GetTic numbers the tics by position, not by the order in which they were added, so the list is
  // kept sorted.
  std::sort(tics_.begin(), tics_.end());
  Redraw();
  return TRUE;
}

LRESULT TrackbarState::GetTic(int index) const {
  const std::vector<LONG> tics = TicPositions();
  if (index < 0 || index >= static_cast<int>(tics.size())) return -1;
  return tics[static_cast<size_t>(index)];
}

LRESULT TrackbarState::TicCoordinate(int index) const {
  const LRESULT position = GetTic(index);
  if (position == -1) return -1;
  // Coordinate gives the leading edge of the thumb, and half the thumb's width leads to its
  // middle, where DrawTics puts the tic.
  return Coordinate(static_cast<LONG>(position)) + ThumbWidth() / 2;
}

// ---- Geometry ------------------------------------------------------------------------------

int TrackbarState::Length() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return IsVertical() ? client.bottom : client.right;
}

int TrackbarState::Thickness() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return IsVertical() ? client.right : client.bottom;
}

int TrackbarState::ThumbLength() const {
  if (Style() & TBS_FIXEDLENGTH) return thumbLength_;
  // Each side with tics takes 2 + 3 = 5 pixels from the thumb, so 10 with TBS_BOTH and none with
  // TBS_NOTICKS.
  const int ticRoom = HasTics() ? (kTicGap + kTicLength) * ((Style() & TBS_BOTH) ? 2 : 1) : 0;
  return std::clamp(Thickness() - ticRoom - 4, 8, thumbLength_);
}

// The width follows from the length, so a thumb 20 long is 11 wide. An odd width lets the pointed
// form end in a single pixel.
int TrackbarState::ThumbWidth() const { return ThumbLength() / 2 + 1; }

int TrackbarState::ThumbTop() const {
  const int ticRoom = kTicGap + kTicLength;
  int top = (Thickness() - ThumbLength()) / 2;
  // Shifts the thumb away from its tics to make room for them. In a control 30 thick, a thumb of
  // 20 would start at 5; it starts at 3 with tics below and at 7 with TBS_TOP.
  if (HasTics() && !(Style() & TBS_BOTH)) top += (Style() & TBS_TOP) ? ticRoom / 2 : -ticRoom / 2;
  return std::max(0, top);
}

// Gives the pixel of the thumb's leading edge for a position. The thumb stays inside the channel,
// so its width is taken off the travel. With a channel from 8 to 119 and a thumb 11 wide the
// travel is 100, and position 25 of 0 to 50 lands on 8 + 25 * 100 / 50 = 58.
int TrackbarState::Coordinate(LONG position) const {
  const RECT channel = ChannelRect();
  const int start = IsVertical() ? channel.top : channel.left;
  const int end = IsVertical() ? channel.bottom : channel.right;
  const int travel = std::max(0, end - start - ThumbWidth());
  // The difference of two LONG values can exceed 32 bits, hence the wider type here and in the
  // product below.
  const long long span = static_cast<long long>(maximum_) - minimum_;
  if (span <= 0) return start;
  return start + static_cast<int>((static_cast<long long>(Clamp(position)) - minimum_) * travel / span);
}

// The inverse of Coordinate, but it expects the middle of the thumb and not its edge. Using the
// same channel and range, pixel 63 is 50 past the start at 13, and (50 * 50 + 50) / 100 gives back
// 25. Pixels beyond the ends are clamped to the range.
LONG TrackbarState::PositionAt(int along) const {
  const RECT channel = ChannelRect();
  const int start = (IsVertical() ? channel.top : channel.left) + ThumbWidth() / 2;
  const int end = IsVertical() ? channel.bottom : channel.right;
  // At least 1, because it is the divisor below and a very small control leaves no travel.
  const int travel = std::max(1, end - (IsVertical() ? channel.top : channel.left) - ThumbWidth());
  const long long span = static_cast<long long>(maximum_) - minimum_;
  if (span <= 0) return minimum_;
  // Adding half the divisor rounds to the nearest position, so the thumb changes over midway
  // between two positions.
  const long long offset = (static_cast<long long>(along - start) * span + travel / 2) / travel;
  return Clamp(static_cast<LONG>(std::clamp<long long>(minimum_ + offset, minimum_, maximum_)));
}

// Builds a rectangle from distances along and across the channel, swapping the axes for a vertical
// control.
RECT TrackbarState::Oriented(int alongStart, int acrossStart, int alongEnd, int acrossEnd) const {
  if (IsVertical()) return RECT{acrossStart, alongStart, acrossEnd, alongEnd};
  return RECT{alongStart, acrossStart, alongEnd, acrossEnd};
}

RECT TrackbarState::ChannelRect() const {
  const int centre = ThumbTop() + ThumbLength() / 2;
  // The channel is 4 pixels thick, or 8 when it has to show a selection range inside its sunken
  // edge.
  const int half = (Style() & TBS_ENABLESELRANGE) ? kChannelThickness : kChannelThickness / 2;
  // Keeps the far end from falling before the near one: in a control shorter than 16 pixels both
  // lie at 8 and the channel is empty.
  const int length = std::max(Length(), 2 * kChannelInset);
  return Oriented(kChannelInset, centre - half, length - kChannelInset, centre + half);
}

RECT TrackbarState::ThumbRect() const {
  const int start = Coordinate(position_);
  return Oriented(start, ThumbTop(), start + ThumbWidth(), ThumbTop() + ThumbLength());
}

RECT TrackbarState::TicsRect() const { return Oriented(0, 0, Length(), Thickness()); }

int TrackbarState::AlongOf(POINT point) const { return IsVertical() ? point.y : point.x; }

// ---- Input -----------------------------------------------------------------------------------

void TrackbarState::Notify(UINT code) {
  // Only these two codes carry a position, and just its low 16 bits fit. A parent with a wider
  // range has to ask with TBM_GETPOS.
  const WORD position = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(position_) : 0;
  HWND parent = GetParent(hwnd_);
  if (!parent) return;
  SendMessageW(parent, IsVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, position),
               reinterpret_cast<LPARAM>(hwnd_));
}

// The position is updated before the parent is told, so a TBM_GETPOS sent from its handler returns
// the new value. The notification goes out even if the position was already at its limit; only the
// repaint is saved.
void TrackbarState::Step(UINT code, LONG target) {
  const LONG before = position_;
  SetPos(target, false);
  if (position_ != before) Redraw();
  Notify(code);
}

void TrackbarState::OnMouseDown(POINT point) {
  SetFocus(hwnd_);
  if (Style() & TBS_NOTHUMB) return;
  const RECT thumb = ThumbRect();
  // Capture keeps the moves and the release coming when the mouse leaves the control during a
  // drag.
  SetCapture(hwnd_);
  if (PtInRect(&thumb, point)) {
    drag_ = Drag::Thumb;
    // Remembers where in the thumb it was gripped, so it doesn't jump to centre itself under the
    // mouse on the first move.
    grabOffset_ = AlongOf(point) - (IsVertical() ? thumb.top : thumb.left);
    Redraw();
    return;
  }
  drag_ = Drag::Page;
  pagePoint_ = point;
  // The first page comes at once and the next after 400 ms; from then on the WM_TIMER handler
  // shortens the interval to 100 ms.
  PageTowardMouse();
  SetTimer(hwnd_, kPageTimer, kFirstRepeatMs, nullptr);
}

// One page toward the pressed point, until the thumb reaches it.
void TrackbarState::PageTowardMouse() {
  const RECT thumb = ThumbRect();
  const int along = AlongOf(pagePoint_);
  const int thumbStart = IsVertical() ? thumb.top : thumb.left;
  const int thumbEnd = IsVertical() ? thumb.bottom : thumb.right;
  // Between the thumb's edges neither branch applies, so repeating stops once the thumb is under
  // the mouse. The timer runs on, and paging resumes if the mouse moves past the thumb while the
  // button is held.
  if (along < thumbStart) {
    Step(TB_PAGEUP, position_ - pageSize_);
  } else if (along >= thumbEnd) {
    Step(TB_PAGEDOWN, position_ + pageSize_);
  }
}

void TrackbarState::OnMouseMove(POINT point) {
  if (drag_ == Drag::Page) {
    // Just the target moves here; the timer does the paging, so the speed doesn't depend on how
    // many mouse moves arrive.
    pagePoint_ = point;
    return;
  }
  if (drag_ != Drag::Thumb) return;
  // Subtracting the grip offset gives the thumb's new edge, and half its width leads to the middle
  // that PositionAt expects. A thumb 11 wide gripped 2 pixels in and dragged to pixel 70 has its
  // middle at 70 - 2 + 5 = 73.
  const LONG target = PositionAt(AlongOf(point) - grabOffset_ + ThumbWidth() / 2);
  if (target == position_) return;
  SetPos(target, true);
  Notify(TB_THUMBTRACK);
}

void TrackbarState::OnMouseUp() {
  if (drag_ == Drag::None) return;
  // The final position is reported before EndDrag sends TB_ENDTRACK, so the parent gets the value
  // first and the end of tracking after it.
  if (drag_ == Drag::Thumb) Notify(TB_THUMBPOSITION);
  EndDrag();
}

void TrackbarState::EndDrag() {
  KillTimer(hwnd_, kPageTimer);
  // Must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler
  // would otherwise call EndDrag a second time.
  drag_ = Drag::None;
  Notify(TB_ENDTRACK);
  Redraw();
  // When another window took the capture it is no longer ours, and releasing it here would take it
  // away from that window.
  if (GetCapture() == hwnd_) ReleaseCapture();
  NMHDR header{};
  NotifyParent(hwnd_, &header, NM_RELEASEDCAPTURE);
}

void TrackbarState::OnKeyDown(UINT key) {
  switch (key) {
    case VK_LEFT:
    // Left and up lower the position in both orientations, so the minimum is at the left or the
    // top. Step clamps, so the sums here may pass the ends of the range.
    case VK_UP: Step(TB_LINEUP, position_ - lineSize_); break;
    case VK_RIGHT:
    case VK_DOWN: Step(TB_LINEDOWN, position_ + lineSize_); break;
    case VK_PRIOR: Step(TB_PAGEUP, position_ - pageSize_); break;
    case VK_NEXT: Step(TB_PAGEDOWN, position_ + pageSize_); break;
    case VK_HOME: Step(TB_TOP, minimum_); break;
    case VK_END: Step(TB_BOTTOM, maximum_); break;
    default: break;
  }
}

// ---- Painting ----------------------------------------------------------------------------------

LRESULT TrackbarState::CustomDraw(HDC dc, DWORD stage, DWORD_PTR item, const RECT& rect, UINT state) {
  NMCUSTOMDRAW draw{};
  draw.dwDrawStage = stage;
  draw.hdc = dc;
  draw.rc = rect;
  draw.dwItemSpec = item;
  draw.uItemState = state;
  return NotifyParent(hwnd_, &draw.hdr, NM_CUSTOMDRAW);
}

// Draws one part, surrounded by the custom-draw steps the parent asked for. The parent gets an
// item notification only if it requested them for the whole control in OnPaint, and the post-paint
// one only if it answered so for this item.
void TrackbarState::PaintPart(HDC dc, DWORD notify, DWORD_PTR part, const RECT& rect) {
  UINT state = focused_ ? CDIS_FOCUS : 0;
  if (part == TBCD_THUMB && drag_ == Drag::Thumb) state |= CDIS_SELECTED;
  if (!IsWindowEnabled(hwnd_)) state |= CDIS_DISABLED;
  LRESULT answer = CDRF_DODEFAULT;
  if (notify & CDRF_NOTIFYITEMDRAW) answer = CustomDraw(dc, CDDS_ITEMPREPAINT, part, rect, state);
  if (!(answer & CDRF_SKIPDEFAULT)) {
    if (part == TBCD_CHANNEL) DrawChannel(dc, rect);
    if (part == TBCD_TICS) DrawTics(dc);
    if (part == TBCD_THUMB) DrawThumb(dc, rect);
  }
  if (answer & CDRF_NOTIFYPOSTPAINT) CustomDraw(dc, CDDS_ITEMPOSTPAINT, part, rect, state);
}

// Paints through a memory bitmap, as the common control does: custom drawing
// gets that bitmap's DC, and the screen changes once, at the end.
void TrackbarState::OnPaint() {
  PAINTSTRUCT paint{};
  HDC screen = BeginPaint(hwnd_, &paint);
  RECT client{};
  GetClientRect(hwnd_, &client);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  // The answer applies to the whole control. With CDRF_SKIPDEFAULT nothing is drawn here, yet the
  // bitmap is still copied to the screen, so what the parent drew into it appears.
  const LRESULT notify = CustomDraw(dc, CDDS_PREPAINT, 0, client, 0);
  if (!(notify & CDRF_SKIPDEFAULT)) {
    FillRect(dc, &client, ControlColorBrush(hwnd_, dc, WM_CTLCOLORSTATIC));
    // Later parts cover earlier ones, so the thumb has to come after the tics and the channel.
    if (HasTics()) PaintPart(dc, static_cast<DWORD>(notify), TBCD_TICS, TicsRect());
    PaintPart(dc, static_cast<DWORD>(notify), TBCD_CHANNEL, ChannelRect());
    if (!(Style() & TBS_NOTHUMB)) PaintPart(dc, static_cast<DWORD>(notify), TBCD_THUMB, ThumbRect());
    if (focused_) DrawFocusRect(dc, &client);
    if (notify & CDRF_NOTIFYPOSTPAINT) CustomDraw(dc, CDDS_POSTPAINT, 0, client, 0);
  }
  BitBlt(screen, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EndPaint(hwnd_, &paint);
}

void TrackbarState::DrawChannel(HDC dc, const RECT& rect) const {
  RECT channel = rect;
  // BF_ADJUST shrinks the rectangle to the inside of the edge, so the fills below leave the edge
  // intact.
  DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &channel, GetSysColorBrush(COLOR_WINDOW));
  if (!(Style() & TBS_ENABLESELRANGE) || selectionEnd_ <= selectionStart_) return;
  // Both ends are shifted to the middle of the thumb, so the highlight lines up with the tics.
  // Coordinate clamps, which keeps a selection beyond the range inside the channel.
  const int from = Coordinate(selectionStart_) + ThumbWidth() / 2;
  const int to = Coordinate(selectionEnd_) + ThumbWidth() / 2;
  RECT selection = IsVertical() ? RECT{channel.left, from, channel.right, to} : RECT{from, channel.top, to, channel.bottom};
  FillRect(dc, &selection, GetSysColorBrush(COLOR_HIGHLIGHT));
}

void TrackbarState::DrawTics(HDC dc) const {
  std::vector<LONG> positions = TicPositions();
  // TicPositions doesn't supply the ends of the range, so they are added here; TBM_GETNUMTICS adds
  // 2 for the same reason.
  positions.insert(positions.begin(), minimum_);
  positions.push_back(maximum_);
  const DWORD style = Style();
  const bool before = (style & (TBS_TOP | TBS_BOTH)) != 0;
  // TBS_BOTTOM and TBS_RIGHT are 0 and can't be tested for, so tics go below or to the right
  // unless TBS_TOP is set alone.
  const bool after = (style & TBS_BOTH) || !(style & TBS_TOP);
  const int thumbTop = ThumbTop();
  const int thumbBottom = thumbTop + ThumbLength();
  HBRUSH brush = GetSysColorBrush(COLOR_BTNTEXT);
  for (LONG position : positions) {
    const int along = Coordinate(position) + ThumbWidth() / 2;
    const bool end = position == minimum_ || position == maximum_;
    // The tics at both ends are 4 pixels long instead of 3, to mark the limits of the range.
    const int length = end ? kTicLength + 1 : kTicLength;
    if (before) {
      RECT tic = Oriented(along, thumbTop - kTicGap - length, along + 1, thumbTop - kTicGap);
      FillRect(dc, &tic, brush);
    }
    if (after) {
      RECT tic = Oriented(along, thumbBottom + kTicGap, along + 1, thumbBottom + kTicGap + length);
      FillRect(dc, &tic, brush);
    }
  }
}

// With tics on both sides the thumb is a raised box; otherwise it points at
// its tics (down or right, up or left with TBS_TOP), lit from the top left.
void TrackbarState::DrawThumb(HDC dc, const RECT& rect) const {
  const int faceColour = drag_ == Drag::Thumb ? COLOR_3DLIGHT : COLOR_BTNFACE;
  if (Style() & TBS_BOTH) {
    RECT thumb = rect;
    FillRect(dc, &thumb, GetSysColorBrush(faceColour));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    return;
  }
  const bool vertical = IsVertical();
  const bool pointsBefore = (Style() & TBS_TOP) != 0;
  // `along` runs across the thumb's width, `depth` from its flat end to its point.
  const int start = vertical ? rect.top : rect.left;
  const int width = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  // The right and bottom of a rectangle lie just outside it, hence the - 1 when the flat end is on
  // that side.
  const int flatEnd = vertical ? (pointsBefore ? rect.right - 1 : rect.left) : (pointsBefore ? rect.bottom - 1 : rect.top);
  const int length = vertical ? rect.right - rect.left : rect.bottom - rect.top;
  // Past the body the outline narrows by one pixel per side at each step. A thumb 20 long and 11
  // wide has a body of 15, and the inset then runs from 1 to 5, leaving a single pixel at the
  // point.
  const int body = std::max(1, length - (width - 1) / 2);
  const auto inset = [body](int depth) { return depth < body ? 0 : depth - body + 1; };
  const auto dot = [&](int along, int depth, int colour) {
    const int across = pointsBefore ? flatEnd - depth : flatEnd + depth;
    SetPixelV(dc, vertical ? across : start + along, vertical ? start + along : across, GetSysColor(colour));
  };
  for (int depth = 0; depth < length; ++depth) {
    for (int along = inset(depth); along < width - inset(depth); ++along) dot(along, depth, faceColour);
  }
  // Light comes from the top left, so a flat end at the top or left is bright, while one at the
  // bottom or right lies in shadow.
  for (int along = 0; along < width; ++along) dot(along, 0, pointsBefore ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT);
  if (pointsBefore) {
    for (int along = 1; along < width - 1; ++along) dot(along, 1, COLOR_BTNSHADOW);
  }
  for (int depth = 0; depth < length; ++depth) {
    const int side = inset(depth);
    dot(side, depth, COLOR_BTNHIGHLIGHT);
    // Left out where the sides meet at the point, since it would land on or beyond the highlighted
    // pixel: at inset 5 of a width of 11 it would be at 4.
    if (depth > 0 && width - 2 - side > side) dot(width - 2 - side, depth, COLOR_BTNSHADOW);
    dot(width - 1 - side, depth, COLOR_3DDKSHADOW);
  }
}

void TrackbarState::Redraw() const { InvalidateRect(hwnd_, nullptr, TRUE); }

// ---- Messages -------------------------------------------------------------------------------------

LRESULT TrackbarState::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Many trackbar messages pass a redraw flag in wParam. The cases where wParam means something
  // else must not use this.
  const bool redraw = wParam != 0;
  switch (message) {
    case TBM_GETPOS: return position_;
    case TBM_SETPOS: SetPos(static_cast<LONG>(lParam), redraw); return 0;
    case TBM_GETRANGEMIN: return minimum_;
    case TBM_GETRANGEMAX: return maximum_;
    // Both ends are packed into one value as signed 16-bit numbers, so 0xFFF6 is -10. Wider ranges
    // need the separate minimum and maximum messages.
    case TBM_SETRANGE: SetRange(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)), redraw); return 0;
    case TBM_SETRANGEMIN: SetRange(static_cast<LONG>(lParam), maximum_, redraw); return 0;
    case TBM_SETRANGEMAX: SetRange(minimum_, static_cast<LONG>(lParam), redraw); return 0;
    case TBM_SETPAGESIZE: {
      const LONG previous = pageSize_;
      pageSize_ = static_cast<LONG>(lParam);
      // From here on SetRange leaves the page size alone.
      pageSizeSet_ = true;
      return previous;
    }
    case TBM_GETPAGESIZE: return pageSize_;
    case TBM_SETLINESIZE: {
      const LONG previous = lineSize_;
      lineSize_ = static_cast<LONG>(lParam);
      return previous;
    }
    case TBM_GETLINESIZE: return lineSize_;
    case TBM_SETTIC: return SetTic(static_cast<LONG>(lParam));
    case TBM_GETTIC: return GetTic(static_cast<int>(wParam));
    case TBM_GETTICPOS: return TicCoordinate(static_cast<int>(wParam));
    case TBM_GETNUMTICS: return HasTics() ? static_cast<LRESULT>(TicPositions().size()) + 2 : 0;
    case TBM_SETTICFREQ: ticFrequency_ = static_cast<LONG>(wParam); Redraw(); return 0;
    case TBM_CLEARTICS: tics_.clear(); if (redraw) Redraw(); return 0;
    case TBM_SETSEL:
      selectionStart_ = static_cast<SHORT>(LOWORD(lParam));
      selectionEnd_ = static_cast<SHORT>(HIWORD(lParam));
      if (redraw) Redraw();
      return 0;
    case TBM_SETSELSTART: selectionStart_ = static_cast<LONG>(lParam); if (redraw) Redraw(); return 0;
    case TBM_SETSELEND: selectionEnd_ = static_cast<LONG>(lParam); if (redraw) Redraw(); return 0;
    case TBM_GETSELSTART: return selectionStart_;
    case TBM_GETSELEND: return selectionEnd_;
    case TBM_CLEARSEL: selectionStart_ = selectionEnd_ = 0; if (redraw) Redraw(); return 0;
    case TBM_GETTHUMBRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = ThumbRect();
      return 0;
    case TBM_GETCHANNELRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = ChannelRect();
      return 0;
    case TBM_SETTHUMBLENGTH: thumbLength_ = std::max(1, static_cast<int>(wParam)); Redraw(); return 0;
    case TBM_GETTHUMBLENGTH: return ThumbLength();
    // Inside a dialog the arrow keys would otherwise move the focus to another control and not
    // reach OnKeyDown.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: OnPaint(); return 0;
    // OnPaint covers the whole client area from its bitmap, so erasing beforehand would only
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
    case WM_ENABLE:
    // A repaint is enough after these changes, because size, style and enabled state are read
    // afresh while painting.
    case WM_STYLECHANGED: Redraw(); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: focused_ = message == WM_SETFOCUS; Redraw(); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnMouseDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_MOUSEMOVE: OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_LBUTTONUP: OnMouseUp(); return 0;
    case WM_CAPTURECHANGED:
      // Covers a drag cut short from outside, where no button release arrives. After a normal end
      // drag_ is already None and nothing happens.
      if (drag_ != Drag::None && reinterpret_cast<HWND>(lParam) != hwnd_) EndDrag();
      return 0;
    case WM_TIMER:
      if (wParam != kPageTimer) return 0;
      // Setting the same timer id replaces the longer first interval with the repeat interval.
      SetTimer(hwnd_, kPageTimer, kRepeatMs, nullptr);
      if (drag_ == Drag::Page) PageTowardMouse();
      return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam)); return 0;
    case WM_KEYUP:
      // The same keys that OnKeyDown acts on, so each key-driven change is closed with TB_ENDTRACK
      // when the key is released.
      if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR ||
          wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END) {
        Notify(TB_ENDTRACK);
      }
      return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace qc

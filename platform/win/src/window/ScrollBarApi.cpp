// SetScrollInfo and its family over the scroll data of windows and scroll
// bar controls.
#include <windows.h>

#include <climits>

#include "ScrollBarFrame.h"
#include "ScrollBarState.h"

using namespace qw::window;

namespace {

constexpr DWORD kErrorInvalidScrollBarRange = 1448;
constexpr DWORD kErrorNoScrollBars = 1447;

// SB_BOTH is left out because the scroll data is kept per bar; callers that accept it handle it
// themselves.
bool IsOneBar(int bar) { return bar == SB_HORZ || bar == SB_VERT || bar == SB_CTL; }

// Sets the last error itself, so callers just return their failure value. The handle is checked
// first and decides the error when both arguments are bad.
bool ValidTarget(HWND hwnd, int bar) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (!IsOneBar(bar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Older callers pass the record without nTrackPos.
bool ValidSize(UINT cbSize) { return cbSize == sizeof(SCROLLINFO) || cbSize == sizeof(SCROLLINFO) - sizeof(int); }

DWORD WindowStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// A scroll bar control is itself the bar and has no style bit to consult; a window's own bar is
// shown exactly when its style bit is set.
bool ShowsBar(HWND hwnd, int bar) {
  if (bar == SB_CTL) return true;
  return (WindowStyle(hwnd) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// A window's own bar appears when its range needs it and goes when it does
// not, unless the caller asked to keep it, disabled. Answers whether the bar
// is to be shown.
bool FollowRange(ScrollBarData& data, bool keepDisabled) {
  if (CanScroll(data)) {
    // Only the fully disabled state is lifted. A single arrow disabled through EnableScrollBar
    // stays disabled when the range changes.
    if (data.disabledArrows == ESB_DISABLE_BOTH) data.disabledArrows = ESB_ENABLE_BOTH;
    return true;
  }
  if (!keepDisabled) return false;
  data.disabledArrows = ESB_DISABLE_BOTH;
  return true;
}

// Answers whether the state changed, which becomes the result of EnableScrollBar. Setting the same
// arrows again stores nothing and draws nothing.
bool SetArrows(HWND hwnd, int bar, UINT arrows) {
  ScrollBarData data = ScrollBarOf(hwnd, bar);
  if (data.disabledArrows == arrows) return false;
  data.disabledArrows = arrows;
  StoreScrollBar(hwnd, bar, data);
  RedrawScrollBar(hwnd, bar);
  return true;
}

// The SB_ values returned are not negative, so -1 can mark an unknown object.
LONG BarObject(LONG idObject) {
  if (idObject == OBJID_VSCROLL) return SB_VERT;
  if (idObject == OBJID_HSCROLL) return SB_HORZ;
  if (idObject == OBJID_CLIENT) return SB_CTL;
  return -1;
}

DWORD PartState(const ScrollBarLayout& layout, ScrollPart part, bool pressed) {
  DWORD state = 0;
  const RECT r = PartRect(layout, part);
  if (IsRectEmpty(&r)) state |= STATE_SYSTEM_INVISIBLE;
  // A layout without a thumb means the bar cannot scroll, so every part is reported unavailable,
  // the arrows included.
  if (!layout.thumbLength) state |= STATE_SYSTEM_UNAVAILABLE;
  if (pressed) state |= STATE_SYSTEM_PRESSED;
  return state;
}

}  // namespace

WIN_EXTERN_C_BEGIN

int WINAPI SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) {
  if (!ValidTarget(hwnd, nBar)) return 0;
  if (!lpsi || !ValidSize(lpsi->cbSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  SCROLLINFO info = *lpsi;
  // The shorter record has no nTrackPos, so its bit is cleared before the mask reaches
  // ApplyScrollInfo.
  if (info.cbSize != sizeof(SCROLLINFO)) info.fMask &= ~SIF_TRACKPOS;
  ScrollBarData data = ScrollBarOf(hwnd, nBar);
  ApplyScrollInfo(data, info);
  // The page size counts as well, since it helps decide whether everything fits without scrolling.
  const bool rangeChanged = (info.fMask & (SIF_RANGE | SIF_PAGE)) != 0;
  // FollowRange may change the disabled arrows in `data`, so it has to run before the data is
  // stored. For a control its answer goes unused, but that change still applies.
  const bool show = rangeChanged && FollowRange(data, (info.fMask & SIF_DISABLENOSCROLL) != 0);
  StoreScrollBar(hwnd, nBar, data);
  // Showing or hiding resizes the client area; the window may set its
  // scroll data again from WM_SIZE, so the data is read back afterwards.
  if (rangeChanged && nBar != SB_CTL) ShowWindowScrollBar(hwnd, nBar, show);
  // The style is read afresh here, after the bar may have been shown or hidden, so a bar that has
  // just gone is not drawn.
  if (redraw && ShowsBar(hwnd, nBar)) RedrawScrollBar(hwnd, nBar);
  // The position returned is the stored one, which can differ from the one asked for if the window
  // set its scroll data again meanwhile.
  return ScrollBarOf(hwnd, nBar).pos;
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
  if (!ValidTarget(hwnd, nBar)) return FALSE;
  if (!lpsi || !ValidSize(lpsi->cbSize) || !(lpsi->fMask & SIF_ALL)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::optional<ScrollBarData> stored = FindScrollBar(hwnd, nBar);
  // A hidden bar still answers if data was ever stored for it; only a bar with neither data nor a
  // style bit is an error.
  if (!stored && !ShowsBar(hwnd, nBar)) {
    SetLastError(kErrorNoScrollBars);
    return FALSE;
  }
  const ScrollBarData data = stored.value_or(ScrollBarOf(hwnd, nBar));
  if (lpsi->fMask & SIF_RANGE) {
    lpsi->nMin = data.min;
    lpsi->nMax = data.max;
  }
  if (lpsi->fMask & SIF_PAGE) lpsi->nPage = data.page;
  if (lpsi->fMask & SIF_POS) lpsi->nPos = data.pos;
  // Written only when the caller's record has room for the field.
  if ((lpsi->fMask & SIF_TRACKPOS) && lpsi->cbSize == sizeof(SCROLLINFO)) {
    // Outside a drag there is no track position, so the current position stands in for it.
    lpsi->nTrackPos = data.tracking ? data.trackPos : data.pos;
  }
  return TRUE;
}

int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  if (!ValidTarget(hWnd, nBar)) return 0;
  // Read before the update, because SetScrollInfo returns the new position and this function
  // returns the old one.
  const int previous = ScrollBarOf(hWnd, nBar).pos;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, nPos, 0};
  SetScrollInfo(hWnd, nBar, &info, bRedraw);
  return previous;
}

int WINAPI GetScrollPos(HWND hWnd, int nBar) {
  if (!ValidTarget(hWnd, nBar)) return 0;
  return ScrollBarOf(hWnd, nBar).pos;
}

BOOL WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  if (!ValidTarget(hWnd, nBar)) return FALSE;
  // Subtracts in 64 bits because the difference may not fit an int. From 0 to INT_MAX is accepted;
  // from -1 to INT_MAX is one too many and is refused.
  if (static_cast<long long>(nMaxPos) - nMinPos > INT_MAX) {
    SetLastError(kErrorInvalidScrollBarRange);
    return FALSE;
  }
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
  SetScrollInfo(hWnd, nBar, &info, bRedraw);
  return TRUE;
}

BOOL WINAPI GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos) {
  if (!ValidTarget(hWnd, nBar) || !lpMinPos || !lpMaxPos) return FALSE;
  const std::optional<ScrollBarData> stored = FindScrollBar(hWnd, nBar);
  const ScrollBarData data = stored.value_or(ScrollBarOf(hWnd, nBar));
  // Unlike GetScrollInfo, a window with no such bar is no failure here: the range is reported as 0
  // to 0 and the call succeeds.
  const bool known = stored || ShowsBar(hWnd, nBar);
  *lpMinPos = known ? data.min : 0;
  *lpMaxPos = known ? data.max : 0;
  return TRUE;
}

BOOL WINAPI ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  switch (wBar) {
    // A control is shown or hidden as a window; for a window's own bars the style bits change
    // instead.
    case SB_CTL: ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE); return TRUE;
    case SB_HORZ:
    case SB_VERT:
    case SB_BOTH: ShowWindowScrollBar(hWnd, wBar, bShow != FALSE); return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

BOOL WINAPI EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
  const int flags = static_cast<int>(wSBflags);
  if (flags == SB_BOTH) {
    if (!IsWindow(hWnd)) return FALSE;
    // Both calls are made before the results are combined. Joined directly with ||, a change to
    // the horizontal bar would leave the vertical one untouched.
    const bool horizontal = SetArrows(hWnd, SB_HORZ, wArrows & ESB_DISABLE_BOTH);
    const bool vertical = SetArrows(hWnd, SB_VERT, wArrows & ESB_DISABLE_BOTH);
    return horizontal || vertical;
  }
  if (!ValidTarget(hWnd, flags)) return FALSE;
  return SetArrows(hWnd, flags, wArrows & ESB_DISABLE_BOTH);
}

BOOL WINAPI GetScrollBarInfo(HWND hwnd, LONG idObject, PSCROLLBARINFO psbi) {
  const LONG bar = BarObject(idObject);
  if (!psbi || psbi->cbSize != sizeof(SCROLLBARINFO) || bar < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!ValidTarget(hwnd, bar)) return FALSE;
  // Clearing the record would wipe the size the caller filled in, so it is kept and put back.
  const DWORD cbSize = psbi->cbSize;
  *psbi = SCROLLBARINFO{};
  psbi->cbSize = cbSize;
  ScrollBarLayout layout;
  ScrollBarData data;
  // A bar that is not shown is a valid answer: only the invisible state is set, the rest stays
  // zero.
  if (!CurrentScrollBarLayout(hwnd, bar, &layout, &data)) {
    psbi->rgstate[0] = STATE_SYSTEM_INVISIBLE;
    return TRUE;
  }
  psbi->rcScrollBar = layout.bar;
  psbi->dxyLineButton = layout.arrow;
  // The thumb is measured from the start of the bar, so the arrow is added to its track offset: an
  // arrow of 16, an offset of 20 and a length of 30 give 36 and 66.
  psbi->xyThumbTop = layout.arrow + layout.thumbOffset;
  psbi->xyThumbBottom = psbi->xyThumbTop + layout.thumbLength;
  psbi->rgstate[0] = IsBarEnabled(hwnd, bar) ? 0 : STATE_SYSTEM_UNAVAILABLE;
  const ScrollPart parts[] = {ScrollPart::LineUp, ScrollPart::PageUp, ScrollPart::Thumb, ScrollPart::PageDown,
                              ScrollPart::LineDown};
  // Entry 0 describes the whole bar, so the parts fill entries 1 to 5 in their order along the
  // bar.
  for (int i = 0; i < 5; ++i) psbi->rgstate[i + 1] = PartState(layout, parts[i], data.pressed == parts[i]);
  return TRUE;
}

WIN_EXTERN_C_END

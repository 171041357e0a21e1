/*
 * Shows one month as a grid of days and turns clicks into a selected date. Measure derives every
 * rectangle from the client size for both painting and hit testing, so what is drawn and what is
 * clicked agree. The month shown is kept apart from the selected date, so the arrows browse
 * without selecting. A chosen day is stored and reported to the notification target, first as
 * MCN_SELCHANGE and then as MCN_SELECT. While the window holds the mouse capture, a press outside
 * it is reported too, so that a drop-down owner can close it.
 */
#include "datetime/MonthCalendar.h"

#include "qc/ControlFont.h"

#include <algorithm>
#include <string>

#include "datetime/CalendarMath.h"
#include "qc/ControlClass.h"

namespace qc {
namespace {

const ControlClass monthCalendarClass{MONTHCAL_CLASSW, StatefulProc<MonthCalendar>, CS_DBLCLKS};

const wchar_t* const kMonthNames[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                      L"July",    L"August",   L"September", L"October", L"November", L"December"};
const wchar_t* const kDayLetters[] = {L"S", L"M", L"T", L"W", L"T", L"F", L"S"};

constexpr int kColumns = 7;
constexpr int kRows = 6;
constexpr int kTitleHeight = 24;
constexpr int kWeekdayHeight = 18;
constexpr int kArrowWidth = 20;
constexpr int kMinimumWidth = 7 * 24;
// 24 + 18 + 96 = 138 pixels high, next to a width of 168.
constexpr int kMinimumHeight = kTitleHeight + kWeekdayHeight + 6 * 16;

// With the capture held, a press left of or above the window has negative coordinates, which the
// casts to short preserve.
POINT PointFrom(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

}  // namespace

MonthCalendar::MonthCalendar(HWND hwnd, const CREATESTRUCTW* create)
    : hwnd_(hwnd), notifyTarget_(reinterpret_cast<HWND>(create->lpCreateParams)) {
  // A creator can name the window to notify in the creation parameter, as the date picker does.
  // Otherwise the parent is told.
  if (!notifyTarget_ || !IsWindow(notifyTarget_)) notifyTarget_ = create->hwndParent;
  GetLocalTime(&selected_);
  // Selections are plain dates at midnight, which is what InRange expects.
  selected_.wHour = selected_.wMinute = selected_.wSecond = selected_.wMilliseconds = 0;
  shownYear_ = selected_.wYear;
  shownMonth_ = selected_.wMonth;
  colors_[MCSC_BACKGROUND] = GetSysColor(COLOR_WINDOW);
  colors_[MCSC_TEXT] = GetSysColor(COLOR_WINDOWTEXT);
  colors_[MCSC_TITLEBK] = GetSysColor(COLOR_ACTIVECAPTION);
  colors_[MCSC_TITLETEXT] = GetSysColor(COLOR_CAPTIONTEXT);
  colors_[MCSC_MONTHBK] = GetSysColor(COLOR_WINDOW);
  colors_[MCSC_TRAILINGTEXT] = GetSysColor(COLOR_GRAYTEXT);
}

void MonthCalendar::Notify(NMHDR* header, UINT code) {
  header->hwndFrom = hwnd_;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd_));
  header->code = code;
  // The target may have been destroyed before the calendar.
  if (notifyTarget_ && IsWindow(notifyTarget_)) {
    SendMessageW(notifyTarget_, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
  }
}

HFONT MonthCalendar::Font() const { return FontOrDefault(font_); }

MonthCalendar::Layout MonthCalendar::Measure() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  Layout layout{};
  layout.title = RECT{0, 0, client.right, kTitleHeight};
  layout.previous = RECT{0, 0, kArrowWidth, kTitleHeight};
  layout.next = RECT{client.right - kArrowWidth, 0, client.right, kTitleHeight};
  layout.weekdays = RECT{0, kTitleHeight, client.right, kTitleHeight + kWeekdayHeight};
  // At least 1, because DayAt divides by the cell size. Integer division can leave a strip at the
  // right that belongs to no cell: a width of 170 gives 24-pixel cells and a grid of 168.
  layout.cellWidth = std::max<int>(1, client.right / kColumns);
  layout.cellHeight = std::max<int>(1, (client.bottom - layout.weekdays.bottom) / kRows);
  layout.grid = RECT{0, layout.weekdays.bottom, layout.cellWidth * kColumns,
                     layout.weekdays.bottom + layout.cellHeight * kRows};
  return layout;
}

int MonthCalendar::DayAt(POINT point) const {
  const Layout layout = Measure();
  if (!PtInRect(&layout.grid, point)) return 0;
  const int column = (point.x - layout.grid.left) / layout.cellWidth;
  const int row = (point.y - layout.grid.top) / layout.cellHeight;
  // May 2024 begins on a Wednesday, 3, so row 1, column 0 is 7 + 0 - 3 + 1 = 5, Sunday the 5th.
  // Row 0, column 0 gives -2, which lies before the month and becomes 0, no day.
  const int day = row * kColumns + column - DayOfWeek(shownYear_, shownMonth_, 1) + 1;
  return day >= 1 && day <= DaysInMonth(shownYear_, shownMonth_) ? day : 0;
}

bool MonthCalendar::InRange(const SYSTEMTIME& time) const {
  SYSTEMTIME low = range_[0];
  SYSTEMTIME high = range_[1];
  // Limits are widened to whole days: with a minimum of 10 May 14:30 the 10th can still be chosen,
  // though its own time is midnight.
  low.wHour = low.wMinute = low.wSecond = 0;
  high.wHour = 23;
  high.wMinute = high.wSecond = 59;
  if ((rangeFlags_ & GDTR_MIN) && CompareTimes(time, low) < 0) return false;
  if ((rangeFlags_ & GDTR_MAX) && CompareTimes(time, high) > 0) return false;
  return true;
}

void MonthCalendar::ShowMonth(int year, int month) {
  // Only one month beyond either end is handled, which is what the arrows pass: 0 becomes December
  // of the year before, 13 January of the next.
  if (month < 1) {
    month = 12;
    --year;
  } else if (month > 12) {
    month = 1;
    ++year;
  }
  // At the first or last year the month shown simply stays.
  if (year < kFirstYear || year > kLastYear) return;
  shownYear_ = year;
  shownMonth_ = month;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void MonthCalendar::Select(int day) {
  SYSTEMTIME chosen{};
  chosen.wYear = static_cast<WORD>(shownYear_);
  chosen.wMonth = static_cast<WORD>(shownMonth_);
  chosen.wDay = static_cast<WORD>(day);
  FixDayOfWeek(chosen);
  // A day out of range is dropped before anything is stored or sent.
  if (!InRange(chosen)) return;
  selected_ = chosen;
  InvalidateRect(hwnd_, nullptr, TRUE);
  // Copied because the member cannot be read if the target destroys this window during the first
  // notification.
  const HWND hwnd = hwnd_;
  NMSELCHANGE change{};
  change.stSelStart = change.stSelEnd = chosen;
  Notify(&change.nmhdr, MCN_SELCHANGE);
  if (!IsWindow(hwnd) || StateOf<MonthCalendar>(hwnd) != this) return;  // destroyed by the one told
  NMSELECT select{};
  select.stSelStart = select.stSelEnd = chosen;
  // Nothing here touches the object after this call, as the target may close or destroy the
  // calendar in answer.
  Notify(&select.nmhdr, MCN_SELECT);
}

void MonthCalendar::OnButtonDown(POINT point) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (!PtInRect(&client, point)) {
    // The press came from outside, so no day is meant. Only a calendar that holds the capture
    // reports it, and the date picker closes the drop-down on this code.
    if (GetCapture() == hwnd_) {
      NMHDR header{};
      Notify(&header, NM_RELEASEDCAPTURE);
    }
    return;
  }
  const Layout layout = Measure();
  if (PtInRect(&layout.previous, point)) {
    ShowMonth(shownYear_, shownMonth_ - 1);
  } else if (PtInRect(&layout.next, point)) {
    ShowMonth(shownYear_, shownMonth_ + 1);
  } else if (const int day = DayAt(point)) {
    Select(day);
  }
}

void MonthCalendar::Paint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd_, &paint);
  HGDIOBJ oldFont = SelectObject(dc, Font());
  const Layout layout = Measure();
  RECT client{};
  GetClientRect(hwnd_, &client);
  // The brushes are made anew for each painting because the colours can change by message, and
  // each is deleted once used.
  HBRUSH background = CreateSolidBrush(colors_[MCSC_MONTHBK]);
  FillRect(dc, &client, background);
  DeleteObject(background);
  HBRUSH titleBrush = CreateSolidBrush(colors_[MCSC_TITLEBK]);
  FillRect(dc, &layout.title, titleBrush);
  DeleteObject(titleBrush);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colors_[MCSC_TITLETEXT]);
  const std::wstring title = std::wstring(kMonthNames[shownMonth_ - 1]) + L" " + std::to_wstring(shownYear_);
  RECT titleText = layout.title;
  DrawTextW(dc, title.c_str(), -1, &titleText, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  RECT previous = layout.previous;
  RECT next = layout.next;
  DrawTextW(dc, L"<", -1, &previous, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  DrawTextW(dc, L">", -1, &next, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  SetTextColor(dc, colors_[MCSC_TEXT]);
  for (int column = 0; column < kColumns; ++column) {
    RECT cell{column * layout.cellWidth, layout.weekdays.top, (column + 1) * layout.cellWidth,
              layout.weekdays.bottom};
    DrawTextW(dc, kDayLetters[column], -1, &cell, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  const int first = DayOfWeek(shownYear_, shownMonth_, 1);
  const int days = DaysInMonth(shownYear_, shownMonth_);
  for (int day = 1; day <= days; ++day) {
    // The inverse of DayAt: for May 2024, day 5 has slot 3 + 5 - 1 = 7, so row 1, column 0. The
    // largest slot is 6 + 31 - 1 = 36, in the sixth row, so six rows always suffice.
    const int slot = first + day - 1;
    RECT cell{layout.grid.left + (slot % kColumns) * layout.cellWidth,
              layout.grid.top + (slot / kColumns) * layout.cellHeight, 0, 0};
    cell.right = cell.left + layout.cellWidth;
    cell.bottom = cell.top + layout.cellHeight;
    // The year and month must match as well, or the same day number would be marked in every month
    // browsed.
    const bool selected = selected_.wYear == shownYear_ && selected_.wMonth == shownMonth_ && selected_.wDay == day;
    if (selected) FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : colors_[MCSC_TEXT]);
    const std::wstring number = std::to_wstring(day);
    DrawTextW(dc, number.c_str(), -1, &cell, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  SelectObject(dc, oldFont);
  EndPaint(hwnd_, &paint);
}

LRESULT MonthCalendar::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE:
      // As a popup the calendar must not take activation on a click: the picker would lose the
      // focus and close it before a day is chosen. The click itself is still delivered.
      if (GetWindowLongW(hwnd, GWL_STYLE) & WS_POPUP) return MA_NOACTIVATE;
      break;
    case WM_LBUTTONDOWN: OnButtonDown(PointFrom(lParam)); return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case MCM_GETCURSEL: {
      auto* time = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (!time) return FALSE;
      *time = selected_;
      return TRUE;
    }
    case MCM_SETCURSEL: {
      const auto* time = reinterpret_cast<const SYSTEMTIME*>(lParam);
      if (!time) return FALSE;
      SYSTEMTIME date = *time;
      // The time of day is cleared first, so whatever the caller left there cannot fail the
      // validity test.
      date.wHour = date.wMinute = date.wSecond = date.wMilliseconds = 0;
      if (!IsValidTime(date) || !InRange(date)) return FALSE;
      FixDayOfWeek(date);
      selected_ = date;
      // Brings the new date into view and also does the repainting.
      ShowMonth(date.wYear, date.wMonth);
      return TRUE;
    }
    case MCM_SETCOLOR: {
      // The index goes straight into colors_, so anything past the last MCSC value is refused with
      // -1.
      if (wParam > MCSC_TRAILINGTEXT) return static_cast<LRESULT>(-1);
      const COLORREF previous = colors_[wParam];
      colors_[wParam] = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous;
    }
    case MCM_GETCOLOR: return wParam > MCSC_TRAILINGTEXT ? static_cast<LRESULT>(-1) : colors_[wParam];
    case MCM_GETMINREQRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return FALSE;
      *rect = RECT{0, 0, kMinimumWidth, kMinimumHeight};
      return TRUE;
    }
    case MCM_SETRANGE: {
      const auto* range = reinterpret_cast<const SYSTEMTIME*>(lParam);
      // A null range is accepted when no flag is set, which removes both limits.
      if (!range && wParam) return FALSE;
      rangeFlags_ = static_cast<DWORD>(wParam) & (GDTR_MIN | GDTR_MAX);
      if (rangeFlags_ & GDTR_MIN) range_[0] = range[0];
      if (rangeFlags_ & GDTR_MAX) range_[1] = range[1];
      return TRUE;
    }
    case MCM_GETRANGE: {
      auto* range = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (range) {
        // A limit whose flag is off may hold an old value; the returned flags tell which entries
        // count.
        range[0] = range_[0];
        range[1] = range_[1];
      }
      return rangeFlags_;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace qc

/*
 * Runs a date-time edit window: Handle receives the messages and passes them to input, painting or
 * the drop-down calendar. Keys, clicks and calendar picks that alter the time end in ChangeByUser,
 * which clamps, stores, repaints and notifies the parent, while times and ranges set by message
 * are stored without a notification. The focused field is an index into the format's field list,
 * so a new pattern has to reset it. The calendar window is created at the first drop, then hidden
 * and reused until the picker is destroyed. A parent may destroy the picker while handling a
 * notification.
 */
#include "datetime/DateTimePicker.h"

#include "qc/ControlFont.h"

#include <algorithm>

#include "datetime/CalendarMath.h"
#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {
namespace {

// With CS_DBLCLKS the second press of a quick pair arrives as WM_LBUTTONDBLCLK. Handle sends it to
// OnButtonDown as well, so fast clicks on the arrows each count as a step.
const ControlClass pickerClass{DATETIMEPICK_CLASSW, StatefulProc<DateTimePicker>, CS_DBLCLKS};

constexpr int kFrame = 2;
constexpr int kCheckSize = 13;
constexpr int kTextGap = 2;

// The casts to short keep the sign: a low word of 0xFFFF is -1, not 65535.
POINT PointFrom(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

}  // namespace

DateTimePicker::DateTimePicker(HWND hwnd, const CREATESTRUCTW* create)
    : hwnd_(hwnd), style_(static_cast<DWORD>(create->style)), format_(L"") {
  GetLocalTime(&time_);
  time_.wMilliseconds = 0;
  // The pattern depends on style_, which is already set here. No field is focused yet; WM_SETFOCUS
  // or SetPattern chooses one.
  format_ = DateTimeFormat(DefaultPattern());
  // These zeros are not sent to the calendar, because DropCalendar skips colours whose
  // calendarColorSet_ flag is off.
  for (int i = 0; i < 6; ++i) calendarColors_[i] = 0;
}

HFONT DateTimePicker::Font() const { return FontOrDefault(font_); }

std::wstring DateTimePicker::DefaultPattern() const {
  // These styles share bits with others, so the whole mask is compared: DTS_TIMEFORMAT contains
  // the DTS_UPDOWN bit, and a plain bit test would take an up-down date picker for a time picker.
  // DTS_SHORTDATECENTURYFORMAT contains the DTS_LONGDATEFORMAT bit and so has to be tested before
  // it.
  if ((style_ & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return L"HH:mm:ss";
  if ((style_ & DTS_SHORTDATECENTURYFORMAT) == DTS_SHORTDATECENTURYFORMAT) return L"yyyy-MM-dd";
  if (style_ & DTS_LONGDATEFORMAT) return L"dddd, MMMM dd, yyyy";
  return L"yyyy-MM-dd";
}

void DateTimePicker::SetPattern(const std::wstring& pattern) {
  // The pattern is kept as given, even when empty, so that WM_STYLECHANGED can call this again and
  // get the default of the new style.
  pattern_ = pattern;
  format_ = DateTimeFormat(pattern_.empty() ? DefaultPattern() : pattern_);
  // The old index and half-typed number belong to the previous field list.
  focusedField_ = FirstEditableField();
  typedDigits_ = 0;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

std::wstring DateTimePicker::Text() const { return format_.Text(time_); }

// ---- Time and range ------------------------------------------------------------------

LRESULT DateTimePicker::SetTime(WPARAM flag, const SYSTEMTIME* time) {
  if (flag == GDT_NONE) {
    // Only a picker with DTS_SHOWNONE can be emptied. time_ keeps its value and shows again once
    // the box is checked.
    if (!ShowsNone()) return FALSE;
    checked_ = false;
    InvalidateRect(hwnd_, nullptr, TRUE);
    return TRUE;
  }
  if (flag != GDT_VALID || time == nullptr || !IsValidTime(*time)) return FALSE;
  SYSTEMTIME value = *time;
  // A time outside the range is refused, not moved to the limit: Clamped returns a different time
  // only when a limit was crossed.
  if (CompareTimes(Clamped(value), value) != 0) return FALSE;
  FixDayOfWeek(value);
  time_ = value;
  checked_ = true;
  typedDigits_ = 0;
  InvalidateRect(hwnd_, nullptr, TRUE);
  return TRUE;
}

LRESULT DateTimePicker::SetRange(DWORD flags, const SYSTEMTIME* range) {
  flags &= GDTR_MIN | GDTR_MAX;
  // Both limits are checked before either is stored, so a failed call leaves the old range whole.
  // With no flags set, range may be null and the call removes the limits.
  if (flags && range == nullptr) return FALSE;
  if ((flags & GDTR_MIN) && !IsValidTime(range[0])) return FALSE;
  if ((flags & GDTR_MAX) && !IsValidTime(range[1])) return FALSE;
  rangeFlags_ = flags;
  if (flags & GDTR_MIN) range_[0] = range[0];
  if (flags & GDTR_MAX) range_[1] = range[1];
  // The current time may move to a limit here, and the parent learns of it only by asking.
  time_ = Clamped(time_);
  InvalidateRect(hwnd_, nullptr, TRUE);
  return TRUE;
}

SYSTEMTIME DateTimePicker::Clamped(SYSTEMTIME time) const {
  // The minimum is applied first, so if it lies above the maximum the result is the maximum.
  // Limits count with their time of day, not just the date.
  if ((rangeFlags_ & GDTR_MIN) && CompareTimes(time, range_[0]) < 0) time = range_[0];
  if ((rangeFlags_ & GDTR_MAX) && CompareTimes(time, range_[1]) > 0) time = range_[1];
  FixDayOfWeek(time);
  return time;
}

void DateTimePicker::ChangeByUser(const SYSTEMTIME& time) {
  const SYSTEMTIME value = Clamped(time);
  // Compared after clamping: a step past the limit that lands back on the current time sends
  // nothing.
  if (CompareTimes(value, time_) == 0) return;
  time_ = value;
  InvalidateRect(hwnd_, nullptr, TRUE);
  NotifyChange();
}

void DateTimePicker::SetChecked(bool checked) {
  if (!ShowsNone() || checked == checked_) return;
  checked_ = checked;
  InvalidateRect(hwnd_, nullptr, TRUE);
  NotifyChange();
}

// A handle value can be reused for another window, so the state behind it must also be this
// object. Callers pass a copy of hwnd_ taken before the notification, because the member cannot be
// read once the picker is gone.
bool DateTimePicker::Alive(HWND hwnd) const { return IsWindow(hwnd) && StateOf<DateTimePicker>(hwnd) == this; }

bool DateTimePicker::NotifyChange() {
  const HWND hwnd = hwnd_;
  NMDATETIMECHANGE change{};
  change.dwFlags = checked_ ? GDT_VALID : GDT_NONE;
  // The time is sent along even with GDT_NONE, so the flag decides whether it counts.
  change.st = time_;
  NotifyParent(hwnd, &change.nmhdr, DTN_DATETIMECHANGE);
  return Alive(hwnd);
}

// ---- Fields and input ------------------------------------------------------------------

int DateTimePicker::FirstEditableField() const {
  // The result is -1 when the pattern holds only literals; MoveFocus, StepField and TypeDigit then
  // do nothing.
  const auto& fields = format_.Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].Editable()) return static_cast<int>(i);
  }
  return -1;
}

void DateTimePicker::MoveFocus(int direction) {
  const auto& fields = format_.Fields();
  const int count = static_cast<int>(fields.size());
  if (count == 0 || focusedField_ < 0) return;
  int index = focusedField_;
  for (int step = 0; step < count; ++step) {
    // Adding count keeps the index from going negative. In "yyyy-MM-dd", whose entries are 0 to 4,
    // Left from the year goes to 4, the day, and Right goes over the literal at 1 to the month at
    // 2. With a single editable field the loop comes back to it.
    index = (index + direction + count) % count;
    if (fields[index].Editable()) break;
  }
  focusedField_ = index;
  typedDigits_ = 0;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void DateTimePicker::StepField(int delta) {
  if (focusedField_ < 0 || !checked_) return;
  typedDigits_ = 0;
  // The step is made on a copy, so ChangeByUser can still compare it with the old time_.
  SYSTEMTIME value = time_;
  DateTimeFormat::Step(format_.Fields()[focusedField_], value, delta);
  ChangeByUser(value);
}

// Digits build a number for the focused field; a number the field cannot take
// waits for more digits, and after the field's last digit typing starts over.
void DateTimePicker::TypeDigit(int digit) {
  if (focusedField_ < 0 || !checked_) return;
  const DateTimeField& field = format_.Fields()[focusedField_];
  const int maxDigits = DateTimeFormat::MaxDigits(field);
  if (maxDigits == 0) return;
  // A full number is finished, so the next digit begins a new one.
  if (typedDigits_ >= maxDigits) typedDigits_ = 0;
  const int typed = typedDigits_ == 0 ? digit : typedValue_ * 10 + digit;
  SYSTEMTIME value = time_;
  if (DateTimeFormat::SetNumber(field, value, typed)) {
    // The typed number is kept apart from time_, which clamping may change. With a minimum in
    // October 2024 and December shown, typing 1 moves the time to the minimum, yet a following 2
    // still makes 12.
    typedValue_ = typed;
    ++typedDigits_;
    ChangeByUser(value);
    return;
  }
  // Refused for now, but more digits may fit: 2, 20 and 202 are no valid four-digit year, and 2024
  // is. Likewise 0 in a day field waits for the 5 of "05".
  if (typedDigits_ + 1 < maxDigits) {
    typedValue_ = typed;
    ++typedDigits_;
    return;
  }
  // No digit is left to mend the number, so the last one starts a new number: in a month field 1
  // then 5 makes 15, which is refused, and 5 sets May. value is still unchanged after the refusal.
  typedValue_ = digit;
  typedDigits_ = 1;
  if (DateTimeFormat::SetNumber(field, value, digit)) ChangeByUser(value);
}

void DateTimePicker::OnKeyDown(UINT vk) {
  switch (vk) {
    case VK_LEFT: MoveFocus(-1); break;
    case VK_RIGHT: MoveFocus(1); break;
    case VK_UP: StepField(1); break;
    case VK_DOWN: StepField(-1); break;
    // Without DTS_SHOWNONE, SetChecked ignores this.
    case VK_SPACE: SetChecked(!checked_); break;
    case VK_F4:
      if (calendar_ && IsWindowVisible(calendar_)) {
        CloseCalendar();
      } else {
        DropCalendar();
      }
      break;
    case VK_ESCAPE:
    case VK_RETURN: CloseCalendar(); break;
    default: break;
  }
}

int DateTimePicker::FieldAt(POINT point) const {
  HDC dc = GetDC(hwnd_);
  // Text widths depend on the selected font, so it has to be the one Paint uses or clicks would
  // hit the wrong field.
  HGDIOBJ old = SelectObject(dc, Font());
  const std::vector<RECT> rects = FieldRects(dc);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  for (size_t i = 0; i < rects.size(); ++i) {
    // Only the horizontal position counts, so a click above or below the text still finds its
    // field. Literals are passed over.
    if (point.x >= rects[i].left && point.x < rects[i].right && format_.Fields()[i].Editable()) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void DateTimePicker::OnButtonDown(POINT point) {
  // Focus comes first, because WM_SETFOCUS may choose the first editable field; the clicked field
  // then replaces it.
  if (GetFocus() != hwnd_) SetFocus(hwnd_);
  const RECT check = CheckRect();
  const RECT button = ButtonRect();
  if (ShowsNone() && PtInRect(&check, point)) {
    SetChecked(!checked_);
  } else if (PtInRect(&button, point)) {
    if (UpDown()) {
      // Splits the button at the same height as Paint does: the upper half steps up, the lower
      // half down.
      StepField(point.y < (button.top + button.bottom) / 2 ? 1 : -1);
    } else {
      DropCalendar();
    }
  } else if (const int field = FieldAt(point); field >= 0) {
    focusedField_ = field;
    typedDigits_ = 0;
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
}

// ---- Drop-down calendar ------------------------------------------------------------------

bool DateTimePicker::CanDrop() const { return !UpDown() && IsWindowEnabled(hwnd_); }

void DateTimePicker::DropCalendar() {
  if (!CanDrop() || (calendar_ && IsWindowVisible(calendar_))) return;
  if (!calendar_) {
    // The last argument makes the picker the window that MonthCalendar notifies. The size is zero
    // until the calendar has been asked how much room it needs.
    calendar_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, MONTHCAL_CLASSW, L"", WS_POPUP | WS_BORDER, 0, 0, 0,
                                0, hwnd_, nullptr, nullptr, hwnd_);
    if (!calendar_) return;
  }
  // Font, colours, range and date are sent at every drop, so settings changed since the last one
  // take effect.
  if (calendarFont_) SendMessageW(calendar_, WM_SETFONT, reinterpret_cast<WPARAM>(calendarFont_), FALSE);
  for (int i = 0; i < 6; ++i) {
    if (calendarColorSet_[i]) SendMessageW(calendar_, MCM_SETCOLOR, i, calendarColors_[i]);
  }
  // The range goes before the date, since the calendar checks a selection against its range and an
  // old one could refuse time_.
  SendMessageW(calendar_, MCM_SETRANGE, rangeFlags_, reinterpret_cast<LPARAM>(range_));
  SendMessageW(calendar_, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&time_));
  RECT size{};
  SendMessageW(calendar_, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&size));
  // The calendar reports its client area; two more pixels each way make room for the WS_BORDER
  // frame.
  const int width = size.right + 2;
  const int height = size.bottom + 2;
  RECT window{};
  GetWindowRect(hwnd_, &window);
  const int left = (style_ & DTS_RIGHTALIGN) ? window.right - width : window.left;
  // Placed and sized while still hidden, so it does not appear at its old position.
  SetWindowPos(calendar_, HWND_TOPMOST, left, window.bottom, width, height, SWP_NOACTIVATE);
  const HWND hwnd = hwnd_;
  NMHDR header{};
  NotifyParent(hwnd, &header, DTN_DROPDOWN);
  // The handler of DTN_DROPDOWN may have destroyed the picker or the calendar. Alive is asked
  // first, before any member is read.
  if (!Alive(hwnd) || !calendar_ || !IsWindow(calendar_)) return;
  SetWindowPos(calendar_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // With the capture, clicks elsewhere reach the calendar too; it answers those outside itself
  // with NM_RELEASEDCAPTURE, which closes it.
  SetCapture(calendar_);
}

// The calendar is hidden rather than destroyed: it may be in the middle of
// its own click when it closes.
void DateTimePicker::CloseCalendar() {
  // Several paths lead here for one closing, such as a pick or a loss of focus. The test for
  // visibility makes the later calls do nothing, so DTN_CLOSEUP is not repeated.
  if (!calendar_ || !IsWindowVisible(calendar_)) return;
  // A capture held by another window is left alone.
  if (GetCapture() == calendar_) ReleaseCapture();
  ShowWindow(calendar_, SW_HIDE);
  NMHDR header{};
  NotifyParent(hwnd_, &header, DTN_CLOSEUP);
}

LRESULT DateTimePicker::OnCalendarNotify(const NMHDR* header) {
  const HWND hwnd = hwnd_;
  if (header->code == MCN_SELECT) {
    const auto* select = reinterpret_cast<const NMSELECT*>(header);
    // Only the date is taken from the calendar; the time of day stays as it was.
    SYSTEMTIME value = time_;
    value.wYear = select->stSelStart.wYear;
    value.wMonth = select->stSelStart.wMonth;
    value.wDay = select->stSelStart.wDay;
    const bool wasChecked = checked_;
    checked_ = true;
    // Picking the date already held in an unchecked picker changes just the check mark.
    // ChangeByUser would see equal times and stay silent, so the parent is told here.
    if (CompareTimes(Clamped(value), time_) == 0 && !wasChecked) {
      NotifyChange();
    } else {
      ChangeByUser(value);
    }
    // The notification above may have ended the picker, so its members are off limits until this
    // check.
    if (Alive(hwnd)) CloseCalendar();
  } else if (header->code == NM_RELEASEDCAPTURE) {
    CloseCalendar();
  }
  return 0;
}

// ---- Geometry and painting ----------------------------------------------------------------

RECT DateTimePicker::CheckRect() const {
  // An empty rectangle at the frame lets TextRect use its right edge in both cases: text starts at
  // 2 + 2 = 4 without a box and at 17 + 2 = 19 with one.
  if (!ShowsNone()) return RECT{kFrame, kFrame, kFrame, kFrame};
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int top = std::max(kFrame, (static_cast<int>(client.bottom) - kCheckSize) / 2);
  return RECT{kFrame + 2, top, kFrame + 2 + kCheckSize, top + kCheckSize};
}

RECT DateTimePicker::ButtonRect() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int width = GetSystemMetrics(SM_CXVSCROLL);
  // In a very narrow window the left edge stops at the frame.
  return RECT{std::max<int>(kFrame, client.right - kFrame - width), kFrame, client.right - kFrame,
              client.bottom - kFrame};
}

RECT DateTimePicker::TextRect() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return RECT{CheckRect().right + kTextGap, kFrame, ButtonRect().left - 1, client.bottom - kFrame};
}

std::vector<RECT> DateTimePicker::FieldRects(HDC dc) const {
  const RECT text = TextRect();
  // Literals get a rectangle too, so an index here is the same index in Fields(). Paint and
  // FieldAt both rely on that.
  std::vector<RECT> rects;
  int x = text.left;
  for (const auto& field : format_.Fields()) {
    const std::wstring shown = format_.FieldText(field, time_);
    SIZE size{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    rects.push_back(RECT{x, text.top, x + size.cx, text.bottom});
    x += size.cx;
  }
  return rects;
}

void DateTimePicker::Paint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd_, &paint);
  HGDIOBJ oldFont = SelectObject(dc, Font());
  RECT client{};
  GetClientRect(hwnd_, &client);
  const bool enabled = IsWindowEnabled(hwnd_) != FALSE;
  // Covers the whole client area, which is why WM_ERASEBKGND can report the background as done.
  FillRect(dc, &client, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  RECT frame = client;
  DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
  if (ShowsNone()) {
    RECT check = CheckRect();
    DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | (checked_ ? DFCS_CHECKED : 0));
  }
  SetBkMode(dc, TRANSPARENT);
  // An unchecked or disabled picker shows its text in grey and no highlight.
  const bool active = enabled && checked_;
  const std::vector<RECT> rects = FieldRects(dc);
  const auto& fields = format_.Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const bool highlighted = active && focused_ && static_cast<int>(i) == focusedField_;
    if (highlighted) FillRect(dc, &rects[i], GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : active ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    const std::wstring shown = format_.FieldText(fields[i], time_);
    RECT rect = rects[i];
    // DT_NOPREFIX shows an ampersand from a literal as it is instead of underlining the next
    // letter.
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  RECT button = ButtonRect();
  const UINT inactive = enabled ? 0 : DFCS_INACTIVE;
  if (UpDown()) {
    RECT upper = button;
    upper.bottom = (button.top + button.bottom) / 2;
    RECT lower = button;
    lower.top = upper.bottom;
    DrawFrameControl(dc, &upper, DFC_SCROLL, DFCS_SCROLLUP | inactive);
    DrawFrameControl(dc, &lower, DFC_SCROLL, DFCS_SCROLLDOWN | inactive);
  } else {
    DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | inactive);
  }
  // The font must not stay selected in the device context, as its owner may delete it later.
  SelectObject(dc, oldFont);
  EndPaint(hwnd_, &paint);
}

// ---- Messages ---------------------------------------------------------------------------------

LRESULT DateTimePicker::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // The calendar may already be gone, hence the test before destroying it.
      if (calendar_ && IsWindow(calendar_)) DestroyWindow(calendar_);
      calendar_ = nullptr;
      return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_ENABLE:
      if (!wParam) CloseCalendar();
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_STYLECHANGED:
      if (wParam == static_cast<WPARAM>(GWL_STYLE)) {
        // The default pattern depends on the style, so the format is built again; a pattern set by
        // message stays in force.
        style_ = reinterpret_cast<const STYLESTRUCT*>(lParam)->styleNew;
        SetPattern(pattern_);
      }
      return 0;
    // Without these a dialog would take the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: {
      focused_ = true;
      // A field chosen earlier is kept when the focus returns.
      if (focusedField_ < 0) focusedField_ = FirstEditableField();
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR header{};
      NotifyParent(hwnd, &header, NM_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      focused_ = false;
      typedDigits_ = 0;
      CloseCalendar();
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR header{};
      NotifyParent(hwnd, &header, NM_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(PointFrom(lParam)); return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam)); return 0;
    case WM_SYSKEYDOWN:
      // Alt+Down opens the calendar; other Alt combinations go on to the default handling.
      if (wParam == VK_DOWN) {
        DropCalendar();
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam >= L'0' && wParam <= L'9') TypeDigit(static_cast<int>(wParam - L'0'));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && calendar_ && header->hwndFrom == calendar_) return OnCalendarNotify(header);
      break;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      if (!buffer || wParam == 0) return 0;
      const std::wstring text = Text();
      // wParam counts the terminating null as well: a buffer of 5 receives "2024" from
      // "2024-05-17", and the result is 4.
      const size_t copied = std::min<size_t>(text.size(), wParam - 1);
      std::copy_n(text.begin(), copied, buffer);
      buffer[copied] = L'\0';
      return static_cast<LRESULT>(copied);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(Text().size());
    // The text is derived from the time and the pattern, so it cannot be set directly.
    case WM_SETTEXT: return FALSE;

    case DTM_GETSYSTEMTIME: {
      auto* time = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (!time) return GDT_ERROR;
      *time = time_;
      return checked_ ? GDT_VALID : GDT_NONE;
    }
    case DTM_SETSYSTEMTIME: return SetTime(wParam, reinterpret_cast<const SYSTEMTIME*>(lParam));
    case DTM_GETRANGE: {
      auto* range = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (range) {
        // A limit that is not set is returned as all zeros, and the returned flags tell which ones
        // count.
        range[0] = (rangeFlags_ & GDTR_MIN) ? range_[0] : SYSTEMTIME{};
        range[1] = (rangeFlags_ & GDTR_MAX) ? range_[1] : SYSTEMTIME{};
      }
      return rangeFlags_;
    }
    case DTM_SETRANGE: return SetRange(static_cast<DWORD>(wParam), reinterpret_cast<const SYSTEMTIME*>(lParam));
    case DTM_SETFORMATW:
      // A null pattern goes back to the default of the style.
      SetPattern(lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"");
      return TRUE;
    case DTM_SETFORMATA: {
      const auto* narrow = reinterpret_cast<LPCSTR>(lParam);
      std::wstring wide;
      if (narrow) {
        const int length = MultiByteToWideChar(CP_ACP, 0, narrow, -1, nullptr, 0);
        if (length > 0) {
          // With -1 as input length the count includes the terminating null, so the string is
          // sized for it and then shortened by one.
          wide.resize(static_cast<size_t>(length));
          MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide.data(), length);
          wide.resize(static_cast<size_t>(length - 1));
        }
      }
      SetPattern(wide);
      return TRUE;
    }
    case DTM_GETMONTHCAL: {
      const bool dropped = calendar_ && IsWindowVisible(calendar_);
      return reinterpret_cast<LRESULT>(dropped ? calendar_ : nullptr);
    }
    case DTM_SETMCCOLOR: {
      // MCSC_TRAILINGTEXT is the highest index of the six-entry arrays. A new colour reaches the
      // calendar at its next drop.
      if (wParam > MCSC_TRAILINGTEXT) return static_cast<LRESULT>(-1);
      const COLORREF previous = calendarColors_[wParam];
      calendarColors_[wParam] = static_cast<COLORREF>(lParam);
      calendarColorSet_[wParam] = true;
      return previous;
    }
    case DTM_GETMCCOLOR: return wParam > MCSC_TRAILINGTEXT ? static_cast<LRESULT>(-1) : calendarColors_[wParam];
    case DTM_SETMCFONT: calendarFont_ = reinterpret_cast<HFONT>(wParam); return 0;
    case DTM_GETMCFONT: return reinterpret_cast<LRESULT>(calendarFont_);
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace qc

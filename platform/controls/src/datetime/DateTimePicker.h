// The date-time picker window ("SysDateTimePick32"): the time shown in a
// display format as fields, one of them focused. Left and Right move between
// fields, Up and Down step the focused field (wrapping within it) and digits
// type into it; each change the user makes is reported with
// DTN_DATETIMECHANGE. Date pickers drop a month calendar down.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "datetime/DateTimeFormat.h"

namespace qc {

class DateTimePicker {
 public:
  DateTimePicker(HWND hwnd, const CREATESTRUCTW* create);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  std::wstring DefaultPattern() const;
  void SetPattern(const std::wstring& pattern);
  std::wstring Text() const;

  // ---- Time and range ---------------------------------------------------------
  LRESULT SetTime(WPARAM flag, const SYSTEMTIME* time);
  LRESULT SetRange(DWORD flags, const SYSTEMTIME* range);
  SYSTEMTIME Clamped(SYSTEMTIME time) const;
  void ChangeByUser(const SYSTEMTIME& time);
  void SetChecked(bool checked);
  // False when the parent destroyed the picker while handling it.
  bool NotifyChange();
  bool Alive(HWND hwnd) const;

  // ---- Fields and input ----------------------------------------------------------
  int FirstEditableField() const;
  void MoveFocus(int direction);
  void StepField(int delta);
  void TypeDigit(int digit);
  void OnKeyDown(UINT vk);
  void OnButtonDown(POINT point);
  int FieldAt(POINT point) const;

  // ---- Drop-down calendar ------------------------------------------------------------
  bool CanDrop() const;
  void DropCalendar();
  void CloseCalendar();
  LRESULT OnCalendarNotify(const NMHDR* header);

  // ---- Geometry and painting ---------------------------------------------------------
  RECT CheckRect() const;
  RECT ButtonRect() const;
  RECT TextRect() const;
  std::vector<RECT> FieldRects(HDC dc) const;
  void Paint();
  HFONT Font() const;

  bool ShowsNone() const { return (style_ & DTS_SHOWNONE) != 0; }
  bool UpDown() const { return (style_ & DTS_UPDOWN) != 0; }

  HWND hwnd_;
  DWORD style_;
  DateTimeFormat format_;
  std::wstring pattern_;  // empty: the style's format
  SYSTEMTIME time_{};
  bool checked_ = true;
  DWORD rangeFlags_ = 0;
  SYSTEMTIME range_[2]{};
  int focusedField_ = -1;
  int typedValue_ = 0;
  int typedDigits_ = 0;
  bool focused_ = false;
  HFONT font_ = nullptr;
  HFONT calendarFont_ = nullptr;
  HWND calendar_ = nullptr;
  COLORREF calendarColors_[6];
  bool calendarColorSet_[6] = {};
};

}  // namespace qc

// The month calendar window ("SysMonthCal32"): one month as a grid of days
// under a title with buttons to the previous and next month. A click on a day
// selects it (MCN_SELCHANGE, then MCN_SELECT). A calendar that holds the
// capture (the date-time picker's drop-down) reports a press outside itself
// with NM_RELEASEDCAPTURE. Notifications go to the window given as creation
// parameter, else to the parent.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace qc {

class MonthCalendar {
 public:
  MonthCalendar(HWND hwnd, const CREATESTRUCTW* create);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct Layout {
    RECT title;
    RECT previous;
    RECT next;
    RECT weekdays;
    RECT grid;
    int cellWidth;
    int cellHeight;
  };

  Layout Measure() const;
  void Notify(NMHDR* header, UINT code);
  // Day of the shown month at a client point; 0 when none.
  int DayAt(POINT point) const;
  void Select(int day);
  void ShowMonth(int year, int month);
  void OnButtonDown(POINT point);
  bool InRange(const SYSTEMTIME& time) const;
  void Paint();
  HFONT Font() const;

  HWND hwnd_;
  HWND notifyTarget_;
  SYSTEMTIME selected_{};
  int shownYear_;
  int shownMonth_;
  COLORREF colors_[6];
  DWORD rangeFlags_ = 0;
  SYSTEMTIME range_[2]{};
  HFONT font_ = nullptr;
};

}  // namespace qc

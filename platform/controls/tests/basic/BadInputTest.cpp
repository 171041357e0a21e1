/*
 * Sends malformed messages to five kinds of control and compares each answer with the expected
 * failure value, then checks that neither a caller's buffer nor the up-down control's buddy was
 * changed.
 */
#include "BasicFixture.h"

namespace {

using BadInputTest = BasicFixture;

// Messages with missing or out-of-range arguments fail without touching memory.
TEST_F(BadInputTest, NullAndOutOfRangeArgumentsAreRefused) {
  HWND tab = Make(WC_TABCONTROLW, 0, 1, RECT{0, 0, 200, 100});
  HWND updown = Make(UPDOWN_CLASSW, 0, 2, RECT{0, 0, 16, 20});
  HWND bar = Make(WC_SCROLLBARW, SBS_HORZ, 3, RECT{0, 0, 100, 17});
  HWND progress = Make(PROGRESS_CLASSW, 0, 4, RECT{0, 0, 100, 17});
  HWND button = Make(WC_BUTTONW, BS_PUSHBUTTON, 5, RECT{0, 0, 50, 20});
  TCITEMW one{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(L"One"), 0, 0, 0};
  // A real item at index 0 ensures that the null-pointer cases fail for their pointer and not for
  // a missing tab.
  SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&one));
  wchar_t text[1] = {L'x'};
  // The buffer claims a length of zero, so the query succeeds but may not write even a terminator;
  // the x is the marker checked below.
  TCITEMW emptyBuffer{TCIF_TEXT, 0, 0, text, 0, 0, 0};
  struct Case {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
  };
  const Case cases[] = {
      {tab, TCM_INSERTITEMW, 0, 0, -1},
      {tab, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&emptyBuffer), TRUE},
      {tab, TCM_GETITEMW, 0, 0, FALSE},
      {tab, TCM_SETITEMW, 5, 0, FALSE},
      {tab, TCM_GETITEMRECT, 0, 0, FALSE},
      {tab, TCM_HITTEST, 0, 0, -1},
      {tab, TCM_SETCURSEL, static_cast<WPARAM>(-1), 0, -1},
      {updown, UDM_SETACCEL, 0, 0, FALSE},
      {updown, UDM_SETBASE, 7, 0, 0},
      {updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(reinterpret_cast<HWND>(0x7fff0000)), 0, 0},
      {bar, SBM_GETRANGE, 0, 0, 0},
      {bar, SBM_SETSCROLLINFO, TRUE, 0, 0},
      {bar, SBM_GETSCROLLINFO, 0, 0, FALSE},
      {progress, PBM_SETSTATE, 99, 0, PBST_NORMAL},
      {button, BM_SETIMAGE, 5, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessageW(c.hwnd, c.message, c.wParam, c.lParam), c.answer) << std::hex << c.message;
  }
  EXPECT_EQ(text[0], L'x');
  // The bogus buddy handle must not have been stored; the 0 answered above only showed that there
  // was no previous buddy.
  EXPECT_EQ(SendMessageW(updown, UDM_GETBUDDY, 0, 0), 0);
}

}  // namespace

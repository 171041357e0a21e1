#include "X11Cursors.h"

#include <X11/cursorfont.h>

#include <windows.h>

namespace qw::present {

namespace {

struct CursorPair {
  LPCWSTR id;
  unsigned int shape;
};

const CursorPair kCursors[] = {
    {IDC_ARROW, XC_left_ptr},     {IDC_IBEAM, XC_xterm},          {IDC_WAIT, XC_watch},
    {IDC_CROSS, XC_crosshair},    {IDC_UPARROW, XC_sb_up_arrow},  {IDC_SIZENWSE, XC_bottom_right_corner},
    {IDC_SIZENESW, XC_bottom_left_corner}, {IDC_SIZEWE, XC_sb_h_double_arrow}, {IDC_SIZENS, XC_sb_v_double_arrow},
    {IDC_SIZEALL, XC_fleur},      {IDC_NO, XC_X_cursor},          {IDC_HAND, XC_hand2},
    {IDC_APPSTARTING, XC_watch},  {IDC_HELP, XC_question_arrow},
};

}  // namespace

unsigned int FontCursorShape(HCURSOR cursor) {
  for (const CursorPair& pair : kCursors) {
    if (cursor && LoadCursorW(nullptr, pair.id) == cursor) return pair.shape;
  }
  return XC_left_ptr;
}

}  // namespace qw::present

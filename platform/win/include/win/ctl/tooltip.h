// Tooltip control: styles, messages, records and notifications.
#pragma once

#include "win/ctl/common.h"

// Defines how a program registers areas of its windows as tools and has a tooltip window show text
// for them. A tool is described by a TTTOOLINFOW and added with TTM_ADDTOOL; later messages find
// it again by its hwnd and uId pair. The text is either given at once or requested through
// TTN_GETDISPINFO when the tip is about to appear. The record has grown over time, so its cbSize
// member must be set before it is sent.
#define TOOLTIPS_CLASSW L"tooltips_class32"
#define TOOLTIPS_CLASS TOOLTIPS_CLASSW

// Text that the owner supplies on demand through TTN_GETDISPINFO.
#ifndef LPSTR_TEXTCALLBACKW
#define LPSTR_TEXTCALLBACKW ((LPWSTR)-1L)
// The guard matches the one in the list view header, so whichever is included first supplies the
// marker.
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKW
#endif

// ---- Styles ------------------------------------------------------------------

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_NOANIMATE 0x10
#define TTS_NOFADE 0x20
#define TTS_BALLOON 0x40
#define TTS_CLOSE 0x80

// ---- Tool flags ----------------------------------------------------------------

#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
// Lets the tooltip watch the tool window's mouse messages itself; without it the owner has to
// forward them with TTM_RELAYEVENT.
#define TTF_SUBCLASS 0x0010
// The tip does not follow the mouse by itself: the owner shows it with TTM_TRACKACTIVATE and moves
// it with TTM_TRACKPOSITION.
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100
#define TTF_PARSELINKS 0x1000
#define TTF_DI_SETITEM 0x8000

// ---- Delay kinds (TTM_SETDELAYTIME / TTM_GETDELAYTIME) ------------------------

#define TTDT_AUTOMATIC 0
// The kind goes in wParam and the time, in milliseconds, in lParam.
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

// ---- Messages --------------------------------------------------------------------

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_WINDOWFROMPOINT (WM_USER + 16)
#define TTM_TRACKACTIVATE (WM_USER + 17)
#define TTM_TRACKPOSITION (WM_USER + 18)
#define TTM_SETTIPBKCOLOR (WM_USER + 19)
#define TTM_SETTIPTEXTCOLOR (WM_USER + 20)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_GETTIPBKCOLOR (WM_USER + 22)
#define TTM_GETTIPTEXTCOLOR (WM_USER + 23)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_SETMARGIN (WM_USER + 26)
#define TTM_GETMARGIN (WM_USER + 27)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTM_GETBUBBLESIZE (WM_USER + 30)
#define TTM_ADJUSTRECT (WM_USER + 31)
#define TTM_SETTITLEW (WM_USER + 33)
#define TTM_POPUP (WM_USER + 34)

#define TTM_ADDTOOLW (WM_USER + 50)
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_NEWTOOLRECTW (WM_USER + 52)
#define TTM_GETTOOLINFOW (WM_USER + 53)
#define TTM_SETTOOLINFOW (WM_USER + 54)
#define TTM_HITTESTW (WM_USER + 55)
#define TTM_GETTEXTW (WM_USER + 56)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)
#define TTM_ENUMTOOLSW (WM_USER + 58)
#define TTM_GETCURRENTTOOLW (WM_USER + 59)

#define TTM_ADDTOOL TTM_ADDTOOLW
#define TTM_DELTOOL TTM_DELTOOLW
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTW
#define TTM_GETTOOLINFO TTM_GETTOOLINFOW
#define TTM_SETTOOLINFO TTM_SETTOOLINFOW
#define TTM_HITTEST TTM_HITTESTW
#define TTM_GETTEXT TTM_GETTEXTW
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTW
#define TTM_ENUMTOOLS TTM_ENUMTOOLSW
#define TTM_GETCURRENTTOOL TTM_GETCURRENTTOOLW
#define TTM_SETTITLE TTM_SETTITLEW

// ---- Notifications -----------------------------------------------------------------

#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
#define TTN_LINKCLICK (TTN_FIRST - 3)
#define TTN_GETDISPINFO TTN_GETDISPINFOW
#define TTN_NEEDTEXTW TTN_GETDISPINFOW
#define TTN_NEEDTEXT TTN_NEEDTEXTW

// ---- Records ---------------------------------------------------------------------

typedef struct tagTOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  // In client coordinates of hwnd.
  RECT rect;
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
} TTTOOLINFOW, *PTOOLINFOW, *LPTTTOOLINFOW;

typedef TTTOOLINFOW TTTOOLINFO;
typedef LPTTTOOLINFOW LPTOOLINFO;
typedef LPTTTOOLINFOW LPTOOLINFOW;
typedef LPTTTOOLINFOW LPTTTOOLINFO;
typedef TTTOOLINFOW TOOLINFOW;
typedef TTTOOLINFOW TOOLINFO;

// The size of the record before lParam and lpReserved were added.
#define TTTOOLINFOW_V1_SIZE ((UINT)offsetof(TTTOOLINFOW, lParam))
// An older size is the offset of the first member it lacks. With 8-byte pointers the three sizes
// are 56, 64 and 72, so a receiver must check cbSize before touching lParam or lpReserved.
#define TTTOOLINFOW_V2_SIZE ((UINT)offsetof(TTTOOLINFOW, lpReserved))
#define TTTOOLINFOW_V3_SIZE ((UINT)sizeof(TTTOOLINFOW))

// hwnd and pt, in client coordinates, are the question; ti receives the tool found there, and its
// cbSize has to be set beforehand.
typedef struct _TT_HITTESTINFOW {
  HWND hwnd;
  POINT pt;
  TTTOOLINFOW ti;
} TTHITTESTINFOW, *LPTTHITTESTINFOW, *LPHITTESTINFOW;
typedef TTHITTESTINFOW TTHITTESTINFO;
typedef LPTTHITTESTINFOW LPTTHITTESTINFO;

typedef struct tagNMTTDISPINFOW {
  NMHDR hdr;
  // The owner can point this at its own string, which must outlive the handler, or copy up to 79
  // characters and a terminator into szText.
  LPWSTR lpszText;
  WCHAR szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
} NMTTDISPINFOW, *LPNMTTDISPINFOW;
typedef NMTTDISPINFOW NMTTDISPINFO;
typedef LPNMTTDISPINFOW LPNMTTDISPINFO;
typedef NMTTDISPINFOW TOOLTIPTEXTW;
typedef NMTTDISPINFOW TOOLTIPTEXT;
typedef LPNMTTDISPINFOW LPTOOLTIPTEXTW;
typedef LPNMTTDISPINFOW LPTOOLTIPTEXT;

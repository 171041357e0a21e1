// Edit controls: styles, messages, notifications.
#pragma once

#include "win/ctl/common.h"

#define WC_EDITW L"Edit"
#define WC_EDIT WC_EDITW

// ---- Styles ------------------------------------------------------------------

#define ES_LEFT 0x0000L
// Alignment is a small value in the low two bits. ES_LEFT is 0 and cannot be found with a bit
// test; mask with 3 and compare.
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
// Sets the state at creation. EM_SETREADONLY changes it afterwards.
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

// ---- Notification codes (WM_COMMAND) -----------------------------------------

#define EN_SETFOCUS 0x0100
// These arrive in the high word of WM_COMMAND's wParam, with the control's identifier in the low
// word.
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// ---- Margins -----------------------------------------------------------------

#define EC_LEFTMARGIN 0x0001
// The flags choose which half of lParam EM_SETMARGINS applies: with both set, MAKELPARAM(4, 6)
// gives a left margin of 4 and a right margin of 6 pixels.
#define EC_RIGHTMARGIN 0x0002
#define EC_USEFONTINFO 0xffff

// ---- Messages ----------------------------------------------------------------

#define EM_GETSEL 0x00B0
// A range of 0 to -1 selects the whole text, and a start of -1 removes the selection.
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
#define EM_SETRECTNP 0x00B4
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_SETHANDLE 0x00BC
#define EM_GETHANDLE 0x00BD
#define EM_GETTHUMB 0x00BE
// Takes a character index, not a line number. Convert the line with EM_LINEINDEX first.
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
// The first WORD of the buffer must hold its capacity in characters before the call. The copied
// line gets no terminator, so add one at the returned length.
#define EM_GETLINE 0x00C4
// Restricts what the user can enter; text set by the program may be longer.
#define EM_LIMITTEXT 0x00C5
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_FMTLINES 0x00C8
#define EM_LINEFROMCHAR 0x00C9
#define EM_SETTABSTOPS 0x00CB
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_SETWORDBREAKPROC 0x00D0
#define EM_GETWORDBREAKPROC 0x00D1
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_SETMARGINS 0x00D3
#define EM_GETMARGINS 0x00D4
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5
#define EM_POSFROMCHAR 0x00D6
#define EM_CHARFROMPOS 0x00D7

// A range of its own, well above the classic 0x00B0 to 0x00D7 messages.
#define ECM_FIRST 0x1500
#define EM_SETCUEBANNER (ECM_FIRST + 1)
#define EM_GETCUEBANNER (ECM_FIRST + 2)

// Date-time picker: styles, messages, records and notifications, and the
// month calendar it drops down.
#pragma once

#include "win/ctl/common.h"

// The picker and its calendar are separate window classes with separate message sets.
#define DATETIMEPICK_CLASSW L"SysDateTimePick32"
#define DATETIMEPICK_CLASS DATETIMEPICK_CLASSW
#define MONTHCAL_CLASSW L"SysMonthCal32"
#define MONTHCAL_CLASS MONTHCAL_CLASSW

// ---- Picker styles -----------------------------------------------------------------
#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_LONGDATEFORMAT 0x0004
#define DTS_SHORTDATECENTURYFORMAT 0x000C
// The formats overlap other bits: 0x0009 contains DTS_UPDOWN, so a time picker has the spin
// buttons too, and 0x000C contains DTS_LONGDATEFORMAT. Compare the masked format bits instead of
// testing one bit.
#define DTS_TIMEFORMAT 0x0009
#define DTS_APPCANPARSE 0x0010
#define DTS_RIGHTALIGN 0x0020

// ---- Picker messages -----------------------------------------------------------------
#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETFORMATA (DTM_FIRST + 5)
#define DTM_SETFORMATW (DTM_FIRST + 50)
#define DTM_SETFORMAT DTM_SETFORMATW
#define DTM_SETMCCOLOR (DTM_FIRST + 6)
#define DTM_GETMCCOLOR (DTM_FIRST + 7)
#define DTM_GETMONTHCAL (DTM_FIRST + 8)
#define DTM_SETMCFONT (DTM_FIRST + 9)
#define DTM_GETMCFONT (DTM_FIRST + 10)

// These answer DTM_GETSYSTEMTIME. GDT_NONE means the user cleared the check box that DTS_SHOWNONE
// provides, and the date buffer then holds nothing to use.
#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1

// Tells which entries of the two-element SYSTEMTIME array count: GDTR_MIN for element 0, GDTR_MAX
// for element 1.
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002

// ---- Picker notifications ----------------------------------------------------------
#define DTN_CLOSEUP (DTN_FIRST2)
#define DTN_DROPDOWN (DTN_FIRST2 - 1)
// Works out as 753 + 6, so 759 below zero, inside the second DTN range.
#define DTN_DATETIMECHANGE (DTN_FIRST2 - 6)

// Check dwFlags first: st holds a date only for GDT_VALID.
typedef struct tagNMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags;  // GDT_VALID or GDT_NONE
  SYSTEMTIME st;
} NMDATETIMECHANGE, *LPNMDATETIMECHANGE;

// ---- Month calendar ---------------------------------------------------------------------
#define MCS_DAYSTATE 0x0001
#define MCS_MULTISELECT 0x0002
#define MCS_WEEKNUMBERS 0x0004
#define MCS_NOTODAYCIRCLE 0x0008
#define MCS_NOTODAY 0x0010

// Same base as DTM_FIRST, so the number alone is ambiguous: 0x1001 is DTM_GETSYSTEMTIME to a
// picker and MCM_GETCURSEL to a calendar. Send these to the window obtained from DTM_GETMONTHCAL,
// not to the picker.
#define MCM_FIRST 0x1000
#define MCM_GETCURSEL (MCM_FIRST + 1)
#define MCM_SETCURSEL (MCM_FIRST + 2)
#define MCM_GETMINREQRECT (MCM_FIRST + 9)
#define MCM_SETCOLOR (MCM_FIRST + 10)
#define MCM_GETCOLOR (MCM_FIRST + 11)
#define MCM_GETRANGE (MCM_FIRST + 17)
#define MCM_SETRANGE (MCM_FIRST + 18)

#define MCSC_BACKGROUND 0
#define MCSC_TEXT 1
#define MCSC_TITLEBK 2
#define MCSC_TITLETEXT 3
#define MCSC_MONTHBK 4
#define MCSC_TRAILINGTEXT 5

#define MCN_SELECT (MCN_FIRST)
#define MCN_GETDAYSTATE (MCN_FIRST - 1)
#define MCN_SELCHANGE (MCN_FIRST - 3)

typedef struct tagNMSELCHANGE {
  NMHDR nmhdr;
  SYSTEMTIME stSelStart;
  SYSTEMTIME stSelEnd;
} NMSELCHANGE, *LPNMSELCHANGE;
// One layout serves MCN_SELECT and MCN_SELCHANGE, so a handler can share its code for both.
typedef NMSELCHANGE NMSELECT, *LPNMSELECT;

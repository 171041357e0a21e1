// Combo boxes: styles, messages, notifications, GetComboBoxInfo.
#pragma once

#include "win/ctl/common.h"

// The window class name to pass when creating the control.
#define WC_COMBOBOXW L"ComboBox"
#define WC_COMBOBOX WC_COMBOBOXW

// ---- Styles -------------------------------------------------------------------
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
// The low two bits form one value, not separate flags: 3 equals CBS_SIMPLE | CBS_DROPDOWN. Mask
// the style with 3 and compare, because testing the CBS_DROPDOWN bit alone also matches a
// drop-down list.
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
// Matters for owner-drawn combos: without it the control keeps just the item's data value, and
// text queries have no string to return.
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L
#define CBS_UPPERCASE 0x2000L
#define CBS_LOWERCASE 0x4000L

// ---- Results --------------------------------------------------------------------
#define CB_OKAY 0
// Errors are negative because 0 is a valid item index. Test for CB_ERR, not for zero.
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

// ---- Messages -------------------------------------------------------------------
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
// The message carries no buffer size. Ask CB_GETLBTEXTLEN first and allocate one character more
// for the terminator.
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
// An index of -1 clears the selection, and the message then returns CB_ERR although nothing went
// wrong. Setting the selection this way sends no CBN_SELCHANGE, so the caller updates dependent
// state itself.
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_SETEXTENDEDUI 0x0155
#define CB_GETEXTENDEDUI 0x0156
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_SETLOCALE 0x0159
#define CB_GETLOCALE 0x015A
#define CB_GETTOPINDEX 0x015B
#define CB_SETTOPINDEX 0x015C
#define CB_GETHORIZONTALEXTENT 0x015D
#define CB_SETHORIZONTALEXTENT 0x015E
#define CB_GETDROPPEDWIDTH 0x015F
#define CB_SETDROPPEDWIDTH 0x0160
#define CB_INITSTORAGE 0x0161
#define CB_GETCOMBOBOXINFO 0x0164

// ---- Notifications (WM_COMMAND codes) ------------------------------------------
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- Component windows ------------------------------------------------------------
#ifndef STATE_SYSTEM_PRESSED
#define STATE_SYSTEM_PRESSED 0x00000008
#endif
#ifndef STATE_SYSTEM_INVISIBLE
// Guarded because another header may already have defined the same accessibility state names.
#define STATE_SYSTEM_INVISIBLE 0x00008000
#endif

// Set cbSize before the call. Compare hwndItem with hwndCombo before sending edit messages, since
// the two are equal when the combo has no edit window.
typedef struct tagCOMBOBOXINFO {
  DWORD cbSize;
  RECT rcItem;    // the selection field, client coordinates of the combo
  RECT rcButton;  // the drop-down button, client coordinates of the combo
  DWORD stateButton;
  HWND hwndCombo;
  HWND hwndItem;  // the edit window, or the combo itself when it has none
  HWND hwndList;
} COMBOBOXINFO, *PCOMBOBOXINFO, *LPCOMBOBOXINFO;

// Fills `pcbi` (whose cbSize must be sizeof(COMBOBOXINFO)) for a combo box.
WINBASEAPI BOOL WINAPI GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi);

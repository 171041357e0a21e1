// Header control: styles, messages, records and notifications.
#pragma once

#include "win/ctl/common.h"
#include "win/imagelist.h"

// The class name also used to recognise a header window, for example the one inside a list view.
#define WC_HEADERW L"SysHeader32"
#define WC_HEADER WC_HEADERW

// ---- Styles -------------------------------------------------------------------
#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002
#define HDS_HOTTRACK 0x0004
#define HDS_HIDDEN 0x0008
#define HDS_DRAGDROP 0x0040
#define HDS_FULLDRAG 0x0080
#define HDS_FILTERBAR 0x0100
#define HDS_FLAT 0x0200

// ---- Items --------------------------------------------------------------------
#define HDI_WIDTH 0x0001
// The same bit as HDI_WIDTH because both refer to the single field cxy, whose meaning follows the
// header's orientation.
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDI_BITMAP 0x0010
#define HDI_IMAGE 0x0020
#define HDI_DI_SETITEM 0x0040
#define HDI_ORDER 0x0080
#define HDI_FILTER 0x0100

#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
// Clear these bits before setting a new alignment. HDF_LEFT is 0, so OR-ing it in leaves a column
// that was right-aligned unchanged.
#define HDF_JUSTIFYMASK 0x0003
#define HDF_RTLREADING 0x0004
#define HDF_SORTDOWN 0x0200
// Clear both arrow bits before setting one; otherwise a column whose sort direction flips ends up
// with both.
#define HDF_SORTUP 0x0400
#define HDF_IMAGE 0x0800
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_BITMAP 0x2000
#define HDF_STRING 0x4000
#define HDF_OWNERDRAW 0x8000

// mask names the fields that take part, and the others are ignored on set and left alone on get.
// To read text, the caller supplies pszText and puts its capacity in characters, not bytes, in
// cchTextMax.
typedef struct _HD_ITEMW {
  UINT mask;
  int cxy;
  LPWSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
} HDITEMW, *LPHDITEMW;
typedef HDITEMW HDITEM;
typedef LPHDITEMW LPHDITEM;
typedef HDITEMW HD_ITEM;

// Both pointers refer to the caller's storage. prc goes in as the space available and comes back
// without the strip the header takes; pwpos receives the position to hand to SetWindowPos.
typedef struct _HD_LAYOUT {
  RECT* prc;
  WINDOWPOS* pwpos;
} HDLAYOUT, *LPHDLAYOUT;
typedef HDLAYOUT HD_LAYOUT;

#define HHT_NOWHERE 0x0001
#define HHT_ONHEADER 0x0002
#define HHT_ONDIVIDER 0x0004
#define HHT_ONDIVOPEN 0x0008
#define HHT_ONFILTER 0x0010
#define HHT_ONFILTERBUTTON 0x0020
#define HHT_ABOVE 0x0100
#define HHT_BELOW 0x0200
#define HHT_TORIGHT 0x0400
#define HHT_TOLEFT 0x0800

// The caller fills pt in the header's client coordinates. The control answers in flags with HHT_
// bits and in iItem with the item's index.
typedef struct _HD_HITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
} HDHITTESTINFO, *LPHDHITTESTINFO;
typedef HDHITTESTINFO HD_HITTESTINFO;

// ---- Messages -------------------------------------------------------------------
#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEMA (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_LAYOUT (HDM_FIRST + 5)
#define HDM_HITTEST (HDM_FIRST + 6)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_SETIMAGELIST (HDM_FIRST + 8)
#define HDM_GETIMAGELIST (HDM_FIRST + 9)
// Narrow and wide forms have different numbers, here 0x120A against 0x1201. The number tells the
// control how to read pszText, so it must match the item type being sent.
#define HDM_INSERTITEMW (HDM_FIRST + 10)
#define HDM_GETITEMW (HDM_FIRST + 11)
#define HDM_SETITEMW (HDM_FIRST + 12)
#define HDM_ORDERTOINDEX (HDM_FIRST + 15)
#define HDM_CREATEDRAGIMAGE (HDM_FIRST + 16)
#define HDM_GETORDERARRAY (HDM_FIRST + 17)
#define HDM_SETORDERARRAY (HDM_FIRST + 18)
#define HDM_SETHOTDIVIDER (HDM_FIRST + 19)
#define HDM_INSERTITEM HDM_INSERTITEMW
#define HDM_GETITEM HDM_GETITEMW
#define HDM_SETITEM HDM_SETITEMW

// ---- Notifications --------------------------------------------------------------
#define HDN_ITEMCHANGINGW (HDN_FIRST - 20)
// Comes out at 321 below zero, inside the HDN range. The wide codes start 20 below HDN_FIRST,
// while the drag codes carry no text and have a single form.
#define HDN_ITEMCHANGEDW (HDN_FIRST - 21)
#define HDN_ITEMCLICKW (HDN_FIRST - 22)
#define HDN_ITEMDBLCLICKW (HDN_FIRST - 23)
#define HDN_DIVIDERDBLCLICKW (HDN_FIRST - 25)
#define HDN_BEGINTRACKW (HDN_FIRST - 26)
#define HDN_ENDTRACKW (HDN_FIRST - 27)
#define HDN_TRACKW (HDN_FIRST - 28)
#define HDN_GETDISPINFOW (HDN_FIRST - 29)
#define HDN_BEGINDRAG (HDN_FIRST - 10)
#define HDN_ENDDRAG (HDN_FIRST - 11)
#define HDN_ITEMCHANGING HDN_ITEMCHANGINGW
#define HDN_ITEMCHANGED HDN_ITEMCHANGEDW
#define HDN_ITEMCLICK HDN_ITEMCLICKW
#define HDN_ITEMDBLCLICK HDN_ITEMDBLCLICKW
#define HDN_DIVIDERDBLCLICK HDN_DIVIDERDBLCLICKW
#define HDN_BEGINTRACK HDN_BEGINTRACKW
#define HDN_ENDTRACK HDN_ENDTRACKW
#define HDN_TRACK HDN_TRACKW
#define HDN_GETDISPINFO HDN_GETDISPINFOW

// Starts with NMHDR, so lParam can be cast to it once the code is known. pitem can be null for
// notifications that carry no item data, so test it before use.
typedef struct tagNMHEADERW {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMW* pitem;
} NMHEADERW, *LPNMHEADERW;
typedef NMHEADERW NMHEADER;
typedef LPNMHEADERW LPNMHEADER;
typedef NMHEADERW HD_NOTIFY;

// ---- Message wrappers -----------------------------------------------------------
inline int Header_GetItemCount(HWND hwnd) { return (int)SendMessageW(hwnd, HDM_GETITEMCOUNT, 0, 0); }
// Returns the new item's index, or -1 on failure. An index at or beyond the current count appends.
// The cast to LPARAM drops const because the message parameter cannot express it.
inline int Header_InsertItem(HWND hwnd, int i, const HDITEMW* item) {
  return (int)SendMessageW(hwnd, HDM_INSERTITEMW, (WPARAM)i, (LPARAM)item);
}
// Later items move down by one, so a loop that removes several should run from the highest index
// to the lowest.
inline BOOL Header_DeleteItem(HWND hwnd, int i) { return (BOOL)SendMessageW(hwnd, HDM_DELETEITEM, (WPARAM)i, 0); }
// Set item->mask before the call, as it selects the fields to be filled in.
inline BOOL Header_GetItem(HWND hwnd, int i, HDITEMW* item) {
  return (BOOL)SendMessageW(hwnd, HDM_GETITEMW, (WPARAM)i, (LPARAM)item);
}
inline BOOL Header_SetItem(HWND hwnd, int i, const HDITEMW* item) {
  return (BOOL)SendMessageW(hwnd, HDM_SETITEMW, (WPARAM)i, (LPARAM)item);
}
// Moves nothing by itself: it just computes the placement, which the caller then applies.
inline BOOL Header_Layout(HWND hwnd, HDLAYOUT* layout) {
  return (BOOL)SendMessageW(hwnd, HDM_LAYOUT, 0, (LPARAM)layout);
}
// The rectangle is in the header's client coordinates and follows the displayed order, so item 0
// need not be leftmost after a drag.
inline BOOL Header_GetItemRect(HWND hwnd, int i, RECT* rect) {
  return (BOOL)SendMessageW(hwnd, HDM_GETITEMRECT, (WPARAM)i, (LPARAM)rect);
}
// Returns the list that was set before, or null. The header does not destroy image lists, so the
// caller remains responsible for both.
inline HIMAGELIST Header_SetImageList(HWND hwnd, HIMAGELIST images) {
  return (HIMAGELIST)SendMessageW(hwnd, HDM_SETIMAGELIST, 0, (LPARAM)images);
}
inline HIMAGELIST Header_GetImageList(HWND hwnd) { return (HIMAGELIST)SendMessageW(hwnd, HDM_GETIMAGELIST, 0, 0); }
// Turns a left-to-right position into an item index. With the order {2, 0, 1}, position 0 gives
// item 2.
inline int Header_OrderToIndex(HWND hwnd, int position) {
  return (int)SendMessageW(hwnd, HDM_ORDERTOINDEX, (WPARAM)position, 0);
}
// order must have room for count ints, and count should equal Header_GetItemCount. Entry p
// receives the index of the item shown at position p.
inline BOOL Header_GetOrderArray(HWND hwnd, int count, int* order) {
  return (BOOL)SendMessageW(hwnd, HDM_GETORDERARRAY, (WPARAM)count, (LPARAM)order);
}
// order must list each item index once. Passing {2, 0, 1} shows item 2 first, then 0, then 1; the
// indices themselves stay the same, so data keyed by index needs no update.
inline BOOL Header_SetOrderArray(HWND hwnd, int count, const int* order) {
  return (BOOL)SendMessageW(hwnd, HDM_SETORDERARRAY, (WPARAM)count, (LPARAM)order);
}

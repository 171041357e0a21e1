// List view: styles, messages, records and notifications.
#pragma once

#include "win/ctl/common.h"
#include "win/ctl/header.h"
#include "win/imagelist.h"

// Gives a caller typed access to a list view window, which is otherwise driven by raw messages.
// The inline wrappers pack their arguments into wParam and lParam, send the matching LVM_ message
// and cast the result back. Items and columns travel in records whose mask member says which other
// members count. In the other direction the control notifies its parent with LVN_ codes, and those
// records begin with an NMHDR so that the code can be read before the full type is chosen. Text or
// images marked as callbacks are fetched through that same path when they are needed.
#define WC_LISTVIEWW L"SysListView32"
#define WC_LISTVIEW WC_LISTVIEWW

// ---- Styles -------------------------------------------------------------------
#define LVS_ICON 0x0000
// The four view types are numbers in the low two bits, not separate flags. LVS_LIST is 3 and so
// contains the LVS_REPORT bit; test with (style & LVS_TYPEMASK) == LVS_REPORT, because style &
// LVS_REPORT also matches a list view in list mode.
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
// Decides who owns the image lists: with this style they stay with the caller, and without it the
// control destroys its assigned lists when it is destroyed.
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDRAWFIXED 0x0400
// Zero, so it cannot be tested as a bit; top alignment is the absence of LVS_ALIGNLEFT.
#define LVS_ALIGNTOP 0x0000
#define LVS_ALIGNLEFT 0x0800
// The list holds no item contents of its own. The owner sets a count with LVM_SETITEMCOUNT and
// answers LVN_GETDISPINFO for the items being shown.
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

// Extended styles are a separate set of bits that overlap the LVS_ values, so they go through
// LVM_SETEXTENDEDLISTVIEWSTYLE and not into the window style. For example 0x0004 is LVS_SINGLESEL
// there but LVS_EX_CHECKBOXES here.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_TWOCLICKACTIVATE 0x00000080
#define LVS_EX_FLATSB 0x00000100
#define LVS_EX_REGIONAL 0x00000200
#define LVS_EX_INFOTIP 0x00000400
#define LVS_EX_UNDERLINEHOT 0x00000800
#define LVS_EX_UNDERLINECOLD 0x00001000
#define LVS_EX_MULTIWORKAREAS 0x00002000
#define LVS_EX_LABELTIP 0x00004000
#define LVS_EX_BORDERSELECT 0x00008000
#define LVS_EX_DOUBLEBUFFER 0x00010000
#define LVS_EX_HIDELABELS 0x00020000
#define LVS_EX_SINGLEROW 0x00040000
#define LVS_EX_SNAPTOGRID 0x00080000
#define LVS_EX_SIMPLESELECT 0x00100000

// ---- Items --------------------------------------------------------------------
#define LVIF_TEXT 0x00000001
#define LVIF_IMAGE 0x00000002
#define LVIF_PARAM 0x00000004
#define LVIF_STATE 0x00000008
#define LVIF_INDENT 0x00000010
#define LVIF_GROUPID 0x00000100
#define LVIF_COLUMNS 0x00000200
#define LVIF_NORECOMPUTE 0x00000800
// Set by the owner in its answer to LVN_GETDISPINFO to have the control store the supplied value
// and not ask for it again.
#define LVIF_DI_SETITEM 0x00001000

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_GLOW 0x0010
#define LVIS_ACTIVATING 0x0020
// Bits 8 to 11 and 12 to 15 of the state are two small image numbers, not flags. Zero in either
// field means no overlay or no state image, so usable numbers run from 1 to 15.
#define LVIS_OVERLAYMASK 0x0F00
#define LVIS_STATEIMAGEMASK 0xF000

#ifndef INDEXTOSTATEIMAGEMASK
// Shifts a one-based state image number into bits 12 to 15: 1 gives 0x1000 and 2 gives 0x2000.
// Pair it with LVIS_STATEIMAGEMASK when setting state, or the other bits of the old number stay in
// place.
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)
#endif
#define INDEXTOOVERLAYMASK(i) ((i) << 8)

// Values that ask the owner through LVN_GETDISPINFO.
#ifndef LPSTR_TEXTCALLBACKW
#define LPSTR_TEXTCALLBACKW ((LPWSTR)-1L)
// A marker address to compare with, never to read through. The guard lets this header and the
// tooltip header, which defines the same name, be included in either order.
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKW
#endif
#ifndef I_IMAGECALLBACK
#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)
#endif
#define I_INDENTCALLBACK (-1)

// Carries one item or subitem in both directions. Members not named in mask are ignored on a set
// and not filled on a get, so a forgotten LVIF_ bit loses the value without an error.
typedef struct tagLVITEMW {
  UINT mask;
  int iItem;
  // 0 means the item itself; 1 and up mean the subitems shown in the further report columns.
  int iSubItem;
  UINT state;
  // Selects which bits of state are meant. With state 0 and stateMask LVIS_SELECTED the item is
  // deselected and its focus bit is left alone.
  UINT stateMask;
  LPWSTR pszText;
  // Capacity of pszText in characters, including the terminator, when text is being read; not used
  // when text is being set.
  int cchTextMax;
  int iImage;
  // Caller's own value for the item. LVM_SORTITEMS hands it to the comparison function, so it
  // should identify the row without relying on its index.
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  PUINT puColumns;
} LVITEMW, *LPLVITEMW;
typedef LVITEMW LVITEM;
typedef LPLVITEMW LPLVITEM;
typedef LVITEMW LV_ITEM;

// ---- Columns ------------------------------------------------------------------
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020

// Justification is a number in the low two bits, so mask with LVCFMT_JUSTIFYMASK and compare;
// LVCFMT_LEFT is 0 and cannot be tested as a bit.
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVCFMT_IMAGE 0x0800
#define LVCFMT_BITMAP_ON_RIGHT 0x1000
#define LVCFMT_COL_HAS_IMAGES 0x8000

// Negative values that stand in for a pixel width and ask the control to measure the contents, or
// the contents and the header text.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

// Works like LVITEMW: the LVCF_ bits in mask decide which members are read or filled.
typedef struct tagLVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  // Position from the left on screen, which can differ from the column index once columns have
  // been dragged or reordered.
  int iOrder;
} LVCOLUMNW, *LPLVCOLUMNW;
typedef LVCOLUMNW LVCOLUMN;
typedef LPLVCOLUMNW LPLVCOLUMN;
typedef LVCOLUMNW LV_COLUMN;

// ---- Queries ------------------------------------------------------------------
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_CUT 0x0004
#define LVNI_DROPHILITED 0x0008
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVNI_TOLEFT 0x0400
#define LVNI_TORIGHT 0x0800

#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_SUBSTRING 0x0004
#define LVFI_PARTIAL 0x0008
#define LVFI_WRAP 0x0020
#define LVFI_NEARESTXY 0x0040

// The LVFI_ bits in flags choose the criterion: lParam for LVFI_PARAM, psz for the string
// searches, and pt with vkDirection for LVFI_NEARESTXY.
typedef struct tagLVFINDINFOW {
  UINT flags;
  LPCWSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
} LVFINDINFOW, *LPFINDINFOW;
typedef LVFINDINFOW LVFINDINFO;
typedef LVFINDINFOW LV_FINDINFO;

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
// Has the same value as LVHT_ONITEMSTATEICON, so this bit alone does not tell a point above the
// list from one on a state icon. Check iItem as well, which is -1 when no item was hit.
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010
#define LVHT_TORIGHT 0x0020
#define LVHT_TOLEFT 0x0040

// The caller fills pt in client coordinates; the hit test writes the remaining members.
typedef struct tagLVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
} LVHITTESTINFO, *LPLVHITTESTINFO;
typedef LVHITTESTINFO LV_HITTESTINFO;

// Returns negative, zero or positive as the first row sorts before, level with or after the
// second. The third argument is the sortParam given to the sort call.
typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

// ---- Messages -----------------------------------------------------------------
#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETCALLBACKMASK (LVM_FIRST + 10)
#define LVM_SETCALLBACKMASK (LVM_FIRST + 11)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_ARRANGE (LVM_FIRST + 22)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETVIEWRECT (LVM_FIRST + 34)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_GETORIGIN (LVM_FIRST + 41)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_SETCOLUMNORDERARRAY (LVM_FIRST + 58)
#define LVM_GETCOLUMNORDERARRAY (LVM_FIRST + 59)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
// Messages that carry text have a W form, and the plain names further down are aliases of it, so
// both spellings send the same number: LVM_GETITEM and LVM_GETITEMW are 0x1000 + 75 = 0x104B.
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_SORTITEMSEX (LVM_FIRST + 81)
#define LVM_FINDITEMW (LVM_FIRST + 83)
#define LVM_GETSTRINGWIDTHW (LVM_FIRST + 87)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_SETCOLUMNW (LVM_FIRST + 96)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
#define LVM_GETITEM LVM_GETITEMW
#define LVM_SETITEM LVM_SETITEMW
#define LVM_INSERTITEM LVM_INSERTITEMW
#define LVM_FINDITEM LVM_FINDITEMW
#define LVM_GETSTRINGWIDTH LVM_GETSTRINGWIDTHW
#define LVM_GETCOLUMN LVM_GETCOLUMNW
#define LVM_SETCOLUMN LVM_SETCOLUMNW
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNW
#define LVM_GETITEMTEXT LVM_GETITEMTEXTW
#define LVM_SETITEMTEXT LVM_SETITEMTEXTW

// LVM_SETITEMCOUNT flags for owner-data lists.
#define LVSICF_NOINVALIDATEALL 0x00000001
#define LVSICF_NOSCROLL 0x00000002

// ---- Notifications ---------------------------------------------------------------
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_BEGINRDRAG (LVN_FIRST - 11)
#define LVN_ODCACHEHINT (LVN_FIRST - 13)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_ODSTATECHANGED (LVN_FIRST - 15)
#define LVN_HOTTRACK (LVN_FIRST - 21)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_MARQUEEBEGIN (LVN_FIRST - 56)
#define LVN_GETINFOTIPW (LVN_FIRST - 58)
#define LVN_BEGINLABELEDITW (LVN_FIRST - 75)
#define LVN_ENDLABELEDITW (LVN_FIRST - 76)
#define LVN_GETDISPINFOW (LVN_FIRST - 77)
#define LVN_SETDISPINFOW (LVN_FIRST - 78)
#define LVN_ODFINDITEMW (LVN_FIRST - 79)
#define LVN_BEGINSCROLL (LVN_FIRST - 80)
#define LVN_ENDSCROLL (LVN_FIRST - 81)
#define LVN_GETINFOTIP LVN_GETINFOTIPW
#define LVN_BEGINLABELEDIT LVN_BEGINLABELEDITW
#define LVN_ENDLABELEDIT LVN_ENDLABELEDITW
#define LVN_GETDISPINFO LVN_GETDISPINFOW
#define LVN_SETDISPINFO LVN_SETDISPINFOW
#define LVN_ODFINDITEM LVN_ODFINDITEMW

// Shared by several notifications, so which members mean something depends on hdr.code. For
// LVN_COLUMNCLICK, iItem is -1 and iSubItem holds the column.
typedef struct tagNMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  // Compare with uOldState to see what changed: old 0x0000 and new 0x0003 differ in LVIS_SELECTED
  // and LVIS_FOCUSED, so the item gained both.
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;
typedef NMLISTVIEW NM_LISTVIEW;

#define LVKF_ALT 0x0001
#define LVKF_CONTROL 0x0002
#define LVKF_SHIFT 0x0004

// Repeats the members of NMLISTVIEW in the same order and adds uKeyFlags at the end; keep the
// common part identical so that code reading the shorter record still works.
typedef struct tagNMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

typedef struct tagLVDISPINFOW {
  NMHDR hdr;
  LVITEMW item;
} NMLVDISPINFOW, *LPNMLVDISPINFOW;
typedef NMLVDISPINFOW NMLVDISPINFO;
typedef NMLVDISPINFOW LV_DISPINFO;

#pragma pack(push, 1)
// Packed to one byte, so flags starts straight after the two-byte wVKey. With default alignment
// two padding bytes would come between them and the layout would no longer match.
typedef struct tagLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMLVKEYDOWN, *LPNMLVKEYDOWN;
#pragma pack(pop)
typedef NMLVKEYDOWN LV_KEYDOWN;

// Announces that rows iFrom to iTo, both included, are about to be needed, so an owner-data list
// can load them in one go.
typedef struct tagNMLVCACHEHINT {
  NMHDR hdr;
  int iFrom;
  int iTo;
} NMLVCACHEHINT, *LPNMLVCACHEHINT;

// An owner-data list cannot search rows it does not hold, so the owner does the search and returns
// the index found, or -1.
typedef struct tagNMLVFINDITEMW {
  NMHDR hdr;
  int iStart;
  LVFINDINFOW lvfi;
} NMLVFINDITEMW, *LPNMLVFINDITEMW;
typedef NMLVFINDITEMW NMLVFINDITEM;

// One report for a whole run of owner-data rows, iFrom to iTo inclusive, in place of one
// LVN_ITEMCHANGED per row.
typedef struct tagNMLVODSTATECHANGE {
  NMHDR hdr;
  int iFrom;
  int iTo;
  UINT uNewState;
  UINT uOldState;
} NMLVODSTATECHANGE, *LPNMLVODSTATECHANGE;

typedef struct tagNMLVGETINFOTIPW {
  NMHDR hdr;
  DWORD dwFlags;
  // Buffer supplied with the notification; the handler writes at most cchTextMax characters into
  // it, terminator included.
  LPWSTR pszText;
  int cchTextMax;
  int iItem;
  int iSubItem;
  LPARAM lParam;
} NMLVGETINFOTIPW, *LPNMLVGETINFOTIPW;
typedef NMLVGETINFOTIPW NMLVGETINFOTIP;

// Starts with the general custom-draw record, so the same pointer can be read as NMCUSTOMDRAW to
// find the drawing stage. The handler changes clrText and clrTextBk in place to recolour what is
// drawn next.
typedef struct tagNMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
  DWORD dwItemType;
  COLORREF clrFace;
  int iIconEffect;
  int iIconPhase;
  int iPartId;
  int iStateId;
  RECT rcText;
  UINT uAlign;
} NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW;

// ---- Message wrappers -----------------------------------------------------------
inline LRESULT ListView_Send_(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // SendMessageW returns after the message has been handled, which is why wrappers may pass the
  // address of a local LVITEMW.
  return SendMessageW(hwnd, message, wParam, lParam);
}
inline int ListView_GetItemCount(HWND hwnd) { return (int)ListView_Send_(hwnd, LVM_GETITEMCOUNT, 0, 0); }
// Set mask, iItem and iSubItem first, plus pszText and cchTextMax for text. Read the text through
// item->pszText afterwards, since the control may point it at another string.
inline BOOL ListView_GetItem(HWND hwnd, LVITEMW* item) { return (BOOL)ListView_Send_(hwnd, LVM_GETITEMW, 0, (LPARAM)item); }
inline BOOL ListView_SetItem(HWND hwnd, const LVITEMW* item) {
  return (BOOL)ListView_Send_(hwnd, LVM_SETITEMW, 0, (LPARAM)item);
}
inline int ListView_InsertItem(HWND hwnd, const LVITEMW* item) {
  // Returns the index actually given, or -1 on failure. In a sorted list that index can differ
  // from item->iItem, so use the result for later calls.
  return (int)ListView_Send_(hwnd, LVM_INSERTITEMW, 0, (LPARAM)item);
}
// Later rows move up by one. To delete rows 2 and 5, delete 5 first; otherwise the old row 5 is at
// index 4 by the time it is reached.
inline BOOL ListView_DeleteItem(HWND hwnd, int i) { return (BOOL)ListView_Send_(hwnd, LVM_DELETEITEM, (WPARAM)i, 0); }
inline BOOL ListView_DeleteAllItems(HWND hwnd) { return (BOOL)ListView_Send_(hwnd, LVM_DELETEALLITEMS, 0, 0); }
inline int ListView_GetNextItem(HWND hwnd, int i, UINT flags) {
  // The search begins after i, so -1 starts at the first item. Feeding each result back in with
  // LVNI_SELECTED walks the selection until -1 is returned. The flags must fit in the low word, as
  // the LVNI_ values do.
  return (int)ListView_Send_(hwnd, LVM_GETNEXTITEM, (WPARAM)i, MAKELPARAM(flags, 0));
}
inline int ListView_FindItem(HWND hwnd, int start, const LVFINDINFOW* find) {
  // Also looks after start, with -1 meaning from the beginning, and returns -1 when nothing
  // matches.
  return (int)ListView_Send_(hwnd, LVM_FINDITEMW, (WPARAM)start, (LPARAM)find);
}
inline BOOL ListView_GetItemRect(HWND hwnd, int i, RECT* rect, int code) {
  // The rectangle is input as well as output: left carries the LVIR_ code in and is overwritten by
  // the result.
  if (rect) rect->left = code;
  return (BOOL)ListView_Send_(hwnd, LVM_GETITEMRECT, (WPARAM)i, (LPARAM)rect);
}
inline BOOL ListView_GetSubItemRect(HWND hwnd, int item, int subItem, int code, RECT* rect) {
  if (rect) {
    // Two inputs travel in the rectangle here, the subitem in top and the LVIR_ code in left,
    // because wParam is already taken by the item.
    rect->top = subItem;
    rect->left = code;
  }
  return (BOOL)ListView_Send_(hwnd, LVM_GETSUBITEMRECT, (WPARAM)item, (LPARAM)rect);
}
inline int ListView_HitTest(HWND hwnd, LVHITTESTINFO* info) {
  return (int)ListView_Send_(hwnd, LVM_HITTEST, 0, (LPARAM)info);
}
inline int ListView_SubItemHitTest(HWND hwnd, LVHITTESTINFO* info) {
  // Unlike the plain hit test this also fills info->iSubItem, which tells the columns of a report
  // view apart.
  return (int)ListView_Send_(hwnd, LVM_SUBITEMHITTEST, 0, (LPARAM)info);
}
inline BOOL ListView_EnsureVisible(HWND hwnd, int i, BOOL partialOk) {
  // With partialOk nonzero, an item that is already partly in view causes no scrolling.
  return (BOOL)ListView_Send_(hwnd, LVM_ENSUREVISIBLE, (WPARAM)i, MAKELPARAM(partialOk, 0));
}
inline BOOL ListView_Scroll(HWND hwnd, int dx, int dy) {
  return (BOOL)ListView_Send_(hwnd, LVM_SCROLL, (WPARAM)dx, (LPARAM)dy);
}
inline BOOL ListView_RedrawItems(HWND hwnd, int first, int last) {
  // Marks the rows first to last, both included, for repainting; call UpdateWindow if they must be
  // drawn at once.
  return (BOOL)ListView_Send_(hwnd, LVM_REDRAWITEMS, (WPARAM)first, (LPARAM)last);
}
inline BOOL ListView_Update(HWND hwnd, int i) { return (BOOL)ListView_Send_(hwnd, LVM_UPDATE, (WPARAM)i, 0); }
inline BOOL ListView_GetColumn(HWND hwnd, int column, LVCOLUMNW* info) {
  return (BOOL)ListView_Send_(hwnd, LVM_GETCOLUMNW, (WPARAM)column, (LPARAM)info);
}
inline BOOL ListView_SetColumn(HWND hwnd, int column, const LVCOLUMNW* info) {
  return (BOOL)ListView_Send_(hwnd, LVM_SETCOLUMNW, (WPARAM)column, (LPARAM)info);
}
inline int ListView_InsertColumn(HWND hwnd, int column, const LVCOLUMNW* info) {
  return (int)ListView_Send_(hwnd, LVM_INSERTCOLUMNW, (WPARAM)column, (LPARAM)info);
}
inline BOOL ListView_DeleteColumn(HWND hwnd, int column) {
  return (BOOL)ListView_Send_(hwnd, LVM_DELETECOLUMN, (WPARAM)column, 0);
}
inline int ListView_GetColumnWidth(HWND hwnd, int column) {
  return (int)ListView_Send_(hwnd, LVM_GETCOLUMNWIDTH, (WPARAM)column, 0);
}
inline BOOL ListView_SetColumnWidth(HWND hwnd, int column, int cx) {
  // MAKELPARAM keeps 16 bits, so LVSCW_AUTOSIZE (-1) travels as 0xFFFF and -2 as 0xFFFE. The
  // receiver has to read the low word as signed to recognise them.
  return (BOOL)ListView_Send_(hwnd, LVM_SETCOLUMNWIDTH, (WPARAM)column, MAKELPARAM(cx, 0));
}
inline BOOL ListView_GetColumnOrderArray(HWND hwnd, int count, int* order) {
  // order must have room for count ints. Entry 0 receives the index of the leftmost column, so 2,
  // 0, 1 means that column 2 is shown first.
  return (BOOL)ListView_Send_(hwnd, LVM_GETCOLUMNORDERARRAY, (WPARAM)count, (LPARAM)order);
}
inline BOOL ListView_SetColumnOrderArray(HWND hwnd, int count, const int* order) {
  return (BOOL)ListView_Send_(hwnd, LVM_SETCOLUMNORDERARRAY, (WPARAM)count, (LPARAM)order);
}
inline HWND ListView_GetHeader(HWND hwnd) { return (HWND)ListView_Send_(hwnd, LVM_GETHEADER, 0, 0); }
inline int ListView_GetTopIndex(HWND hwnd) { return (int)ListView_Send_(hwnd, LVM_GETTOPINDEX, 0, 0); }
inline int ListView_GetCountPerPage(HWND hwnd) { return (int)ListView_Send_(hwnd, LVM_GETCOUNTPERPAGE, 0, 0); }
inline void ListView_SetItemState(HWND hwnd, int i, UINT state, UINT mask) {
  // Zeroed, with mask left at 0, because this message looks at state and stateMask alone. An index
  // of -1 applies the change to all items.
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  ListView_Send_(hwnd, LVM_SETITEMSTATE, (WPARAM)i, (LPARAM)&item);
}
inline UINT ListView_GetItemState(HWND hwnd, int i, UINT mask) {
  return (UINT)ListView_Send_(hwnd, LVM_GETITEMSTATE, (WPARAM)i, (LPARAM)mask);
}
inline void ListView_SetCheckState(HWND hwnd, int i, BOOL check) {
  // Check boxes are state images: 1 is the empty box and 2 the ticked one, giving 0x1000 or
  // 0x2000. The mask keeps selection and focus unchanged.
  ListView_SetItemState(hwnd, i, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}
// 1 checked, 0 unchecked; an item without a check box gives (UINT)-1.
inline UINT ListView_GetCheckState(HWND hwnd, int i) {
  // Reverses the encoding: 0x2000 >> 12 is 2, less 1 is 1; 0x1000 gives 0. With no state image, 0
  // - 1 wraps round in unsigned arithmetic, so test for == 1 and not for nonzero.
  return (ListView_GetItemState(hwnd, i, LVIS_STATEIMAGEMASK) >> 12) - 1;
}
inline void ListView_SetItemText(HWND hwnd, int i, int subItem, LPCWSTR text) {
  LVITEMW item{};
  item.iSubItem = subItem;
  // The cast is needed because LVITEMW serves reads as well and has a non-const pointer.
  // LPSTR_TEXTCALLBACK may be passed here too.
  item.pszText = const_cast<LPWSTR>(text);
  ListView_Send_(hwnd, LVM_SETITEMTEXTW, (WPARAM)i, (LPARAM)&item);
}
inline void ListView_GetItemText(HWND hwnd, int i, int subItem, LPWSTR text, int capacity) {
  LVITEMW item{};
  item.iSubItem = subItem;
  // Counts characters, not bytes, and includes the terminator. The length the message returns is
  // dropped, so a caller cannot learn from this wrapper that text was cut short.
  item.cchTextMax = capacity;
  item.pszText = text;
  ListView_Send_(hwnd, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)&item);
}
inline void ListView_SetItemCount(HWND hwnd, int count) { ListView_Send_(hwnd, LVM_SETITEMCOUNT, (WPARAM)count, 0); }
inline void ListView_SetItemCountEx(HWND hwnd, int count, DWORD flags) {
  // The LVSICF_ flags apply to owner-data lists, where they keep a count change from repainting
  // everything or moving the scroll position.
  ListView_Send_(hwnd, LVM_SETITEMCOUNT, (WPARAM)count, (LPARAM)flags);
}
inline BOOL ListView_SortItems(HWND hwnd, PFNLVCOMPARE compare, LPARAM sortParam) {
  // The message takes sortParam in wParam and the function in lParam, the reverse of the argument
  // order here. The function receives the lParam values of two items.
  return (BOOL)ListView_Send_(hwnd, LVM_SORTITEMS, (WPARAM)sortParam, (LPARAM)compare);
}
inline BOOL ListView_SortItemsEx(HWND hwnd, PFNLVCOMPARE compare, LPARAM sortParam) {
  // Differs from ListView_SortItems in what the comparison function receives: the current indexes
  // of two items, not their lParam values.
  return (BOOL)ListView_Send_(hwnd, LVM_SORTITEMSEX, (WPARAM)sortParam, (LPARAM)compare);
}
inline UINT ListView_GetSelectedCount(HWND hwnd) { return (UINT)ListView_Send_(hwnd, LVM_GETSELECTEDCOUNT, 0, 0); }
inline int ListView_GetSelectionMark(HWND hwnd) { return (int)ListView_Send_(hwnd, LVM_GETSELECTIONMARK, 0, 0); }
inline int ListView_SetSelectionMark(HWND hwnd, int i) {
  // The index goes in lParam and wParam stays 0, unlike the wrappers that name an item in wParam.
  // The previous mark is returned.
  return (int)ListView_Send_(hwnd, LVM_SETSELECTIONMARK, 0, (LPARAM)i);
}
inline DWORD ListView_SetExtendedListViewStyle(HWND hwnd, DWORD style) {
  // A mask of 0 means that all extended styles are replaced, so bits missing from style are
  // switched off.
  return (DWORD)ListView_Send_(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)style);
}
inline DWORD ListView_SetExtendedListViewStyleEx(HWND hwnd, DWORD mask, DWORD style) {
  // Changes just the bits in mask. Passing LVS_EX_GRIDLINES as mask and 0 as style removes the
  // grid lines and keeps the rest.
  return (DWORD)ListView_Send_(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, (WPARAM)mask, (LPARAM)style);
}
inline DWORD ListView_GetExtendedListViewStyle(HWND hwnd) {
  return (DWORD)ListView_Send_(hwnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
}
inline HIMAGELIST ListView_SetImageList(HWND hwnd, HIMAGELIST images, int kind) {
  // Returns the list that was assigned before, or null. kind is one of the LVSIL_ values.
  return (HIMAGELIST)ListView_Send_(hwnd, LVM_SETIMAGELIST, (WPARAM)kind, (LPARAM)images);
}
inline HIMAGELIST ListView_GetImageList(HWND hwnd, int kind) {
  return (HIMAGELIST)ListView_Send_(hwnd, LVM_GETIMAGELIST, (WPARAM)kind, 0);
}
inline BOOL ListView_SetBkColor(HWND hwnd, COLORREF color) {
  return (BOOL)ListView_Send_(hwnd, LVM_SETBKCOLOR, 0, (LPARAM)color);
}
inline COLORREF ListView_GetBkColor(HWND hwnd) { return (COLORREF)ListView_Send_(hwnd, LVM_GETBKCOLOR, 0, 0); }
inline BOOL ListView_SetTextColor(HWND hwnd, COLORREF color) {
  return (BOOL)ListView_Send_(hwnd, LVM_SETTEXTCOLOR, 0, (LPARAM)color);
}
inline COLORREF ListView_GetTextColor(HWND hwnd) { return (COLORREF)ListView_Send_(hwnd, LVM_GETTEXTCOLOR, 0, 0); }
inline BOOL ListView_SetTextBkColor(HWND hwnd, COLORREF color) {
  return (BOOL)ListView_Send_(hwnd, LVM_SETTEXTBKCOLOR, 0, (LPARAM)color);
}
inline COLORREF ListView_GetTextBkColor(HWND hwnd) {
  return (COLORREF)ListView_Send_(hwnd, LVM_GETTEXTBKCOLOR, 0, 0);
}
inline int ListView_GetStringWidth(HWND hwnd, LPCWSTR text) {
  return (int)ListView_Send_(hwnd, LVM_GETSTRINGWIDTHW, 0, (LPARAM)text);
}

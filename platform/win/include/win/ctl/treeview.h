// Tree view: styles, messages, records and notifications.
#pragma once

#include <string.h>

#include "win/ctl/common.h"
#include "win/imagelist.h"

// Gives a caller the vocabulary of the tree view control and thin inline helpers that talk to it.
// A helper packs its arguments into a window message, sends it with SendMessageW and casts the
// result back, so the tree itself lives in the control and nothing is cached here. Items are named
// by opaque handles; their data travels in records whose mask tells which fields count. The
// control reports back through notifications, whose records begin with an NMHDR. The navigation
// helpers funnel through TreeView_GetNextItem, the selection helpers through TreeView_Select, and
// the check box helpers through the item state.
#define WC_TREEVIEWW L"SysTreeView32"
#define WC_TREEVIEW WC_TREEVIEWW

// Declared but not defined here, so the handle is a distinct pointer type: the compiler rejects
// mixing it with other handles, and callers have no fields to reach into.
struct _TREEITEM;
typedef struct _TREEITEM* HTREEITEM;

// Values that ask the owner through TVN_GETDISPINFO.
#ifndef LPSTR_TEXTCALLBACKW
#define LPSTR_TEXTCALLBACKW ((LPWSTR)-1L)
// Shares the guard of the wide name, so a header that defined LPSTR_TEXTCALLBACKW earlier must
// also supply this alias.
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKW
#endif
#ifndef I_IMAGECALLBACK
// Both image values sit under one guard: if I_IMAGECALLBACK is already defined, I_IMAGENONE is not
// defined here either.
#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)
#endif
// Values for cChildren in place of a count: the first makes the control ask the owner, the second
// leaves it to the control to decide from the children present.
#define I_CHILDRENCALLBACK (-1)
#define I_CHILDRENAUTO (-2)
#ifndef INDEXTOSTATEIMAGEMASK
// Moves a state image index into bits 12 to 15, where TVIS_STATEIMAGEMASK looks: index 1 gives
// 0x1000 and index 2 gives 0x2000. Only 0 to 15 fit in that field, and 0 means no state image.
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)
#endif

// ---- Styles ------------------------------------------------------------------

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_RTLREADING 0x0040
#define TVS_NOTOOLTIPS 0x0080
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_INFOTIP 0x0800
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOSCROLL 0x2000
#define TVS_NONEVENHEIGHT 0x4000
#define TVS_NOHSCROLL 0x8000

// Extended styles have a number space of their own and go through TVM_SETEXTENDEDSTYLE, not the
// window style. The same bit means different things in the two sets: 0x0002 is TVS_HASLINES there
// and TVS_EX_MULTISELECT here.
#define TVS_EX_MULTISELECT 0x0002
#define TVS_EX_DOUBLEBUFFER 0x0004
#define TVS_EX_NOINDENTSTATE 0x0008
#define TVS_EX_RICHTOOLTIP 0x0010
#define TVS_EX_AUTOHSCROLL 0x0020
#define TVS_EX_FADEINOUTEXPANDOS 0x0040
#define TVS_EX_PARTIALCHECKBOXES 0x0080
#define TVS_EX_EXCLUSIONCHECKBOXES 0x0100
#define TVS_EX_DIMMEDCHECKBOXES 0x0200
#define TVS_EX_DRAWIMAGEASYNC 0x0400

// ---- Item fields and states ------------------------------------------------------

#define TVIF_TEXT 0x0001
// The TVIF bits go into the mask of an item record. A field whose bit is clear is ignored on a set
// and not filled on a get, so a forgotten bit loses the value without an error.
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIF_INTEGRAL 0x0080
#define TVIF_STATEEX 0x0100
#define TVIF_EXPANDEDIMAGE 0x0200
// Set by the owner in its answer to TVN_GETDISPINFO to have the control store the supplied values
// and stop asking for them.
#define TVIF_DI_SETITEM 0x1000

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_EXPANDPARTIAL 0x0080
// An index field in bits 8 to 11, not a set of flags: the overlay image number is shifted left by
// 8, and 0 means no overlay.
#define TVIS_OVERLAYMASK 0x0F00
// An index field in bits 12 to 15, filled with INDEXTOSTATEIMAGEMASK. TVIS_USERMASK covers the
// same bits, so private state kept there collides with state images and check boxes.
#define TVIS_STATEIMAGEMASK 0xF000
#define TVIS_USERMASK 0xF000

// ---- Special handles ---------------------------------------------------------------

#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
// The special handles are small negative numbers widened to pointer size, so they sit at the very
// top of the address range, away from real item pointers. FIRST, LAST and SORT are places to
// insert at, while TVI_ROOT stands for a parent.
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

// ---- Expansion, relations, image lists, hit tests, causes ---------------------------

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Equals TVE_COLLAPSE | TVE_EXPAND (1 | 2 = 3), so the low two bits must be compared as a number;
// testing the expand bit alone also matches a toggle.
#define TVE_TOGGLE 0x0003
// This and TVE_COLLAPSERESET are modifiers, to be combined with TVE_EXPAND and TVE_COLLAPSE
// respectively. A collapse with reset also deletes the child items, so their handles are dead
// afterwards.
#define TVE_EXPANDPARTIAL 0x4000
#define TVE_COLLAPSERESET 0x8000

// One set of codes serves two messages: TVM_GETNEXTITEM reads a relation, and TVM_SELECTITEM
// accepts the caret, drop highlight and first visible codes to change it.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A
#define TVGN_NEXTSELECTED 0x000B
// A modifier ORed into the code of TVM_SELECTITEM; its high bit stays clear of the TVGN numbers,
// which end at 0x000B.
#define TVSI_NOSINGLEEXPAND 0x8000

// Picks which of the control's image lists a get or set concerns: the item icons, or the state
// images that are indexed through bits 12 to 15 of the state.
#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
// Works out to 0x0046: icon, label and state icon. A click on the indent, the button or the space
// right of the label is not counted as on the item, even though the hit test may still name one.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
// These four report a point outside the client area and are separate bits, so a corner can set
// two: above and to the left gives 0x0900.
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

// Reported in the action field of the selection notifications, which lets a handler tell a user's
// choice from one made by the program.
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

// ---- Messages ----------------------------------------------------------------------

#define TV_FIRST 0x1100
// Message numbers are offsets from TV_FIRST. Calls that carry text have an A and a W number, and
// the two are not a fixed distance apart: inserting is +0 and +50, reading an item +12 and +62,
// but editing a label +14 and +65.
#define TVM_INSERTITEMA (TV_FIRST + 0)
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEMA (TV_FIRST + 12)
#define TVM_SETITEMA (TV_FIRST + 13)
#define TVM_EDITLABELA (TV_FIRST + 14)
#define TVM_GETEDITCONTROL (TV_FIRST + 15)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_CREATEDRAGIMAGE (TV_FIRST + 18)
#define TVM_SORTCHILDREN (TV_FIRST + 19)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SORTCHILDRENCB (TV_FIRST + 21)
#define TVM_ENDEDITLABELNOW (TV_FIRST + 22)
#define TVM_SETTOOLTIPS (TV_FIRST + 24)
#define TVM_GETTOOLTIPS (TV_FIRST + 25)
#define TVM_SETINSERTMARK (TV_FIRST + 26)
#define TVM_SETITEMHEIGHT (TV_FIRST + 27)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28)
#define TVM_SETBKCOLOR (TV_FIRST + 29)
#define TVM_SETTEXTCOLOR (TV_FIRST + 30)
#define TVM_GETBKCOLOR (TV_FIRST + 31)
#define TVM_GETTEXTCOLOR (TV_FIRST + 32)
#define TVM_SETSCROLLTIME (TV_FIRST + 33)
#define TVM_GETSCROLLTIME (TV_FIRST + 34)
#define TVM_SETINSERTMARKCOLOR (TV_FIRST + 37)
#define TVM_GETINSERTMARKCOLOR (TV_FIRST + 38)
#define TVM_GETITEMSTATE (TV_FIRST + 39)
#define TVM_SETLINECOLOR (TV_FIRST + 40)
#define TVM_GETLINECOLOR (TV_FIRST + 41)
#define TVM_SETEXTENDEDSTYLE (TV_FIRST + 44)
#define TVM_GETEXTENDEDSTYLE (TV_FIRST + 45)
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)
#define TVM_GETISEARCHSTRINGW (TV_FIRST + 64)
#define TVM_EDITLABELW (TV_FIRST + 65)
#define TVM_GETSELECTEDCOUNT (TV_FIRST + 70)
#define TVM_SHOWINFOTIP (TV_FIRST + 71)

// The names without a suffix mean the wide messages regardless of any UNICODE setting, matching
// the records below, whose text pointers are LPWSTR.
#define TVM_INSERTITEM TVM_INSERTITEMW
#define TVM_GETITEM TVM_GETITEMW
#define TVM_SETITEM TVM_SETITEMW
#define TVM_EDITLABEL TVM_EDITLABELW

// ---- Notifications ---------------------------------------------------------------

#define TVN_SELCHANGINGA (TVN_FIRST - 1)
// Notification codes count down from TVN_FIRST and arrive in the code field of NMHDR.
#define TVN_SELCHANGEDA (TVN_FIRST - 2)
#define TVN_GETDISPINFOA (TVN_FIRST - 3)
#define TVN_SETDISPINFOA (TVN_FIRST - 4)
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5)
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6)
#define TVN_BEGINDRAGA (TVN_FIRST - 7)
#define TVN_BEGINRDRAGA (TVN_FIRST - 8)
#define TVN_DELETEITEMA (TVN_FIRST - 9)
#define TVN_BEGINLABELEDITA (TVN_FIRST - 10)
#define TVN_ENDLABELEDITA (TVN_FIRST - 11)
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TVN_GETINFOTIPA (TVN_FIRST - 13)
// The W form directly follows the A form here, as with the item change codes, while the selection,
// expansion and drag codes lie 49 apart. A W code therefore cannot be computed from its A code by
// one rule.
#define TVN_GETINFOTIPW (TVN_FIRST - 14)
#define TVN_SINGLEEXPAND (TVN_FIRST - 15)
#define TVN_ITEMCHANGINGA (TVN_FIRST - 16)
#define TVN_ITEMCHANGINGW (TVN_FIRST - 17)
#define TVN_ITEMCHANGEDA (TVN_FIRST - 18)
#define TVN_ITEMCHANGEDW (TVN_FIRST - 19)
#define TVN_ASYNCDRAW (TVN_FIRST - 20)
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_GETDISPINFOW (TVN_FIRST - 52)
#define TVN_SETDISPINFOW (TVN_FIRST - 53)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_BEGINDRAGW (TVN_FIRST - 56)
#define TVN_BEGINRDRAGW (TVN_FIRST - 57)
#define TVN_DELETEITEMW (TVN_FIRST - 58)
#define TVN_BEGINLABELEDITW (TVN_FIRST - 59)
#define TVN_ENDLABELEDITW (TVN_FIRST - 60)

// Codes without an A and W pair, such as TVN_KEYDOWN and TVN_SINGLEEXPAND, are absent from this
// list because their plain name is already the real one.
#define TVN_SELCHANGING TVN_SELCHANGINGW
#define TVN_SELCHANGED TVN_SELCHANGEDW
#define TVN_GETDISPINFO TVN_GETDISPINFOW
#define TVN_SETDISPINFO TVN_SETDISPINFOW
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGW
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDW
#define TVN_BEGINDRAG TVN_BEGINDRAGW
#define TVN_BEGINRDRAG TVN_BEGINRDRAGW
#define TVN_DELETEITEM TVN_DELETEITEMW
#define TVN_BEGINLABELEDIT TVN_BEGINLABELEDITW
#define TVN_ENDLABELEDIT TVN_ENDLABELEDITW
#define TVN_GETINFOTIP TVN_GETINFOTIPW
#define TVN_ITEMCHANGING TVN_ITEMCHANGINGW
#define TVN_ITEMCHANGED TVN_ITEMCHANGEDW

// ---- Records -------------------------------------------------------------------

typedef struct tagTVITEMW {
  // TVIF bits naming the fields that take part; zero the record first so the rest hold nothing
  // stray.
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  // Selects which bits of state are meant. Setting state to 0 with TVIS_BOLD here clears bold and
  // leaves the other states alone.
  UINT stateMask;
  // On a get the caller supplies the buffer and its size in characters through cchTextMax; on a
  // set it may be LPSTR_TEXTCALLBACKW, which is a marker and must not be read as a string.
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  // Zero or one in ordinary use, telling whether an expand button is wanted rather than how many
  // children there are; I_CHILDRENCALLBACK and I_CHILDRENAUTO are also accepted.
  int cChildren;
  // The owner's own value for the item. The sort callback receives this rather than the handle, so
  // it must be enough to identify what is being compared.
  LPARAM lParam;
} TVITEMW, *LPTVITEMW;
typedef TVITEMW TVITEM;
typedef LPTVITEMW LPTVITEM;
typedef TVITEMW TV_ITEM;
typedef TVITEMW TV_ITEMW;

// Repeats the fields of TVITEMW in the same order and adds more at the end. Keep that shared start
// identical: a reader that knows just the short form relies on it.
typedef struct tagTVITEMEXW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
  // Item height in multiples of the normal row height, used when the mask has TVIF_INTEGRAL.
  int iIntegral;
  // Counts with TVIF_STATEEX in the mask, as iExpandedImage does with TVIF_EXPANDEDIMAGE.
  UINT uStateEx;
  HWND hwnd;
  int iExpandedImage;
  int iReserved;
} TVITEMEXW, *LPTVITEMEXW;
typedef TVITEMEXW TVITEMEX;
typedef LPTVITEMEXW LPTVITEMEX;

typedef struct tagTVINSERTSTRUCTW {
  HTREEITEM hParent;
  // Either an existing sibling to insert behind, or one of TVI_FIRST, TVI_LAST and TVI_SORT.
  HTREEITEM hInsertAfter;
  // Both views start at the same address, and the mask, being first in each, can be read through
  // either one. The added fields need itemex.
  union {
    TVITEMEXW itemex;
    TVITEMW item;
  };
} TVINSERTSTRUCTW, *LPTVINSERTSTRUCTW;
typedef TVINSERTSTRUCTW TVINSERTSTRUCT;
typedef LPTVINSERTSTRUCTW LPTVINSERTSTRUCT;
typedef TVINSERTSTRUCTW TV_INSERTSTRUCT;
typedef TVINSERTSTRUCTW TV_INSERTSTRUCTW;

// The caller fills pt in client coordinates; the control writes flags and hItem back into the same
// record.
typedef struct tagTVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO;
typedef TVHITTESTINFO TV_HITTESTINFO;

// Returns a negative number when the first item belongs before the second, a positive one for the
// opposite and zero for a tie. The first two arguments are the lParam values of the items, the
// third is the one from TVSORTCB.
typedef int(CALLBACK* PFNTVCOMPARE)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

typedef struct tagTVSORTCB {
  HTREEITEM hParent;
  PFNTVCOMPARE lpfnCompare;
  LPARAM lParam;
} TVSORTCB, *LPTVSORTCB;
typedef TVSORTCB TV_SORTCB;

// Which parts hold data depends on the notification: a selection change fills both items, a
// deletion describes the item in itemOld, and a drag start uses itemNew with ptDrag.
typedef struct tagNMTREEVIEWW {
  NMHDR hdr;
  UINT action;
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag;
} NMTREEVIEWW, *LPNMTREEVIEWW;
typedef NMTREEVIEWW NMTREEVIEW;
typedef LPNMTREEVIEWW LPNMTREEVIEW;
typedef NMTREEVIEWW NM_TREEVIEW;
typedef NMTREEVIEWW NM_TREEVIEWW;

typedef struct tagTVDISPINFOW {
  NMHDR hdr;
  // For a display request the mask lists what the control wants and the handler fills those fields
  // in; at the end of a label edit pszText is NULL if the user cancelled.
  TVITEMW item;
} NMTVDISPINFOW, *LPNMTVDISPINFOW;
typedef NMTVDISPINFOW NMTVDISPINFO;
typedef LPNMTVDISPINFOW LPNMTVDISPINFO;
typedef NMTVDISPINFOW TV_DISPINFO;
typedef NMTVDISPINFOW TV_DISPINFOW;

#pragma pack(push, 1)
typedef struct tagTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMTVKEYDOWN, *LPNMTVKEYDOWN;
#pragma pack(pop)
typedef NMTVKEYDOWN TV_KEYDOWN;

typedef struct tagNMTVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  // The handler may change both colours during the item's prepaint stage, and the control then
  // draws the text with them.
  COLORREF clrText;
  COLORREF clrTextBk;
  int iLevel;
} NMTVCUSTOMDRAW, *LPNMTVCUSTOMDRAW;

typedef struct tagNMTVGETINFOTIPW {
  NMHDR hdr;
  // A buffer owned by the control with room for cchTextMax characters; the handler copies its tip
  // into it, terminator included.
  LPWSTR pszText;
  int cchTextMax;
  HTREEITEM hItem;
  LPARAM lParam;
} NMTVGETINFOTIPW, *LPNMTVGETINFOTIPW;
typedef NMTVGETINFOTIPW NMTVGETINFOTIP;
typedef LPNMTVGETINFOTIPW LPNMTVGETINFOTIP;

typedef struct tagTVITEMCHANGE {
  NMHDR hdr;
  UINT uChanged;
  HTREEITEM hItem;
  UINT uStateNew;
  UINT uStateOld;
  LPARAM lParam;
} NMTVITEMCHANGE;

// ---- Message helpers -------------------------------------------------------------

inline HTREEITEM TreeView_InsertItem(HWND hwnd, const TVINSERTSTRUCTW* lpis) {
  return (HTREEITEM)SendMessageW(hwnd, TVM_INSERTITEMW, 0, (LPARAM)lpis);
}
// Removes the item together with everything below it, so handles to its descendants must not be
// used afterwards.
inline BOOL TreeView_DeleteItem(HWND hwnd, HTREEITEM hitem) {
  return (BOOL)SendMessageW(hwnd, TVM_DELETEITEM, 0, (LPARAM)hitem);
}
inline BOOL TreeView_DeleteAllItems(HWND hwnd) { return TreeView_DeleteItem(hwnd, TVI_ROOT); }
inline BOOL TreeView_Expand(HWND hwnd, HTREEITEM hitem, UINT code) {
  return (BOOL)SendMessageW(hwnd, TVM_EXPAND, (WPARAM)code, (LPARAM)hitem);
}
inline UINT TreeView_GetCount(HWND hwnd) { return (UINT)SendMessageW(hwnd, TVM_GETCOUNT, 0, 0); }
inline UINT TreeView_GetIndent(HWND hwnd) { return (UINT)SendMessageW(hwnd, TVM_GETINDENT, 0, 0); }
inline BOOL TreeView_SetIndent(HWND hwnd, UINT indent) {
  return (BOOL)SendMessageW(hwnd, TVM_SETINDENT, (WPARAM)indent, 0);
}
inline HIMAGELIST TreeView_GetImageList(HWND hwnd, int iImage) {
  return (HIMAGELIST)SendMessageW(hwnd, TVM_GETIMAGELIST, (WPARAM)iImage, 0);
}
inline HIMAGELIST TreeView_SetImageList(HWND hwnd, HIMAGELIST himl, int iImage) {
  return (HIMAGELIST)SendMessageW(hwnd, TVM_SETIMAGELIST, (WPARAM)iImage, (LPARAM)himl);
}
// The relation goes in wParam and the starting item in lParam. A NULL result means there is no
// such item, which is how a walk over siblings or visible rows ends.
inline HTREEITEM TreeView_GetNextItem(HWND hwnd, HTREEITEM hitem, UINT code) {
  return (HTREEITEM)SendMessageW(hwnd, TVM_GETNEXTITEM, (WPARAM)code, (LPARAM)hitem);
}
inline HTREEITEM TreeView_GetChild(HWND hwnd, HTREEITEM hitem) { return TreeView_GetNextItem(hwnd, hitem, TVGN_CHILD); }
inline HTREEITEM TreeView_GetNextSibling(HWND hwnd, HTREEITEM hitem) {
  return TreeView_GetNextItem(hwnd, hitem, TVGN_NEXT);
}
inline HTREEITEM TreeView_GetPrevSibling(HWND hwnd, HTREEITEM hitem) {
  return TreeView_GetNextItem(hwnd, hitem, TVGN_PREVIOUS);
}
inline HTREEITEM TreeView_GetParent(HWND hwnd, HTREEITEM hitem) { return TreeView_GetNextItem(hwnd, hitem, TVGN_PARENT); }
inline HTREEITEM TreeView_GetFirstVisible(HWND hwnd) { return TreeView_GetNextItem(hwnd, NULL, TVGN_FIRSTVISIBLE); }
inline HTREEITEM TreeView_GetNextVisible(HWND hwnd, HTREEITEM hitem) {
  return TreeView_GetNextItem(hwnd, hitem, TVGN_NEXTVISIBLE);
}
inline HTREEITEM TreeView_GetPrevVisible(HWND hwnd, HTREEITEM hitem) {
  return TreeView_GetNextItem(hwnd, hitem, TVGN_PREVIOUSVISIBLE);
}
// The selection belongs to the whole tree, so there is no starting item to give; the other helpers
// that pass NULL do so for the same reason.
inline HTREEITEM TreeView_GetSelection(HWND hwnd) { return TreeView_GetNextItem(hwnd, NULL, TVGN_CARET); }
inline HTREEITEM TreeView_GetDropHilight(HWND hwnd) { return TreeView_GetNextItem(hwnd, NULL, TVGN_DROPHILITE); }
inline HTREEITEM TreeView_GetRoot(HWND hwnd) { return TreeView_GetNextItem(hwnd, NULL, TVGN_ROOT); }
inline HTREEITEM TreeView_GetLastVisible(HWND hwnd) { return TreeView_GetNextItem(hwnd, NULL, TVGN_LASTVISIBLE); }
// The code decides what changes: the caret, the drop highlight or the item at the top of the
// window. A NULL item with the caret code clears the selection.
inline BOOL TreeView_Select(HWND hwnd, HTREEITEM hitem, UINT code) {
  return (BOOL)SendMessageW(hwnd, TVM_SELECTITEM, (WPARAM)code, (LPARAM)hitem);
}
inline BOOL TreeView_SelectItem(HWND hwnd, HTREEITEM hitem) { return TreeView_Select(hwnd, hitem, TVGN_CARET); }
inline BOOL TreeView_SelectDropTarget(HWND hwnd, HTREEITEM hitem) {
  return TreeView_Select(hwnd, hitem, TVGN_DROPHILITE);
}
inline BOOL TreeView_SelectSetFirstVisible(HWND hwnd, HTREEITEM hitem) {
  return TreeView_Select(hwnd, hitem, TVGN_FIRSTVISIBLE);
}
// The caller sets mask and hItem first, and for text also the buffer and its size.
inline BOOL TreeView_GetItem(HWND hwnd, TVITEMW* pitem) { return (BOOL)SendMessageW(hwnd, TVM_GETITEMW, 0, (LPARAM)pitem); }
inline BOOL TreeView_SetItem(HWND hwnd, const TVITEMW* pitem) {
  return (BOOL)SendMessageW(hwnd, TVM_SETITEMW, 0, (LPARAM)pitem);
}
inline UINT TreeView_GetItemState(HWND hwnd, HTREEITEM hti, UINT stateMask) {
  return (UINT)SendMessageW(hwnd, TVM_GETITEMSTATE, (WPARAM)hti, (LPARAM)stateMask);
}
// Zeroing the record and setting just TVIF_STATE keeps text, images and lParam untouched;
// stateMask then limits the change to the named bits.
inline BOOL TreeView_SetItemState(HWND hwnd, HTREEITEM hti, UINT data, UINT stateMask) {
  TVITEMW item = {};
  item.mask = TVIF_STATE;
  item.hItem = hti;
  item.state = data;
  item.stateMask = stateMask;
  return TreeView_SetItem(hwnd, &item);
}
// 1 checked, 0 clear, -1 (as UINT) without a check box.
inline UINT TreeView_GetCheckState(HWND hwnd, HTREEITEM hti) {
  // State image 2 is the checked box and 1 the clear one: 0x2000 >> 12 is 2, less 1 gives 1. With
  // no state image, 0 - 1 wraps to 0xFFFFFFFF, so testing the result for nonzero also accepts
  // items without a box.
  return (TreeView_GetItemState(hwnd, hti, TVIS_STATEIMAGEMASK) >> 12) - 1;
}
// The inverse of TreeView_GetCheckState: checked stores 2 << 12 = 0x2000, clear stores 0x1000.
// Passing index 0 instead would remove the box.
inline BOOL TreeView_SetCheckState(HWND hwnd, HTREEITEM hti, BOOL fCheck) {
  return TreeView_SetItemState(hwnd, hti, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
}
// The item travels to the control in the first bytes of the rectangle.
inline BOOL TreeView_GetItemRect(HWND hwnd, HTREEITEM hitem, RECT* prc, BOOL fItemRect) {
  if (!prc) return FALSE;
  // The rectangle is input and output at once, so its old contents are lost even if the call
  // fails. Copying bytes avoids writing a handle through a RECT pointer, whose alignment may be
  // smaller than a pointer needs.
  memcpy(prc, &hitem, sizeof(hitem));
  // With fItemRect nonzero the result covers the label text, otherwise the whole row. FALSE means
  // the item is not visible and the rectangle holds no usable position.
  return (BOOL)SendMessageW(hwnd, TVM_GETITEMRECT, (WPARAM)fItemRect, (LPARAM)prc);
}
inline UINT TreeView_GetVisibleCount(HWND hwnd) { return (UINT)SendMessageW(hwnd, TVM_GETVISIBLECOUNT, 0, 0); }
inline HTREEITEM TreeView_HitTest(HWND hwnd, TVHITTESTINFO* lpht) {
  return (HTREEITEM)SendMessageW(hwnd, TVM_HITTEST, 0, (LPARAM)lpht);
}
inline BOOL TreeView_SortChildren(HWND hwnd, HTREEITEM hitem, BOOL recurse) {
  return (BOOL)SendMessageW(hwnd, TVM_SORTCHILDREN, (WPARAM)recurse, (LPARAM)hitem);
}
inline BOOL TreeView_SortChildrenCB(HWND hwnd, const TVSORTCB* psort, BOOL recurse) {
  return (BOOL)SendMessageW(hwnd, TVM_SORTCHILDRENCB, (WPARAM)recurse, (LPARAM)psort);
}
inline BOOL TreeView_EnsureVisible(HWND hwnd, HTREEITEM hitem) {
  return (BOOL)SendMessageW(hwnd, TVM_ENSUREVISIBLE, 0, (LPARAM)hitem);
}
inline int TreeView_SetItemHeight(HWND hwnd, int iHeight) {
  return (int)SendMessageW(hwnd, TVM_SETITEMHEIGHT, (WPARAM)iHeight, 0);
}
inline int TreeView_GetItemHeight(HWND hwnd) { return (int)SendMessageW(hwnd, TVM_GETITEMHEIGHT, 0, 0); }
inline COLORREF TreeView_SetBkColor(HWND hwnd, COLORREF clr) {
  return (COLORREF)SendMessageW(hwnd, TVM_SETBKCOLOR, 0, (LPARAM)clr);
}
inline COLORREF TreeView_SetTextColor(HWND hwnd, COLORREF clr) {
  return (COLORREF)SendMessageW(hwnd, TVM_SETTEXTCOLOR, 0, (LPARAM)clr);
}
inline COLORREF TreeView_GetBkColor(HWND hwnd) { return (COLORREF)SendMessageW(hwnd, TVM_GETBKCOLOR, 0, 0); }
inline COLORREF TreeView_GetTextColor(HWND hwnd) { return (COLORREF)SendMessageW(hwnd, TVM_GETTEXTCOLOR, 0, 0); }
inline COLORREF TreeView_SetLineColor(HWND hwnd, COLORREF clr) {
  return (COLORREF)SendMessageW(hwnd, TVM_SETLINECOLOR, 0, (LPARAM)clr);
}
inline COLORREF TreeView_GetLineColor(HWND hwnd) { return (COLORREF)SendMessageW(hwnd, TVM_GETLINECOLOR, 0, 0); }
// A NULL item takes the insertion mark away.
inline BOOL TreeView_SetInsertMark(HWND hwnd, HTREEITEM hItem, BOOL fAfter) {
  return (BOOL)SendMessageW(hwnd, TVM_SETINSERTMARK, (WPARAM)fAfter, (LPARAM)hItem);
}
inline HWND TreeView_GetToolTips(HWND hwnd) { return (HWND)SendMessageW(hwnd, TVM_GETTOOLTIPS, 0, 0); }
inline HWND TreeView_SetToolTips(HWND hwnd, HWND hwndTT) {
  return (HWND)SendMessageW(hwnd, TVM_SETTOOLTIPS, (WPARAM)hwndTT, 0);
}
// Returns the edit control that the tree view creates for the label. It goes away when editing
// ends, so the handle should not be kept.
inline HWND TreeView_EditLabel(HWND hwnd, HTREEITEM hitem) {
  return (HWND)SendMessageW(hwnd, TVM_EDITLABELW, 0, (LPARAM)hitem);
}
inline HWND TreeView_GetEditControl(HWND hwnd) { return (HWND)SendMessageW(hwnd, TVM_GETEDITCONTROL, 0, 0); }
inline BOOL TreeView_EndEditLabelNow(HWND hwnd, BOOL fCancel) {
  return (BOOL)SendMessageW(hwnd, TVM_ENDEDITLABELNOW, (WPARAM)fCancel, 0);
}
// The mask travels in wParam and the values in lParam, the reverse of the argument order here.
// Bits outside the mask keep their setting: dw 0 with mask TVS_EX_DOUBLEBUFFER clears that one
// style.
inline DWORD TreeView_SetExtendedStyle(HWND hwnd, DWORD dw, DWORD mask) {
  return (DWORD)SendMessageW(hwnd, TVM_SETEXTENDEDSTYLE, (WPARAM)mask, (LPARAM)dw);
}
inline DWORD TreeView_GetExtendedStyle(HWND hwnd) { return (DWORD)SendMessageW(hwnd, TVM_GETEXTENDEDSTYLE, 0, 0); }

// SysLink control: messages, records and notifications.
#pragma once

#include "win/ctl/common.h"

// Defines how a program talks to a control showing text with embedded links: LM_ messages set,
// query and hit-test a link, and the LITEM record describes it there and in notifications.
#define WC_LINK L"SysLink"

#define LWS_TRANSPARENT 0x0001
#define LWS_IGNORERETURN 0x0002
#define LWS_NOPREFIX 0x0004
#define LWS_USEVISUALSTYLE 0x0008
#define LWS_USECUSTOMTEXT 0x0010
#define LWS_RIGHT 0x0020

#define LIF_ITEMINDEX 0x00000001
#define LIF_STATE 0x00000002
#define LIF_ITEMID 0x00000004
#define LIF_URL 0x00000008

#define LIS_FOCUSED 0x00000001
#define LIS_ENABLED 0x00000002
#define LIS_VISITED 0x00000004
#define LIS_HOTTRACK 0x00000008
#define LIS_DEFAULTCOLORS 0x00000010

#define MAX_LINKID_TEXT 48
#define L_MAX_URL_LENGTH (2048 + 32 + 4)

// iLink picks the link by its zero-based index and mask names the members in use. Both strings are
// stored inline, making the record large (szUrl alone is 2084 characters) but free of pointers to
// manage.
typedef struct tagLITEM {
  UINT mask;
  int iLink;
  UINT state;
  UINT stateMask;
  WCHAR szID[MAX_LINKID_TEXT];
  WCHAR szUrl[L_MAX_URL_LENGTH];
} LITEM, *PLITEM;

typedef struct tagLHITTESTINFO {
  POINT pt;
  LITEM item;
} LHITTESTINFO, *PLHITTESTINFO;

typedef struct tagNMLINK {
  NMHDR hdr;
  LITEM item;
} NMLINK, *PNMLINK;

#define LM_HITTEST (WM_USER + 0x300)
#define LM_GETIDEALHEIGHT (WM_USER + 0x301)
#define LM_GETIDEALSIZE LM_GETIDEALHEIGHT
#define LM_SETITEM (WM_USER + 0x302)
#define LM_GETITEM (WM_USER + 0x303)

// CLinkCtrl: the SysLink control.
#pragma once

#include <commctrl.h>

#include "Wnd.h"

class CLinkCtrl : public CWnd {
  DECLARE_DYNAMIC(CLinkCtrl)
 public:
  CLinkCtrl() = default;

  using CWnd::Create;
  BOOL Create(LPCTSTR lpszLinkMarkup, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetIdealHeight() const { return (int)SendMessage(LM_GETIDEALHEIGHT); }
  int GetIdealSize(int cxMaxWidth, SIZE* pSize) const {
    return (int)SendMessage(LM_GETIDEALSIZE, cxMaxWidth, (LPARAM)pSize);
  }
  BOOL SetItem(PLITEM pItem) { return (BOOL)SendMessage(LM_SETITEM, 0, (LPARAM)pItem); }
  BOOL GetItem(PLITEM pItem) const { return (BOOL)SendMessage(LM_GETITEM, 0, (LPARAM)pItem); }
  BOOL HitTest(PLHITTESTINFO phti) const { return (BOOL)SendMessage(LM_HITTEST, 0, (LPARAM)phti); }
  BOOL SetItemID(int iLink, LPCWSTR szID);
  BOOL SetItemUrl(int iLink, LPCWSTR szUrl);
  BOOL SetItemState(int iLink, UINT state, UINT stateMask = 0xFFFFFFFF);
  BOOL GetItemID(int iLink, CString& strID) const;
  BOOL GetItemUrl(int iLink, CString& strUrl) const;
  BOOL GetItemState(int iLink, UINT* pnState, UINT stateMask = 0xFFFFFFFF) const;
};

#include "LinkCtrl.h"

#include <algorithm>

namespace {

template <size_t N>
void CopyField(WCHAR (&field)[N], LPCWSTR value) {
  const size_t count = value ? std::min(wcslen(value), N - 1) : 0;
  std::copy_n(value ? value : L"", count, field);
  field[count] = L'\0';
}

}  // namespace

BOOL CLinkCtrl::Create(LPCTSTR lpszLinkMarkup, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_LINK, lpszLinkMarkup, dwStyle, rect, pParentWnd, nID);
}

BOOL CLinkCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return Create(L"", dwStyle, rect, pParentWnd, nID);
}

BOOL CLinkCtrl::SetItemID(int iLink, LPCWSTR szID) {
  LITEM item{};
  item.mask = LIF_ITEMINDEX | LIF_ITEMID;
  item.iLink = iLink;
  CopyField(item.szID, szID);
  return SetItem(&item);
}

BOOL CLinkCtrl::SetItemUrl(int iLink, LPCWSTR szUrl) {
  LITEM item{};
  item.mask = LIF_ITEMINDEX | LIF_URL;
  item.iLink = iLink;
  CopyField(item.szUrl, szUrl);
  return SetItem(&item);
}

BOOL CLinkCtrl::SetItemState(int iLink, UINT state, UINT stateMask) {
  LITEM item{};
  item.mask = LIF_ITEMINDEX | LIF_STATE;
  item.iLink = iLink;
  item.state = state;
  item.stateMask = stateMask;
  return SetItem(&item);
}

BOOL CLinkCtrl::GetItemID(int iLink, CString& strID) const {
  LITEM item{};
  item.mask = LIF_ITEMINDEX | LIF_ITEMID;
  item.iLink = iLink;
  if (!GetItem(&item)) return FALSE;
  strID = item.szID;
  return TRUE;
}

BOOL CLinkCtrl::GetItemUrl(int iLink, CString& strUrl) const {
  LITEM item{};
  item.mask = LIF_ITEMINDEX | LIF_URL;
  item.iLink = iLink;
  if (!GetItem(&item)) return FALSE;
  strUrl = item.szUrl;
  return TRUE;
}

BOOL CLinkCtrl::GetItemState(int iLink, UINT* pnState, UINT stateMask) const {
  LITEM item{};
  item.mask = LIF_ITEMINDEX | LIF_STATE;
  item.iLink = iLink;
  item.stateMask = stateMask;
  if (!pnState || !GetItem(&item)) return FALSE;
  *pnState = item.state;
  return TRUE;
}

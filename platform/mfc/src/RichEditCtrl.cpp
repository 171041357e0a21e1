#include "RichEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <vector>

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(RICHEDIT_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
  CHARRANGE range{};
  GetSel(range);
  nStartChar = range.cpMin;
  nEndChar = range.cpMax;
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
  CHARRANGE range{static_cast<LONG>(nStartChar), static_cast<LONG>(nEndChar)};
  SetSel(range);
}

CString CRichEditCtrl::GetSelText() const {
  CHARRANGE range{};
  GetSel(range);
  std::vector<WCHAR> buffer(static_cast<size_t>(std::max<LONG>(range.cpMax - range.cpMin, 0)) + 1, L'\0');
  SendMessage(EM_GETSELTEXT, 0, (LPARAM)buffer.data());
  return CString(buffer.data());
}

int CRichEditCtrl::GetTextRange(int nFirst, int nLast, CString& refString) const {
  const int length = (int)GetTextLength();
  const int last = nLast < 0 ? length : std::min(nLast, length);
  const int first = std::clamp(nFirst, 0, last);
  std::vector<WCHAR> buffer(static_cast<size_t>(last - first) + 1, L'\0');
  TEXTRANGEW range{{first, last}, buffer.data()};
  const int count = (int)SendMessage(EM_GETTEXTRANGE, 0, (LPARAM)&range);
  refString = buffer.data();
  return count;
}

int CRichEditCtrl::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
  if (!lpszBuffer || nMaxLength <= 0) return 0;
  const WORD size = (WORD)std::min(nMaxLength, 0xFFFF);
  std::memcpy(lpszBuffer, &size, sizeof(size));
  return GetLine(nIndex, lpszBuffer);
}

BOOL CRichEditCtrl::SetCharFormat(WPARAM scope, CHARFORMAT& cf) {
  cf.cbSize = sizeof(CHARFORMAT);
  return (BOOL)SendMessage(EM_SETCHARFORMAT, scope, (LPARAM)&cf);
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const {
  cf.cbSize = sizeof(CHARFORMAT);
  return (DWORD)SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf);
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
  cf.cbSize = sizeof(CHARFORMAT);
  return (DWORD)SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
}

BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& pf) {
  pf.cbSize = sizeof(PARAFORMAT);
  return (BOOL)SendMessage(EM_SETPARAFORMAT, 0, (LPARAM)&pf);
}

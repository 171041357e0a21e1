/*
 * Wraps the Win32 edit control by turning calls into EM_ messages and unpacking their replies.
 */
#include "Edit.h"

#include <algorithm>
#include <cstring>

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_EDITW, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  DWORD start = 0;
  DWORD end = 0;
  // Uses the two pointers because the packed return value has only 16 bits for each position.
  SendMessage(EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
  nStartChar = (int)start;
  nEndChar = (int)end;
}

void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
  // The low word is the start and the high word the end. Going through short turns 0xFFFF into -1,
  // so 0xFFFF0000 becomes 0 to -1, which selects all the text.
  SetSel((int)(short)LOWORD(dwSelection), (int)(short)HIWORD(dwSelection), bNoScroll);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
  SendMessage(EM_SETSEL, (WPARAM)nStartChar, (LPARAM)nEndChar);
  if (!bNoScroll) SendMessage(EM_SCROLLCARET);
}

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer) const {
  // The caller must already have put the buffer size, in characters, into the first word of the
  // buffer.
  return (int)SendMessage(EM_GETLINE, nIndex, (LPARAM)lpszBuffer);
}

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
  if (!lpszBuffer || nMaxLength <= 0) return 0;
  // EM_GETLINE reads the size from the buffer's first word, so it is capped at 65535. The control
  // adds no terminating null; use the returned count.
  const WORD size = (WORD)std::min(nMaxLength, 0xFFFF);
  std::memcpy(lpszBuffer, &size, sizeof(size));
  return (int)SendMessage(EM_GETLINE, nIndex, (LPARAM)lpszBuffer);
}

CPoint CEdit::PosFromChar(UINT nChar) const {
  const LRESULT position = SendMessage(EM_POSFROMCHAR, nChar);
  // The signed macros matter because a character scrolled out of view can have negative
  // coordinates.
  return CPoint(GET_X_LPARAM(position), GET_Y_LPARAM(position));
}

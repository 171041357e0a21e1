/*
 * Creates the system progress bar and reads both range limits through one message that fills a
 * PBRANGE.
 */
#include "ProgressCtrl.h"

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(PROGRESS_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
  PBRANGE range{};
  SendMessage(PBM_GETRANGE, TRUE, (LPARAM)&range);
  nLower = range.iLow;
  nUpper = range.iHigh;
}

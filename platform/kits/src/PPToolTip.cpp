#include "PPToolTip.h"

IMPLEMENT_DYNAMIC(CPPToolTip, CToolTipCtrl)

BOOL CPPToolTip::Create(CWnd* pParentWnd, BOOL bBalloon) {
  if (!CToolTipCtrl::Create(pParentWnd, TTS_ALWAYSTIP | TTS_NOPREFIX)) return FALSE;
  SetMaxTipWidth(400);
  SetTipBkColor(RGB(255, 255, 240));
  SetTipTextColor(RGB(60, 60, 60));
  Activate(TRUE);
  return TRUE;
}

void CPPToolTip::AddTool(CWnd* pWnd, LPCTSTR lpszText, HICON, UINT) {
  if (!GetSafeHwnd() || !pWnd || !pWnd->GetSafeHwnd()) return;
  CToolTipCtrl::AddTool(pWnd, lpszText ? lpszText : L"");
}

BOOL CPPToolTip::HasTool(CWnd* pWnd) const {
  if (!GetSafeHwnd() || !pWnd) return FALSE;
  CToolInfo info;
  return GetToolInfo(info, pWnd);
}

void CPPToolTip::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd) {
  if (HasTool(pWnd)) CToolTipCtrl::UpdateTipText(lpszText ? lpszText : L"", pWnd);
}

CString CPPToolTip::GetTipText(CWnd* pWnd) const {
  CString text;
  if (HasTool(pWnd)) GetText(text, pWnd);
  return text;
}

void CPPToolTip::RelayEvent(MSG* pMsg) {
  if (GetSafeHwnd() && pMsg) CToolTipCtrl::RelayEvent(pMsg);
}

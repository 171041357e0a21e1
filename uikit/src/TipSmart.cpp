#include "TipSmart.h"

void CTipSmart::AttachToDialog(CWnd* pDialog) {
  if (!pDialog || !pDialog->GetSafeHwnd()) return;
  if (!m_tip.GetSafeHwnd()) m_tip.Create(pDialog);
  m_tip.SetDefaultDirection(0);
  m_tip.SetDefaultBehaviour(1);
  for (HWND child = ::GetWindow(pDialog->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    CWnd* object = CWnd::FromHandlePermanent(child);
    if (!object || !object->IsKindOf(RUNTIME_CLASS(CButton))) continue;
    CString text;
    object->GetWindowText(text);
    m_tip.AddTool(object, text);
  }
}

void CTipSmart::AddTool(CWnd* pWnd, LPCTSTR text) { m_tip.AddTool(pWnd, text, nullptr, 0); }

void CTipSmart::UpdateTipText(LPCTSTR text, CWnd* pWnd) { m_tip.UpdateTipText(text, pWnd); }

void CTipSmart::RelayEvent(MSG* pMsg) { m_tip.RelayEvent(pMsg); }

#include "ToolTipCtrl.h"

namespace {

CString StringResource(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) { return CreateEx(pParentWnd, dwStyle, 0); }

BOOL CToolTipCtrl::CreateEx(CWnd* pParentWnd, DWORD dwStyle, DWORD dwStyleEx) {
  return CWnd::CreateEx(dwStyleEx | WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | (dwStyle & ~WS_CHILD),
                        0, 0, 0, 0, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr);
}

void CToolTipCtrl::FillInToolInfo(TTTOOLINFOW& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  ti = TTTOOLINFOW{};
  ti.cbSize = sizeof(ti);
  HWND window = CWnd::SafeHwndOf(pWnd);
  if (nIDTool == 0) {
    ti.hwnd = ::GetParent(window) ? ::GetParent(window) : window;
    ti.uFlags = TTF_IDISHWND;
    ti.uId = reinterpret_cast<UINT_PTR>(window);
  } else {
    ti.hwnd = window;
    ti.uId = nIDTool;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  if (!pWnd || !m_hWnd) return FALSE;
  TTTOOLINFOW ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.uFlags |= TTF_SUBCLASS;
  if (lpRectTool) {
    ti.rect = *lpRectTool;
  } else if (nIDTool != 0) {
    ::GetClientRect(CWnd::SafeHwndOf(pWnd), &ti.rect);
  }
  ti.lpszText = const_cast<LPWSTR>(lpszText);
  return (BOOL)SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  const CString text = StringResource(nIDText);
  return AddTool(pWnd, static_cast<LPCTSTR>(text), lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  if (!pWnd) return;
  TTTOOLINFOW ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  if (!pWnd) return;
  TTTOOLINFOW ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = const_cast<LPWSTR>(lpszText);
  SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
  const CString text = StringResource(nIDText);
  UpdateTipText(static_cast<LPCTSTR>(text), pWnd, nIDTool);
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  if (!pWnd || !lpRect) return;
  TTTOOLINFOW ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.rect = *lpRect;
  SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CToolTipCtrl::GetToolInfo(CToolInfo& toolInfo, CWnd* pWnd, UINT_PTR nIDTool) const {
  if (!pWnd) return FALSE;
  FillInToolInfo(toolInfo, pWnd, nIDTool);
  toolInfo.szText[0] = L'\0';
  toolInfo.lpszText = toolInfo.szText;
  return (BOOL)SendMessage(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(static_cast<TTTOOLINFOW*>(&toolInfo)));
}

void CToolTipCtrl::SetToolInfo(LPTTTOOLINFOW lpToolInfo) {
  SendMessage(TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
  str.Empty();
  if (!pWnd) return;
  TTTOOLINFOW ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  WCHAR buffer[256] = {};
  ti.lpszText = buffer;
  SendMessage(TTM_GETTEXTW, std::size(buffer), reinterpret_cast<LPARAM>(&ti));
  str = buffer;
}

BOOL CToolTipCtrl::HitTest(CWnd* pWnd, CPoint pt, LPTTTOOLINFOW lpToolInfo) const {
  if (!pWnd || !lpToolInfo) return FALSE;
  TTHITTESTINFOW hit{};
  hit.hwnd = CWnd::SafeHwndOf(pWnd);
  hit.pt = pt;
  hit.ti.cbSize = sizeof(hit.ti);
  hit.ti.lpszText = lpToolInfo->lpszText;
  if (!SendMessage(TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit))) return FALSE;
  *lpToolInfo = hit.ti;
  return TRUE;
}

/*
 * Paints a settings dialog white. The background is filled directly, and static controls draw
 * transparent text over a brush kept as a member, because the window system still uses that handle
 * after OnCtlColor returns.
 */
#include "SettingsPage.h"

namespace {

constexpr COLORREF kSettingsPageWhite = RGB(255, 255, 255);

}  // namespace

BEGIN_MESSAGE_MAP(CSettingsPage, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSettingsPage::CSettingsPage(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {
  m_brWhite.CreateSolidBrush(kSettingsPageWhite);
}

BOOL CSettingsPage::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, kSettingsPageWhite);
  return TRUE;
}

HBRUSH CSettingsPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    return m_brWhite;
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

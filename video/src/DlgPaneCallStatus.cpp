/*
 * Shows a line of call status text on a plain background in the theme's colour.
 */
#include "DlgPaneCallStatus.h"

#include "UIManager.h"

IMPLEMENT_DYNAMIC(CDlgPaneCallStatus, CSkinPngDlg)

BEGIN_MESSAGE_MAP(CDlgPaneCallStatus, CSkinPngDlg)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDlgPaneCallStatus::CDlgPaneCallStatus(CWnd* pParent) : CSkinPngDlg(IDD) { m_pParentWnd = pParent; }

HBRUSH CDlgPaneCallStatus::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (pWnd == nullptr || pWnd->GetDlgCtrlID() != IDC_CALL_STATUS_TEXT) return CSkinPngDlg::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetBkMode(TRANSPARENT);
  // The empty brush and transparent mode leave the skin's colour visible behind the text.
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void CDlgPaneCallStatus::DrawSkin(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, CUIManager::Instance().GetColor(L"m_dwRGBDlgPaneCam[0]", RGB(222, 227, 233)));
}

void CDlgPaneCallStatus::DrawClient(CDC*) {
  // The skin may have been painted over the text, so the text is redrawn after it, without an
  // erase.
  if (CWnd* text = GetDlgItem(IDC_CALL_STATUS_TEXT)) text->Invalidate(FALSE);
}

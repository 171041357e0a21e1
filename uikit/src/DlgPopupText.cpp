#include "DlgPopupText.h"

#include "CxTextButton.h"
#include "DrawHelpers.h"
#include "Language.h"
#include "PathManager.h"

BEGIN_MESSAGE_MAP(CDlgPopupText, CDlgPopupBase)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

HBRUSH CDlgPopupText::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor != CTLCOLOR_STATIC) return CDlgPopupBase::OnCtlColor(pDC, pWnd, nCtlColor);
  if (!m_brushBody.GetSafeHandle()) m_brushBody.CreateSolidBrush(CPathManager::GetInstance()->m_dwRGBDlgPopupBaseBK);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(kLabelText);
  return static_cast<HBRUSH>(m_brushBody.GetSafeHandle());
}

void CDlgPopupText::SetUpOkCancel(CCxTextButton& ok, CCxTextButton& cancel) {
  ok.SetImages();
  cancel.SetImages();
  ok.SetWindowTextW(LangText(10001));
  cancel.SetWindowTextW(LangText(10003));
  CenterCtrlsAtBottom(m_hWnd, {&ok, &cancel});
}

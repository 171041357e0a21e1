#include "SkinPngDlg.h"

#include "ImgBase.h"
#include "MemDCEx.h"
#include "ProgramResources.h"

IMPLEMENT_DYNAMIC(CSkinPngDlg, CDialog)

BEGIN_MESSAGE_MAP(CSkinPngDlg, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSkinPngDlg::CSkinPngDlg(UINT nIDTemplate) : CDialog(nIDTemplate, nullptr) { RegisterProgramResources(); }

void CSkinPngDlg::DrawSkin(CDC* pDC) {
  if (!m_pBkImage || !m_pBkImage->IsValid()) return;
  CRect client;
  GetClientRect(&client);
  m_pBkImage->DrawStretch(pDC->GetSafeHdc(), client);
}

void CSkinPngDlg::OnPaint() {
  CPaintDC paint(this);
  CMemDCEx dc(&paint);
  DrawSkin(&dc);
  DrawClient(&dc);
}

BOOL CSkinPngDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN)) return FALSE;
  m_tip.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

/*
 * Sends one device request through a sender set beforehand and stays open until a result message
 * or the stop button ends it.
 */
#include "DlgDoDevStatus.h"

#include "Language.h"
#include "MsgTip.h"
#include "UserTransSender.h"

BEGIN_MESSAGE_MAP(CDlgDoDevStatus, CDialog)
ON_BN_CLICKED(IDCANCEL, OnStop)
ON_MESSAGE(WM_DEV_STATUS_RESULT, OnResult)
END_MESSAGE_MAP()

CDlgDoDevStatus::CDlgDoDevStatus(CWnd* pParent) : CDialog(IDD, pParent) {}

void CDlgDoDevStatus::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDCANCEL, m_btnStop);
}

BOOL CDlgDoDevStatus::OnInitDialog() {
  CDialog::OnInitDialog();
  m_btnStop.SetImages();
  m_btnStop.SetWindowText(LangText(26008));
  if (m_pSender != nullptr) {
    // The window and message must be set before Send, as they tell the sender where to report.
    // Without a sender nothing is requested and only the stop button closes the dialog.
    m_pSender->hWnd = GetSafeHwnd();
    m_pSender->uMessage = WM_DEV_STATUS_RESULT;
    m_pSender->Send(m_nKind, m_nDevId);
  }
  return TRUE;
}

void CDlgDoDevStatus::OnStop() {
  if (m_pSender != nullptr) m_pSender->Stop();
  EndDialog(IDCANCEL);
}

LRESULT CDlgDoDevStatus::OnResult(WPARAM wParam, LPARAM) {
  ShowMsgTip(LangText(wParam != 0 ? 24006 : 24007), L"", 0);
  EndDialog(IDCANCEL);
  return 0;
}

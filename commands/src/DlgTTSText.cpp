/*
 * Lets the operator edit the caller's text, held to kMaxChars characters, and hands it back in
 * m_strText once OK finds it not empty.
 */
#include "DlgTTSText.h"

#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"

CDlgTTSText::CDlgTTSText(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

void CDlgTTSText::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgTTSText::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(m_strTitle);
  m_btnOK.SetImages();
  m_btnCancel.SetImages();
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  SendDlgItemMessage(IDC_TEXT, EM_SETLIMITTEXT, kMaxChars);
  SetDlgItemText(IDC_TEXT, m_strText.Left(kMaxChars));
  GetDlgItem(IDC_TEXT)->SetFocus();
  // FALSE tells the dialog manager to leave the focus where it was just set, in the text box.
  return FALSE;
}

void CDlgTTSText::OnOK() {
  GetDlgItemText(IDC_TEXT, m_strText);
  if (m_strText.IsEmpty()) {
    ShowMsgTip(LangText(39714), L"", 0);
    return;
  }
  EndDialog(IDOK);
}

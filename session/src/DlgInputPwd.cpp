/*
 * Asks for a password and keeps it in m_strPassword until the dialog object is destroyed, which
 * wipes it. OnOK closes the box only when the text passes the length check and is not empty.
 */
#include "DlgInputPwd.h"

#include <cstring>

#include "Language.h"
#include "MsgTip.h"
#include "WipeText.h"

namespace {

constexpr int IDC_PASSWORD = 1013;
constexpr int IDC_LABEL_PASSWORD = 1109;
constexpr int IDC_HINT = 1691;

}  // namespace

IMPLEMENT_DYNAMIC(CDlgInputPwd, CDlgPopupBase)

CDlgInputPwd::CDlgInputPwd(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgInputPwd::~CDlgInputPwd() { WipeText(m_strPassword); }

void CDlgInputPwd::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
  DDV_MaxChars(pDX, m_strPassword, m_nMaxLength);
}

BOOL CDlgInputPwd::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(m_strTitle);
  SetDlgItemText(IDC_HINT, m_strHint);
  SetDlgItemText(IDC_LABEL_PASSWORD, LangText(10102));
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  // Stops typing at the same limit that DoDataExchange checks, so m_nMaxLength must be set before
  // the dialog opens.
  SendDlgItemMessage(IDC_PASSWORD, EM_SETLIMITTEXT, static_cast<WPARAM>(m_nMaxLength));
  GetDlgItem(IDC_PASSWORD)->SetFocus();
  // FALSE keeps the focus set above; TRUE would let Windows choose the control.
  return FALSE;
}

int CDlgInputPwd::ShowTip(const CString& text, int type) { return ShowMsgTip(text, L"", type); }

void CDlgInputPwd::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_strPassword.IsEmpty()) {
    ShowTip(LangText(39733), 0);
    return;
  }
  EndDialog(IDOK);
}

/*
 * Edits a picture's description with a running character count. The member follows the edit field
 * on each change, and OK sends the text to the parent window before the dialog ends; Cancel sends
 * nothing.
 */
#include "DlgDBPicDesc.h"

#include "DlgSnapshot.h"

IMPLEMENT_DYNAMIC(CDlgDBPicDesc, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgDBPicDesc, CDlgPopupBase)
ON_EN_CHANGE(CDlgDBPicDesc::IDC_DESC, OnChangeDescription)
ON_BN_CLICKED(CDlgDBPicDesc::IDC_OK, OnBtnOk)
ON_BN_CLICKED(CDlgDBPicDesc::IDC_CANCEL, OnBtnCancel)
END_MESSAGE_MAP()

CDlgDBPicDesc::CDlgDBPicDesc(const CString& description, CWnd* pParent)
    : CDlgPopupBase(IDD, pParent), m_strDescription(description), m_pNotify(pParent) {}

BOOL CDlgDBPicDesc::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_btnOk.SubclassDlgItem(IDC_OK, this);
  m_btnCancel.SubclassDlgItem(IDC_CANCEL, this);
  SetDlgItemText(IDC_DESC, m_strDescription);
  // Called directly so the counter is right from the start.
  OnChangeDescription();
  return TRUE;
}

void CDlgDBPicDesc::OnChangeDescription() {
  GetDlgItemText(IDC_DESC, m_strDescription);
  const int length = m_strDescription.GetLength();
  // The warning does not cut the text, and the counter goes on showing its full length.
  if (length > kMaxChars) {
    MessageBox(L"字符长度超过限制，请输入少于1024个字符", nullptr, MB_OK);
  }
  CString counter;
  counter.Format(L"(%d/1024)", length);
  SetDlgItemText(IDC_COUNTER, counter);
}

void CDlgDBPicDesc::OnBtnOk() {
  GetDlgItemText(IDC_DESC, m_strDescription);
  if (m_pNotify != nullptr && m_pNotify->GetSafeHwnd()) {
    // Sent, not posted: the pointer leads into this dialog's string, so the receiver has to finish
    // with it or copy it before returning.
    m_pNotify->SendMessage(WM_SNAPSHOT_DESC_CHANGED, 0, reinterpret_cast<LPARAM>(m_strDescription.GetString()));
  }
  EndDialog(IDOK);
}

void CDlgDBPicDesc::OnBtnCancel() { EndDialog(IDCANCEL); }

/*
 * Asks for the name and interval of a new channel group. OK checks the interval first, then the
 * name, joins both into a full name and adds the group to CMgrChannelGroup before closing. The
 * caller therefore sees IDOK only once the group has been handed to the manager, while a failed
 * check leaves the dialog open for another try.
 */
#include "DlgPaneChannelAdd.h"

#include "MgrChannelGroup.h"
#include "MsgTip.h"
#include "Language.h"

IMPLEMENT_DYNAMIC(CDlgPaneChannelAdd, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgPaneChannelAdd, CDlgPopupBase)
ON_BN_CLICKED(CDlgPaneChannelAdd::IDC_OK, OnBtnOk)
ON_BN_CLICKED(CDlgPaneChannelAdd::IDC_CANCEL, OnBtnCancel)
END_MESSAGE_MAP()

CDlgPaneChannelAdd::CDlgPaneChannelAdd(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

void CDlgPaneChannelAdd::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_NAME, m_strName);
  DDV_MaxChars(pDX, m_strName, kMaxNameChars);
}

BOOL CDlgPaneChannelAdd::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(66002));
  SetDlgItemText(1270, LangText(66003));
  SetDlgItemText(1271, LangText(16105));
  SetDlgItemText(1067, LangText(39021));
  m_btnOk.SubclassDlgItem(IDC_OK, this);
  m_btnOk.SetWindowText(LangText(10001));
  m_btnCancel.SubclassDlgItem(IDC_CANCEL, this);
  m_btnCancel.SetWindowText(LangText(10003));
  SendDlgItemMessage(IDC_NAME, EM_LIMITTEXT, kMaxNameChars);
  SetDlgItemInt(IDC_INTERVAL, kMinInterval, TRUE);
  return TRUE;
}

void CDlgPaneChannelAdd::OnBtnOk() {
  BOOL read = FALSE;
  const int interval = static_cast<int>(GetDlgItemInt(IDC_INTERVAL, &read, TRUE));
  if (!read || interval < kMinInterval || interval > kMaxInterval) {
    ShowMsgTipById(L"", 66021, 0);
    return;
  }
  if (!UpdateData(TRUE)) return;
  m_strName.Trim();
  if (m_strName.IsEmpty()) {
    ShowMsgTipById(L"", 66000, 0);
    return;
  }
  // The interval is part of the lookup key: "Gate" with 10 becomes "Gate (10 sec)". The same name
  // can be used again with another interval; only the same pair is refused as a duplicate.
  m_strFullName.Format(L"%s (%d sec)", m_strName.GetString(), interval);
  CMgrChannelGroup* groups = CMgrChannelGroup::GetInstance();
  if (groups->FindGroup(m_strFullName) != nullptr) {
    ShowMsgTipById(L"", 66001, 0);
    return;
  }
  groups->AddGroup(m_strFullName, interval);
  EndDialog(IDOK);
}

void CDlgPaneChannelAdd::OnBtnCancel() { EndDialog(IDCANCEL); }

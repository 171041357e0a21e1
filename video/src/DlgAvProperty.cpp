/*
 * Lets the operator choose a data kind and a stream, and reports by the dialog's result which
 * button ended it. Start and Stop both store the choices in the members before ending with IDOK or
 * IDCANCEL; closing the window ends with kClosed and leaves the members as they were.
 */
#include "DlgAvProperty.h"

IMPLEMENT_DYNAMIC(CDlgAvProperty, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgAvProperty, CDlgPopupBase)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CDlgAvProperty::CDlgAvProperty(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

void CDlgAvProperty::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DATA_KIND, m_cbDataKind);
  DDX_Control(pDX, IDC_STREAM, m_cbStream);
}

BOOL CDlgAvProperty::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_btnStart.SubclassDlgItem(IDC_START, this);
  m_btnStop.SubclassDlgItem(IDC_STOP, this);
  const struct {
    CComboBox* box;
    const wchar_t* items[2];
    int choice;
  } combos[] = {{&m_cbDataKind, {L"音视频", L"视频"}, m_nDataKind}, {&m_cbStream, {L"主码流", L"子码流"}, m_nStream}};
  for (const auto& combo : combos) {
    for (const wchar_t* item : combo.items) combo.box->AddString(item);
    // The first entry is selected beforehand, so a stored choice other than 0 or 1 falls back to
    // it.
    combo.box->SetCurSel(0);
    if (combo.choice >= 0 && combo.choice < 2) combo.box->SetCurSel(combo.choice);
  }
  return TRUE;
}

void CDlgAvProperty::KeepChoices() {
  auto choice = [](CComboBox& box, int previous) {
    const int selected = box.GetCurSel();
    // With nothing selected the earlier choice stays, so CB_ERR never reaches the members.
    return selected == CB_ERR ? previous : selected;
  };
  m_nDataKind = choice(m_cbDataKind, m_nDataKind);
  m_nStream = choice(m_cbStream, m_nStream);
}

BOOL CDlgAvProperty::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if ((id == IDC_START || id == IDC_STOP) && HIWORD(wParam) == BN_CLICKED) {
    KeepChoices();
    EndDialog(id == IDC_START ? IDOK : IDCANCEL);
    return TRUE;
  }
  return CDlgPopupBase::OnCommand(wParam, lParam);
}

void CDlgAvProperty::OnClose() { EndDialog(kClosed); }

#include "DlgAvProperty.h"

IMPLEMENT_DYNAMIC(CDlgAvProperty, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgAvProperty, CDlgPopupBase)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CDlgAvProperty::CDlgAvProperty(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

BOOL CDlgAvProperty::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_btnStart.SubclassDlgItem(IDC_START, this);
  m_btnStop.SubclassDlgItem(IDC_STOP, this);
  const struct {
    UINT id;
    const wchar_t* items[2];
    int choice;
  } combos[] = {{IDC_DATA_KIND, {L"音视频", L"视频"}, m_nDataKind}, {IDC_STREAM, {L"主码流", L"子码流"}, m_nStream}};
  for (const auto& combo : combos) {
    auto* box = static_cast<CComboBox*>(GetDlgItem(combo.id));
    if (box == nullptr) continue;
    for (const wchar_t* item : combo.items) box->AddString(item);
    box->SetCurSel(0);
    if (combo.choice >= 0 && combo.choice < 2) box->SetCurSel(combo.choice);
  }
  return TRUE;
}

void CDlgAvProperty::KeepChoices() {
  auto choice = [this](UINT id, int previous) {
    auto* box = static_cast<CComboBox*>(GetDlgItem(id));
    const int selected = box != nullptr ? box->GetCurSel() : CB_ERR;
    return selected == CB_ERR ? previous : selected;
  };
  m_nDataKind = choice(IDC_DATA_KIND, m_nDataKind);
  m_nStream = choice(IDC_STREAM, m_nStream);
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

/*
 * Asks for the main or the secondary device and keeps the answer in m_nChoice when OK is pressed.
 * m_strCaption has to be set before the dialog opens, since OnInitDialog copies it to the title.
 */
#include "DlgSelectDev.h"

#include "Language.h"
#include "ProgramResources.h"

CDlgSelectDev::CDlgSelectDev(CWnd* pParent) : CDlgPopupText(IDD, pParent) { RegisterProgramResources(); }

void CDlgSelectDev::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupText::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgSelectDev::OnInitDialog() {
  CDlgPopupText::OnInitDialog();
  SetWindowTextW(m_strCaption);
  SetDlgItemTextW(IDC_GROUP, LangText(16109));
  SetDlgItemTextW(IDC_MAIN, LangText(82312));
  SetDlgItemTextW(IDC_SECONDARY, LangText(82313));
  SetDlgItemTextW(IDC_HINT, LangText(82314));
  // Preselected, so OK without a click gives DEVICE_MAIN.
  CheckDlgButton(IDC_MAIN, BST_CHECKED);
  SetUpOkCancel(m_btnOK, m_btnCancel);
  return TRUE;
}

void CDlgSelectDev::OnOK() {
  m_nChoice = IsDlgButtonChecked(IDC_SECONDARY) == BST_CHECKED ? DEVICE_SECONDARY : DEVICE_MAIN;
  EndDialog(IDOK);
}

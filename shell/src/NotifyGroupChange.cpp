/*
 * Registers the program's resources before the dialog is created, then sets its text and OK button
 * once the controls exist.
 */
#include "NotifyGroupChange.h"

#include "Language.h"
#include "ProgramResources.h"

CNotifyGroupChange::CNotifyGroupChange(CWnd* pParent) : CDialog(IDD, pParent) { RegisterProgramResources(); }

BOOL CNotifyGroupChange::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemTextW(IDC_TEXT, LangText(10142));
  SetDlgItemTextW(IDOK, LangText(10001));
  return TRUE;
}

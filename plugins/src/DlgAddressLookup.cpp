/*
 * Shows the progress of an address lookup in a modeless dialog that acts as a modal one: Open
 * disables the main window and Close enables it again, so the two must be paired.
 */
#include "DlgAddressLookup.h"

#include "Language.h"
#include "ProgramResources.h"

namespace {

constexpr int kLookingUpText = 39674;
constexpr int kCancelText = 10003;
constexpr int kExportText = 35016;

}  // namespace

CDlgAddressLookup::CDlgAddressLookup() : CDialog(IDD, nullptr) { RegisterProgramResources(); }

void CDlgAddressLookup::Open() {
  CWnd* main = AfxGetMainWnd();
  m_hMain = main != nullptr ? main->GetSafeHwnd() : nullptr;
  if (!Create(IDD, main)) return;
  CenterWindow(main);
  ShowWindow(SW_SHOW);
  if (m_hMain != nullptr) ::EnableWindow(m_hMain, FALSE);
}

void CDlgAddressLookup::Close() {
  // The main window is enabled before the dialog goes, so that Windows can activate it again.
  if (m_hMain != nullptr && ::IsWindow(m_hMain)) ::EnableWindow(m_hMain, TRUE);
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL CDlgAddressLookup::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LangText(kExportText));
  SetDlgItemText(IDCANCEL, LangText(kCancelText));
  m_progress.SubclassDlgItem(IDC_PROGRESS, this);
  SetProgress(0, 0);
  return TRUE;
}

void CDlgAddressLookup::SetProgress(int done, int total) {
  if (GetSafeHwnd() == nullptr) return;
  CString text;
  text.Format(LangText(kLookingUpText), done, total);
  SetDlgItemText(IDC_TEXT, text);
  // A total of 0 gives the range 0 to 1, which keeps the bar valid and empty.
  m_progress.SetRange32(0, total > 0 ? total : 1);
  m_progress.SetPos(done);
}

/*
 * Asks whether a new preview may replace the one in the selected window, and can remember the
 * answer. CoverSelectedPreviewWindow is the entry point: it asks or uses the stored answer, then
 * starts the preview.
 */
#include "DlgVideoCoverTip.h"

#include "ConfigSelvoINI.h"
#include "DlgPanePreview.h"
#include "Language.h"

IMPLEMENT_DYNAMIC(CDlgVideoCoverTip, CDlgPopupBase)

CDlgVideoCoverTip::CDlgVideoCoverTip(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

BOOL CDlgVideoCoverTip::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_btnOK.SubclassDlgItem(IDOK, this);
  m_btnCancel.SubclassDlgItem(IDCANCEL, this);
  SetWindowText(LangText(39701));
  SetDlgItemText(IDC_QUESTION, LangText(39702));
  SetDlgItemText(IDC_NO_MORE, LangText(39703));
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  return TRUE;
}

void CDlgVideoCoverTip::KeepAnswer(int cover) {
  // Both buttons come through here, so with the box ticked a refusal is remembered as well, as 0.
  if (IsDlgButtonChecked(IDC_NO_MORE) == BST_CHECKED) CConfigSelvoINI::GetInstance()->SetPreviewCoverOptions(0, cover);
}

void CDlgVideoCoverTip::OnOK() {
  KeepAnswer(1);
  EndDialog(IDOK);
}

void CDlgVideoCoverTip::OnCancel() {
  KeepAnswer(0);
  EndDialog(IDCANCEL);
}

void CoverSelectedPreviewWindow(int devId, int channel, bool mainStream) {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (preview == nullptr) return;
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // While the tip is on, only the user's answer counts; the stored choice decides once it is off.
  if (config->GetPreVideoCoverTip()) {
    CDlgVideoCoverTip tip(preview);
    if (tip.DoModal() != IDOK) return;
  } else if (!config->GetPreVideoCover()) {
    return;
  }
  preview->PreviewInSelectedWindow(devId, channel, mainStream);
}

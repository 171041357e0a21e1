/*
 * Asks the user for a file name and the folder to download to. The folder starts as the configured
 * one in display form, and Browse can replace it. After DoModal returns IDOK the caller finds the
 * choices in the members; the configuration is only read here.
 */
#include "DlgPathSet.h"

#include "ConfigSelvoINI.h"
#include "DrawHelpers.h"
#include "Language.h"
#include "ProgramResources.h"
#include "TextHelpers.h"
#include "XTPBrowseDialog.h"

BEGIN_MESSAGE_MAP(CDlgPathSet, CDlgPopupText)
ON_BN_CLICKED(CDlgPathSet::IDC_BROWSE, Browse)
ON_BN_CLICKED(CDlgPathSet::IDC_DOWNLOAD, Download)
END_MESSAGE_MAP()

CDlgPathSet::CDlgPathSet(CWnd* pParent) : CDlgPopupText(IDD, pParent) { RegisterProgramResources(); }

void CDlgPathSet::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupText::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BROWSE, m_btnBrowse);
  DDX_Control(pDX, IDC_DOWNLOAD, m_btnDownload);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Text(pDX, IDC_FILE_NAME, m_strFileName);
  DDX_Text(pDX, IDC_SAVE_PATH, m_strSavePath);
}

BOOL CDlgPathSet::OnInitDialog() {
  // Set before the base call, so that the first data exchange already shows the folder.
  m_strSavePath = DisplayPath(CConfigSelvoINI::GetInstance()->GetDownPath());
  CDlgPopupText::OnInitDialog();
  SetWindowTextW(LangText(39771));
  SetDlgItemTextW(IDC_NAME_LABEL, LangText(39772));
  SetDlgItemTextW(IDC_PATH_LABEL, LangText(39773));
  for (CCxTextButton* button : {&m_btnBrowse, &m_btnDownload, &m_btnCancel}) button->SetImages();
  m_btnBrowse.SetWindowTextW(LangText(39774));
  m_btnDownload.SetWindowTextW(LangText(39775));
  m_btnCancel.SetWindowTextW(LangText(10003));
  CenterCtrlsAtBottom(m_hWnd, {&m_btnDownload, &m_btnCancel});
  return TRUE;
}

void CDlgPathSet::Browse() {
  // Fetches the typed file name first; otherwise the UpdateData(FALSE) at the end would overwrite
  // it with the old member value.
  UpdateData(TRUE);
  CXTPBrowseDialog chooser(this);
  chooser.SetTitle(LangText(10013));
  // Browsing starts at the stored folder, not at one typed into the field.
  chooser.SetSelPath(CConfigSelvoINI::GetInstance()->GetDownPath());
  if (chooser.DoModal() != IDOK) return;
  m_strSavePath = chooser.GetSelPath();
  if (m_strSavePath.Right(1) != L"\\") m_strSavePath += L"\\";
  UpdateData(FALSE);
}

void CDlgPathSet::Download() {
  UpdateData(TRUE);
  // The folder is shown as this computer names it; unchanged, it keeps the form it is stored in.
  const CString stored = CConfigSelvoINI::GetInstance()->GetDownPath();
  if (m_strSavePath == DisplayPath(stored)) m_strSavePath = stored;
  // The fields were already read by UpdateData, so ending the dialog directly loses no input.
  EndDialog(IDOK);
}

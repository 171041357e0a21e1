/*
 * Lists vehicles in a popup and has the device pane select the one whose row is clicked.
 * AddVehicle stores the vehicle id as the row's key and OnClickFound reads it back, so rows can be
 * added only while the list control exists.
 */
#include "DlgSearchDev.h"

#include <commctrl.h>

#include "DlgPaneDev.h"
#include "Language.h"
#include "ProgramResources.h"

BEGIN_MESSAGE_MAP(CDlgSearchDev, CDlgPopupText)
ON_NOTIFY(NM_CLICK, CDlgSearchDev::IDC_FOUND, OnClickFound)
END_MESSAGE_MAP()

CDlgSearchDev::CDlgSearchDev(CWnd* pParent) : CDlgPopupText(IDD, pParent) { RegisterProgramResources(); }

void CDlgSearchDev::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupText::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FOUND, m_lstFound);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgSearchDev::OnInitDialog() {
  CDlgPopupText::OnInitDialog();
  m_lstFound.SetExtendedStyle(m_lstFound.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_lstFound.InsertColumn(COLUMN_NAME, LangText(20034), LVCFMT_CENTER, kNameWidth);
  // Zero width keeps the key and status columns out of sight; they hold data for the list itself.
  m_lstFound.InsertColumn(COLUMN_KEY, L"", LVCFMT_LEFT, 0);
  m_lstFound.InsertColumn(COLUMN_STATUS, L"", LVCFMT_LEFT, 0);
  m_lstFound.SetKeyStatusColumns(COLUMN_KEY, COLUMN_STATUS);
  SetUpOkCancel(m_btnOK, m_btnCancel);
  return TRUE;
}

void CDlgSearchDev::AddVehicle(int vehicleId, const CString& name) {
  const int row = m_lstFound.InsertItem(m_lstFound.GetItemCount(), name);
  m_lstFound.SetItemKey(row, vehicleId);
}

void CDlgSearchDev::OnClickFound(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const int row = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem;
  // The index is -1 when the click lands outside the rows.
  if (row < 0) return;
  m_lstFound.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // Without a pane, the click just highlights the row.
  if (CDlgPaneDev* pane = CDlgPaneDev::GetInstance()) {
    pane->SelectVehicleById(static_cast<int>(m_lstFound.GetItemKey(row)), false);
  }
}

/*
 * Lets the user tick alarm types and hands them to the parent window as a 64-bit mask. The rows
 * come from FillAlarmBitRows, the ticks are turned back into bits by TickedAlarmBits, and
 * OnConfirm sends the address of m_uMask with WM_FTP_TASK_ALARM_MASK. Confirming only hides the
 * window, so ticks and mask last until the next time.
 */
#include "DlgFtpTaskAlarmType.h"

#include "CodeText.h"
#include "FtpTaskRecord1078.h"
#include "ProgramResources.h"

BEGIN_MESSAGE_MAP(CDlgFtpTaskAlarmType, CDlgPopupBase)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgFtpTaskAlarmType::IDC_ALARMS, OnAlarmItemChanged)
END_MESSAGE_MAP()

CDlgFtpTaskAlarmType::CDlgFtpTaskAlarmType(CWnd* pParent) : CDlgPopupBase(IDD, pParent), m_pNotify(pParent) {
  RegisterProgramResources();
}

BOOL CDlgFtpTaskAlarmType::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(L"报警类型");
  m_lstAlarms.SubclassDlgItem(IDC_ALARMS, this);
  m_btnConfirm.SubclassDlgItem(IDC_CONFIRM, this);
  m_btnConfirm.SetWindowText(L"确定");
  m_btnConfirm.SetImages();
  SetDlgItemText(IDC_SELECT_ALL, L"全选");
  m_lstAlarms.SetExtendedStyle(m_lstAlarms.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES |
                               LVS_EX_GRIDLINES);
  m_lstAlarms.InsertColumn(0, L"序号", LVCFMT_LEFT, 80);
  m_lstAlarms.InsertColumn(1, L"报警类型", LVCFMT_LEFT, 240);
  FillAlarmBitRows(m_lstAlarms, &GetAlarmTypeText);
  // Filling the list already raises item-changed notifications, so the flag is cleared after the
  // rows are in.
  m_bChanged = FALSE;
  return TRUE;
}

BOOL CDlgFtpTaskAlarmType::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_CONFIRM) {
    OnConfirm();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SELECT_ALL) {
    OnSelectAll();
    return TRUE;
  }
  return CDlgPopupBase::OnCommand(wParam, lParam);
}

void CDlgFtpTaskAlarmType::OnAlarmItemChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  m_bChanged = TRUE;
}

void CDlgFtpTaskAlarmType::OnSelectAll() {
  const BOOL all = IsDlgButtonChecked(IDC_SELECT_ALL) == BST_CHECKED;
  for (int row = 0; row < m_lstAlarms.GetItemCount(); ++row) m_lstAlarms.SetCheck(row, all);
  SetDlgItemText(IDC_SELECT_ALL, all ? L"反选" : L"全选");
}

void CDlgFtpTaskAlarmType::OnConfirm() {
  // Without a change the mask of the last confirmation is sent again.
  if (m_bChanged) {
    m_uMask = TickedAlarmBits(m_lstAlarms);
  }
  if (m_pNotify != nullptr && m_pNotify->GetSafeHwnd()) {
    // This must be a synchronous send, because the receiver reads m_uMask through the pointer.
    m_pNotify->SendMessage(WM_FTP_TASK_ALARM_MASK, reinterpret_cast<WPARAM>(&m_uMask), 0);
  }
  m_bChanged = FALSE;
  ShowWindow(SW_HIDE);
}

/*
 * Edits the hotkey stored under HOTKEY_ID_SNAPSHOT. OnInitDialog fills the controls from the item
 * in CHotKeyList, and ApplyAndSave carries them back to that item and to the configuration. The
 * Apply button and OK both go through ApplyAndSave.
 */
#include "DlgHotkeySet.h"

#include "ConfigSelvoINI.h"
#include "HotKeyList.h"
#include "Language.h"
#include "MemDCEx.h"
#include "MsgTip.h"
#include "ProgramResources.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

BEGIN_MESSAGE_MAP(CDlgHotkeySet, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(IDC_CHECK_ACTIVE, OnCheckActive)
ON_BN_CLICKED(IDC_BTN_APPLY, OnBtnApply)
END_MESSAGE_MAP()

CDlgHotkeySet::CDlgHotkeySet(CWnd* pParent) : CDialog(IDD, pParent) {
  RegisterProgramResources();
  m_brushWhite.CreateSolidBrush(kWhite);
}

void CDlgHotkeySet::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CHECK_ACTIVE, m_chkActive);
  DDX_Control(pDX, IDC_HOTKEY, m_hotKey);
}

BOOL CDlgHotkeySet::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LangText(84603));
  SetDlgItemText(IDC_TEXT, LangText(84704));
  SetDlgItemText(IDC_BTN_APPLY, LangText(39011));
  SetDlgItemText(IDCANCEL, LangText(10003));
  m_chkActive.SetWindowText(LangText(10033));
  const CHotKeyItem* item = CHotKeyList::Instance().FindById(HOTKEY_ID_SNAPSHOT);
  // Without the item the dialog still opens with its texts, but the controls keep their initial
  // state.
  if (item == nullptr) return TRUE;
  WORD key = 0;
  WORD modifiers = 0;
  item->GetHotKeyCtrlForm(&key, &modifiers);
  m_hotKey.SetHotKey(key, modifiers);
  m_chkActive.SetCheck(item->IsActive() ? BST_CHECKED : BST_UNCHECKED);
  m_hotKey.EnableWindow(item->IsActive());
  return TRUE;
}

void CDlgHotkeySet::OnCheckActive() { m_hotKey.EnableWindow(m_chkActive.GetCheck() == BST_CHECKED); }

void CDlgHotkeySet::ApplyAndSave() {
  WORD key = 0;
  WORD modifiers = 0;
  m_hotKey.GetHotKey(key, modifiers);
  CHotKeyItem* item = CHotKeyList::Instance().FindById(HOTKEY_ID_SNAPSHOT);
  // An empty hotkey box or a missing item leaves both the list and the configuration as they were.
  if (item == nullptr || (key == 0 && modifiers == 0)) return;
  const BOOL active = m_chkActive.GetCheck() == BST_CHECKED;
  item->SetFromHotKeyCtrl(key, modifiers);
  item->SetActive(active);
  item->Enable(FALSE);
  CConfigSelvoINI::GetInstance()->SetHotKey(HOTKEY_ID_SNAPSHOT, active ? 1 : 0, 0, key, modifiers);
}

void CDlgHotkeySet::OnBtnApply() {
  ApplyAndSave();
  ShowMsgTip(LangText(10010), L"", 0);
}

// The base class is not called, so confirming with Enter saves and leaves the dialog open.
void CDlgHotkeySet::OnOK() { ApplyAndSave(); }

// Reporting the background as erased avoids flicker; OnPaint fills the whole client area itself.
BOOL CDlgHotkeySet::OnEraseBkgnd(CDC*) { return TRUE; }

void CDlgHotkeySet::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  // Declared after paint, so it is destroyed first, while the paint DC still exists.
  CMemDCEx memory(&paint, client);
  memory.FillSolidRect(&client, kWhite);
}

HBRUSH CDlgHotkeySet::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // Labels and the check box get the white brush to match OnPaint. Windows does not delete a brush
  // returned here; the dialog owns it.
  if (nCtlColor != CTLCOLOR_STATIC && nCtlColor != CTLCOLOR_BTN) return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetBkMode(TRANSPARENT);
  return static_cast<HBRUSH>(m_brushWhite.GetSafeHandle());
}

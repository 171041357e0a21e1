/*
 * Overlays a subtitle's position and colour on one video cell for as long as the enable box is
 * ticked. Edits go through OnCommand to Update, which refreshes the members and starts or stops a
 * timer; each tick then applies the members to the target cell again.
 */
#include "DlgSubTitleOverLap.h"

#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "DlgSkinPane.h"
#include "PVFrameWnd.h"

IMPLEMENT_DYNAMIC(CDlgSubTitleOverLap, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgSubTitleOverLap, CDlgPopupBase)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgSubTitleOverLap::CDlgSubTitleOverLap(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {
  m_crColor = m_picker.GetColor();
}

BOOL CDlgSubTitleOverLap::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_picker.SubclassDlgItem(IDC_COLOR, this);
  m_picker.SetColor(m_crColor);
  SetDlgItemInt(IDC_X, static_cast<UINT>(m_nX), TRUE);
  SetDlgItemInt(IDC_Y, static_cast<UINT>(m_nY), TRUE);
  CheckDlgButton(IDC_ENABLE, m_nEnabled ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

BOOL CDlgSubTitleOverLap::PreTranslateMessage(MSG* pMsg) {
  // Returning without the base call keeps it from turning Esc or Enter into Cancel or OK.
  if (IsDialogEscOrEnter(pMsg)) return FALSE;
  return CDlgPopupBase::PreTranslateMessage(pMsg);
}

BOOL CDlgSubTitleOverLap::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if ((id == IDC_ENABLE && code == BN_CLICKED) || ((id == IDC_X || id == IDC_Y) && code == EN_CHANGE)) {
    Update();
    return TRUE;
  }
  if (id == IDC_COLOR) {
    m_crColor = m_picker.GetColor();
    Update();
    Invalidate();
    return TRUE;
  }
  return CDlgPopupBase::OnCommand(wParam, lParam);
}

// A half-typed number ("", "-") keeps the last value instead of stopping the typing with a message.
int CDlgSubTitleOverLap::ReadNumber(UINT id, int previous) {
  BOOL translated = FALSE;
  // "-5" comes back as the unsigned 4294967291, and the cast restores -5.
  const int value = static_cast<int>(GetDlgItemInt(id, &translated, TRUE));
  return translated ? value : previous;
}

void CDlgSubTitleOverLap::Update() {
  if (!GetSafeHwnd()) return;
  m_nX = ReadNumber(IDC_X, m_nX);
  m_nY = ReadNumber(IDC_Y, m_nY);
  m_nEnabled = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED ? 1 : 0;
  if (m_nEnabled) {
    // Setting a timer with an id already in use restarts it, so repeated edits never stack timers.
    SetTimer(TIMER_OVERLAY, kOverlayMs, nullptr);
    return;
  }
  KillTimer(TIMER_OVERLAY);
  // Switching off applies the kOffPicture position once, as no further tick will update the cell.
  if (m_pTarget != nullptr) ApplyToCell(kOffPicture, kOffPicture, m_pTarget);
}

void CDlgSubTitleOverLap::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != TIMER_OVERLAY) {
    CDlgPopupBase::OnTimer(nIDEvent);
    return;
  }
  // The cell is chosen on the first tick that finds one and then kept, so a later change of
  // selection does not move the subtitle.
  if (m_pTarget == nullptr) m_pTarget = FindSelectedCell();
  if (m_pTarget != nullptr) ApplyToCell(m_nX, m_nY, m_pTarget);
}

CPVFrameWnd* CDlgSubTitleOverLap::FindSelectedCell() {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  CDlgPaneView* pane = preview != nullptr ? preview->GetCurrentPane() : nullptr;
  return pane != nullptr ? pane->GetSelectedCell() : nullptr;
}

void CDlgSubTitleOverLap::ApplyToCell(int x, int y, CPVFrameWnd* cell) {
  // The cell must not be null, which both callers check; a cell without a pane is skipped.
  if (CDlgPaneView* pane = cell->GetPane()) pane->ApplyCellSubtitle(x, y, m_crColor, cell);
}

void CDlgSubTitleOverLap::OnDestroy() {
  KillTimer(TIMER_OVERLAY);
  CDlgPopupBase::OnDestroy();
}

/*
 * Sets a volume from 0 to 100 with a vertical slider and sends it to the owner window. The owner
 * is told once on opening and again on each slider message, so it follows the drag and needs no
 * closing result.
 */
#include "DlgDBSoundControl.h"

#include <algorithm>

#include "DlgSkinPane.h"

IMPLEMENT_DYNAMIC(CDlgDBSoundControl, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgDBSoundControl, CDlgPopupBase)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

CDlgDBSoundControl::CDlgDBSoundControl(int volume, CWnd* owner)
    : CDlgPopupBase(IDD, owner), m_nVolume(std::clamp(volume, 0, 100)), m_pOwner(owner) {}

BOOL CDlgDBSoundControl::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_slider.SubclassDlgItem(IDC_VOLUME, this);
  m_slider.SetRange(0, 100);
  // A vertical slider has position 0 at the top, so the scale is turned over to put loud there:
  // volume 80 stands at position 20, and OnVScroll turns it back.
  m_slider.SetPos(100 - m_nVolume);
  TellOwner();
  return TRUE;
}

BOOL CDlgDBSoundControl::PreTranslateMessage(MSG* pMsg) {
  if (IsDialogEscOrEnter(pMsg)) return FALSE;
  return CDlgPopupBase::PreTranslateMessage(pMsg);
}

void CDlgDBSoundControl::TellOwner() {
  SetDlgItemInt(IDC_VOLUME_TEXT, static_cast<UINT>(m_nVolume), TRUE);
  if (m_pOwner != nullptr && m_pOwner->GetSafeHwnd()) m_pOwner->SendMessage(WM_VIEW_SET_VOLUME, m_nVolume, 0);
}

void CDlgDBSoundControl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (pScrollBar == nullptr || pScrollBar->GetDlgCtrlID() != static_cast<int>(IDC_VOLUME)) {
    CDlgPopupBase::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  m_nVolume = 100 - std::clamp(m_slider.GetPos(), 0, 100);
  TellOwner();
}

#include "CmdUI.h"

#include "CmdTarget.h"
#include "Wnd.h"

namespace {

constexpr UINT kButtonSetCheck = 0x00F1;

}  // namespace

void CCmdUI::Enable(BOOL on) {
  if (m_pOther) m_pOther->EnableWindow(on);
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  if (m_pOther) m_pOther->SendMessage(kButtonSetCheck, check, 0);
}

void CCmdUI::SetText(LPCTSTR text) {
  if (m_pOther) m_pOther->SetWindowText(text);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  m_bEnableChanged = FALSE;
  if (target->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr)) return TRUE;
  if (disableIfNoHandler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{nullptr};
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return FALSE;
}

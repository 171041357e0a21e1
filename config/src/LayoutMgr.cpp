/*
 * Keeps the window layout in line with what the client may show. InitLayout takes the saved layout
 * from the settings store and swaps it when its map or video is disabled; new function flags run
 * it again, which overwrites a layout set through SetLayout.
 */
#include "LayoutMgr.h"

#include <cstring>

#include "ConfigSelvoINI.h"

CLayoutMgr* CLayoutMgr::GetInstance() {
  static CLayoutMgr instance;
  return &instance;
}

CLayoutMgr::CLayoutMgr() {
  // Sets each byte to 1, so a flag starts nonzero unless it is cleared below.
  std::memset(m_clientFuncs.flags, 1, sizeof(m_clientFuncs.flags));
  m_clientFuncs.flags[11] = 0;
  m_clientFuncs.flags[12] = 0;
}

void CLayoutMgr::SetLayout(int layout, int sub) {
  m_nLayout = layout;
  m_nLayoutSub = sub;
}

void CLayoutMgr::InitLayout() {
  m_nLayout = CConfigSelvoINI::GetInstance()->GetLayout();
  const bool showsMap = m_nLayout >= 1 && m_nLayout <= 3;
  // Returning here skips the video check: with map and video both disabled, layout 2 ends as 0
  // instead of moving on to 1.
  if (showsMap && IsMapEnabled() == 0) {
    m_nLayout = 0;
    return;
  }
  const bool showsVideo = m_nLayout == 0 || m_nLayout == 2 || m_nLayout == 3;
  if (showsVideo && IsVideoEnabled() == 0) m_nLayout = 1;
}

void CLayoutMgr::SetShowPaneNav(int value) { CConfigSelvoINI::GetInstance()->SetShowPaneNav(value); }

void CLayoutMgr::SetClientFuncFlags(const tagClientFuncFlags& flags) {
  m_clientFuncs = flags;
  InitLayout();
}

int CLayoutMgr::IsVoiceEnabled() const {
  return (IsTalkBackEnabled() != 0 || IsMonitorEnabled() != 0 || IsBroadcastEnabled() != 0) ? 1 : 0;
}

int CLayoutMgr::IsCamPaneEnabled() const {
  const bool anyPane =
      IsPtzEnabled() != 0 || IsColorEnabled() != 0 || IsVoiceEnabled() != 0 || IsDevStatusEnabled() != 0;
  return (anyPane && CConfigSelvoINI::GetInstance()->GetShowPaneNav() != 0) ? 1 : 0;
}

int CLayoutMgr::Right(int right) const {
  // Without a callback installed, a right counts as granted.
  if (m_pfnHasPrivilege == nullptr) return 1;
  return m_pfnHasPrivilege(right) != 0 ? 1 : 0;
}

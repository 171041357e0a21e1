#include "DlgRecSearchInfo.h"

#include "DlgRecSearch.h"
#include "ProgramResources.h"
#include "UIManager.h"

BEGIN_MESSAGE_MAP(CDlgRecSearchInfo, CDialog)
ON_WM_ERASEBKGND()
ON_WM_TIMER()
END_MESSAGE_MAP()

CDlgRecSearchInfo::CDlgRecSearchInfo(CWnd* pParent) : CDialog(IDD, pParent) { RegisterProgramResources(); }

BOOL CDlgRecSearchInfo::OnEraseBkgnd(CDC* pDC) {
  CUIManager::Instance().DrawRecInfoBk(pDC, this);
  return TRUE;
}

void CDlgRecSearchInfo::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != CDlgRecSearch::TIMER_RESULTS_REPAINT) return CDialog::OnTimer(nIDEvent);
  KillTimer(nIDEvent);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

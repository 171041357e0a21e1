#include "DlgRecSearch.h"

#include <algorithm>

#include "ConfigSelvoINI.h"
#include "DlgRecSearchInfo.h"
#include "DlgTizoResAndBack.h"
#include "ProgramResources.h"
#include "UIManager.h"

namespace {

constexpr int kResultsPercent = 30;
constexpr int kTemplateGap = 6;
constexpr int kSplitLine = 3;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgRecSearch, CDialog)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgRecSearch::CDlgRecSearch(CWnd* pParent)
    : CDialog(IDD, pParent), m_pSearchInfo(nullptr), m_pTizoResAndBack(nullptr) {
  RegisterProgramResources();
}

// The children's objects outlive their windows, which go with the pane's.
CDlgRecSearch::~CDlgRecSearch() {
  delete m_pSearchInfo;
  delete m_pTizoResAndBack;
}

BOOL CDlgRecSearch::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pSearchInfo = new CDlgRecSearchInfo(this);
  m_pSearchInfo->Create(CDlgRecSearchInfo::IDD, this);
  m_pSearchInfo->ShowWindow(SW_SHOW);
  m_pTizoResAndBack = new CDlgTizoResAndBack(CDlgTizoResAndBack::MODE_RECORD, this);
  m_pTizoResAndBack->Create(CDlgTizoResAndBack::IDD, this);
  m_pTizoResAndBack->ShowWindow(SW_HIDE);
  RecalcLayout();
  return TRUE;
}

BOOL CDlgRecSearch::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, CUIManager::Instance().GetColor(L"m_dwRGBHeadCtrlBKColor", RGB(0, 0, 0)));
  return TRUE;
}

void CDlgRecSearch::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  RecalcLayout();
}

void CDlgRecSearch::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDialog::OnShowWindow(bShow, nStatus);
  if (bShow && m_pSearchInfo != nullptr && m_pSearchInfo->GetSafeHwnd()) {
    m_pSearchInfo->SetTimer(TIMER_RESULTS_REPAINT, RESULTS_REPAINT_MS, nullptr);
  }
}

void CDlgRecSearch::OnDestroy() {
  if (m_pSearchInfo != nullptr && m_pSearchInfo->GetSafeHwnd()) m_pSearchInfo->DestroyWindow();
  if (m_pTizoResAndBack != nullptr && m_pTizoResAndBack->GetSafeHwnd()) m_pTizoResAndBack->DestroyWindow();
  CDialog::OnDestroy();
}

// The conditions column (not yet made) keeps its place: on the right with UI
// template 1, else on the left before the split line. The results take the
// bottom 30 % beside it.
void CDlgRecSearch::RecalcLayout() {
  if (m_pSearchInfo == nullptr || !m_pSearchInfo->GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const int conditions = CConfigSelvoINI::GetInstance()->GetLeftWidth();
  const int height = client.Height() * kResultsPercent / 100;
  int left = client.left;
  int right = client.right;
  if (CConfigSelvoINI::GetInstance()->GetUITemplet() == 1) {
    right -= conditions + kTemplateGap;
  } else {
    left += conditions + kSplitLine;
  }
  m_pSearchInfo->MoveWindow(left, client.bottom - height, std::max(right - left, 0), height);
}

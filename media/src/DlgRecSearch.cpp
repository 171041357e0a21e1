/*
 * Lays out the record search pane and passes messages between its conditions column, results
 * window and playback. OnInitDialog creates the child dialogs, and RecalcLayout places them again
 * after a size change or a drag of the split line. Search messages and found files from the column
 * go on to the results window through RelayToResults, while the play messages end at the playback
 * dialog. Several messages carry a pointer in wParam, and who frees it differs from message to
 * message. Child pointers are checked before use, since messages can come before the children
 * exist.
 */
#include "DlgRecSearch.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgRecPlayback.h"
#include "DlgRecPlaybackControl.h"
#include "DlgRecSearchCondition.h"
#include "DlgRecSearchInfo.h"
#include "DlgWaiting.h"
#include "DlgTizoResAndBack.h"
#include "ProgramResources.h"
#include "RecFileItem.h"
#include "RecSearchMsg.h"
#include "UIManager.h"

namespace {

constexpr int kResultsPercent = 30;
constexpr int kTemplateGap = 6;
constexpr DWORD kSearchWaitMs = 60000;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgRecSearch, CDialog)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
ON_MESSAGE(WM_REC_SEARCH_FILE, OnSearchFile)
ON_MESSAGE(WM_REC_PICTURE_QUERY, OnPictureQuery)
ON_MESSAGE(WM_REC_VEHICLE_SELECTED, OnVehicleSelected)
ON_MESSAGE(WM_REC_SEARCH_ALARM_TYPE, OnSearchAlarmType)
ON_MESSAGE(WM_REC_SEARCH_RESET, OnSearchReset)
ON_MESSAGE(WM_REC_SEARCH_BUSY, OnSearchBusy)
ON_MESSAGE(WM_REC_PLAY_FILE, OnPlayFile)
ON_MESSAGE(WM_REC_PLAY_FILES, OnPlayFiles)
ON_MESSAGE(WM_REC_PLAY_STOP, OnPlayStop)
ON_MESSAGE(WM_REC_PLAY_OPTIONS_1078, OnPlayOptions1078)
ON_MESSAGE(WM_REC_SHOW_PICTURE, OnShowPicture)
ON_MESSAGE(WM_REC_PLAY_LOCAL_FILE, OnPlayLocalFile)
END_MESSAGE_MAP()

CDlgRecSearch::CDlgRecSearch(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_pCondition(nullptr),
      m_pSearchInfo(nullptr),
      m_pPlayback(nullptr),
      m_pTizoResAndBack(nullptr),
      m_nDraggedWidth(0) {
  RegisterProgramResources();
  m_SplitBar.SetLineWidth(kSplitLineWidth);
  m_SplitBar.SetLineColor(RGB(160, 160, 160));
}

// The children's objects outlive their windows, which go with the pane's.
CDlgRecSearch::~CDlgRecSearch() {
  delete m_pCondition;
  delete m_pSearchInfo;
  delete m_pPlayback;
  delete m_pTizoResAndBack;
}

// The order of creation matters. RecalcLayout does nothing until the results window exists, and
// the column is made before that, so the first real layout already finds it.
BOOL CDlgRecSearch::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pCondition = new CDlgRecSearchCondition(this);
  m_pCondition->Create(CDlgRecSearchCondition::IDD, this);
  m_pCondition->ShowWindow(SW_SHOW);
  m_pSearchInfo = new CDlgRecSearchInfo(this);
  m_pSearchInfo->Create(CDlgRecSearchInfo::IDD, this);
  m_pSearchInfo->ShowWindow(SW_SHOW);
  m_pPlayback = new CDlgRecPlayback(this);
  m_pPlayback->Create(CDlgRecPlayback::IDD, this);
  m_pPlayback->ShowWindow(SW_SHOW);
  m_pTizoResAndBack = new CDlgTizoResAndBack(CDlgTizoResAndBack::MODE_RECORD, this);
  m_pTizoResAndBack->Create(CDlgTizoResAndBack::IDD, this);
  m_pTizoResAndBack->ShowWindow(SW_HIDE);
  RecalcLayout();
  // The split bar comes after the layout because it starts from the column's final right edge,
  // turned from screen into client coordinates. A column ending at 240 puts the bar at 242.
  // Template 1 has no movable split.
  if (CConfigSelvoINI::GetInstance()->GetUITemplet() != 1) {
    CRect conditions;
    m_pCondition->GetWindowRect(&conditions);
    ScreenToClient(&conditions);
    m_SplitBar.Init(TRUE, this, conditions.right + 2, kSplitMin, kSplitMax);
  }
  return TRUE;
}

// Each message passes the split bar before it is dispatched. When a drag ends, the column's width
// becomes the bar's position less 1, so 300 gives 299, and the whole pane is laid out and redrawn.
// The message still goes on to CDialog.
BOOL CDlgRecSearch::PreTranslateMessage(MSG* pMsg) {
  if (m_SplitBar.RelayMessage(pMsg) == CSplitBar::RELAY_ENDED) {
    m_nDraggedWidth = m_SplitBar.GetPos() - 1;
    RecalcLayout();
    RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CDlgRecSearch::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, CUIManager::Instance().GetColor(L"m_dwRGBHeadCtrlBKColor", RGB(0, 0, 0)));
  // TRUE tells Windows that the background is done, so it is not erased a second time.
  return TRUE;
}

void CDlgRecSearch::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive while the dialog is still being created; RecalcLayout then returns at once.
  RecalcLayout();
}

void CDlgRecSearch::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDialog::OnShowWindow(bShow, nStatus);
  if (bShow && m_pSearchInfo != nullptr && m_pSearchInfo->GetSafeHwnd()) {
    // The timer belongs to the results window, so its ticks go there and not to the pane. Showing
    // the pane again restarts a timer with the same id instead of adding a second one.
    m_pSearchInfo->SetTimer(TIMER_RESULTS_REPAINT, RESULTS_REPAINT_MS, nullptr);
  }
  // The record view's player does not stream behind another view.
  if (!bShow) OnPlayStop(0, 0);
}

// The child windows are closed while the pane can still take messages: the column's own OnDestroy
// stops a running search and reports that to the pane.
void CDlgRecSearch::OnDestroy() {
  if (m_pCondition != nullptr && m_pCondition->GetSafeHwnd()) m_pCondition->DestroyWindow();
  if (m_pSearchInfo != nullptr && m_pSearchInfo->GetSafeHwnd()) m_pSearchInfo->DestroyWindow();
  if (m_pPlayback != nullptr && m_pPlayback->GetSafeHwnd()) m_pPlayback->DestroyWindow();
  if (m_pTizoResAndBack != nullptr && m_pTizoResAndBack->GetSafeHwnd()) m_pTizoResAndBack->DestroyWindow();
  CDialog::OnDestroy();
}

// The conditions column stands on the right with UI template 1, else on the
// left before the split line, as wide as the user dragged it. The results take the bottom 30 % beside it and
// the playback the rest above them (6 pixels above with template 1).
void CDlgRecSearch::RecalcLayout() {
  // This check covers the column too, as OnInitDialog creates it first. The playback comes later
  // and has its own check below.
  if (m_pSearchInfo == nullptr || !m_pSearchInfo->GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  int conditions = CConfigSelvoINI::GetInstance()->GetLeftWidth();
  // A client height of 1000 gives the results 300 and the playback 700, or 694 with template 1.
  // The playback takes what is left, so rounding leaves no stray strip.
  const int height = client.Height() * kResultsPercent / 100;
  int left = client.left;
  int right = client.right;
  int gap = 0;
  if (CConfigSelvoINI::GetInstance()->GetUITemplet() == 1) {
    gap = kTemplateGap;
    right -= conditions + kTemplateGap;
    if (m_pCondition != nullptr) m_pCondition->MoveWindow(client.right - conditions, client.top, conditions, client.Height());
  } else {
    // A dragged width of 0 means that the user has not moved the split yet, and the configured
    // width stands.
    if (m_nDraggedWidth > 0) conditions = m_nDraggedWidth;
    left += conditions + kSplitLineWidth;
    if (m_pCondition != nullptr) m_pCondition->MoveWindow(client.left, client.top, conditions, client.Height());
  }
  // A pane narrower than the column would give a negative width, so it is held at 0.
  m_pSearchInfo->MoveWindow(left, client.bottom - height, std::max(right - left, 0), height);
  if (m_pPlayback != nullptr && m_pPlayback->GetSafeHwnd()) {
    m_pPlayback->MoveWindow(left, client.top, std::max(right - left, 0), std::max(client.Height() - height - gap, 0));
  }
}

// Returns whether the message was handed to the results window. On false an object in wParam still
// belongs to the caller, which is why OnSearchFile and OnPictureQuery delete theirs then.
bool CDlgRecSearch::RelayToResults(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pSearchInfo == nullptr || !m_pSearchInfo->GetSafeHwnd()) return false;
  m_pSearchInfo->SendMessage(message, wParam, lParam);
  return true;
}

LRESULT CDlgRecSearch::OnSearchFile(WPARAM wParam, LPARAM lParam) {
  if (!RelayToResults(WM_REC_SEARCH_FILE, wParam, lParam)) delete reinterpret_cast<RecFileItem*>(wParam);
  return 0;
}

LRESULT CDlgRecSearch::OnPictureQuery(WPARAM wParam, LPARAM lParam) {
  if (!RelayToResults(WM_REC_PICTURE_QUERY, wParam, lParam)) delete reinterpret_cast<RecPictureQuery*>(wParam);
  return 0;
}

LRESULT CDlgRecSearch::OnVehicleSelected(WPARAM wParam, LPARAM lParam) {
  RelayToResults(WM_REC_VEHICLE_SELECTED, wParam, lParam);
  return 0;
}

LRESULT CDlgRecSearch::OnSearchAlarmType(WPARAM wParam, LPARAM lParam) {
  RelayToResults(WM_REC_SEARCH_ALARM_TYPE, wParam, lParam);
  return 0;
}

LRESULT CDlgRecSearch::OnSearchReset(WPARAM wParam, LPARAM) {
  // Only wParam goes on; the alarm type reaches the results by WM_REC_SEARCH_ALARM_TYPE.
  RelayToResults(WM_REC_SEARCH_RESET, wParam, 0);
  return 0;
}

// A nonzero wParam shows the waiting window and 0 hides it. The column sends 1 once a search has
// started and 0 from StopSearch.
LRESULT CDlgRecSearch::OnSearchBusy(WPARAM wParam, LPARAM) {
  CDlgWaiting* waiting = CDlgWaiting::GetInstance();
  if (wParam != 0) {
    waiting->RemoveWnd(AfxGetMainWnd() != nullptr ? AfxGetMainWnd()->GetSafeHwnd() : nullptr);
    waiting->ShowWaitingWindow(kSearchWaitMs, FALSE);
  } else {
    waiting->Show(FALSE);
  }
  return 0;
}

// The request stays the results window's; an end second of 0 is the file's.
LRESULT CDlgRecSearch::OnPlayFile(WPARAM wParam, LPARAM lParam) {
  const auto* request = reinterpret_cast<const _tagPlaybackRecInfo*>(wParam);
  if (request == nullptr || request->pFile == nullptr || m_pPlayback == nullptr) return 0;
  const int endSecond = lParam != 0 ? static_cast<int>(lParam) : request->pFile->info.endSecond;
  m_pPlayback->PlayFile(request->pFile, request->nChannel, request->nStartMs, endSecond);
  return 0;
}

LRESULT CDlgRecSearch::OnPlayFiles(WPARAM wParam, LPARAM) {
  // Takes over the vector, so it is freed even when there is no playback dialog. The items it
  // points to are not freed here.
  std::unique_ptr<std::vector<RecFileItem*>> files(reinterpret_cast<std::vector<RecFileItem*>*>(wParam));
  if (files != nullptr && m_pPlayback != nullptr) m_pPlayback->PlayFiles(*files);
  return 0;
}

LRESULT CDlgRecSearch::OnPlayStop(WPARAM, LPARAM) {
  if (m_pPlayback != nullptr && m_pPlayback->GetControl() != nullptr) m_pPlayback->GetControl()->StopAll();
  return 0;
}

LRESULT CDlgRecSearch::OnPlayOptions1078(WPARAM wParam, LPARAM) {
  // The options stay the sender's. The column passes the address of its own member, so they are
  // only read during the call.
  const auto* options = reinterpret_cast<const PlaybackOptions1078*>(wParam);
  if (options != nullptr && m_pPlayback != nullptr && m_pPlayback->GetControl() != nullptr) {
    m_pPlayback->GetControl()->SetPlayOptions1078(options->ucMode, options->ucSpeed);
  }
  return 0;
}

// The picture shows in the playback grid's first cell; the path is freed here.
LRESULT CDlgRecSearch::OnShowPicture(WPARAM wParam, LPARAM) {
  const wchar_t* path = reinterpret_cast<wchar_t*>(wParam);
  if (path != nullptr && m_pPlayback != nullptr) m_pPlayback->ShowPicture(path);
  // The sender must have allocated the path with new[]. It is freed even if no picture could be
  // shown.
  delete[] path;
  return 0;
}

LRESULT CDlgRecSearch::OnPlayLocalFile(WPARAM wParam, LPARAM) {
  const auto* path = reinterpret_cast<const wchar_t*>(wParam);
  // Answers 1 only if the playback took the file; a null path or no playback dialog gives 0.
  // Unlike the picture's path, this one is not freed here.
  return path != nullptr && m_pPlayback != nullptr && m_pPlayback->PlayLocalFile(path) ? 1 : 0;
}

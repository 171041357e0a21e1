/*
 * Hosts the track view: the search and playback control, the map, and the pane with the point list
 * and charts. It creates these children in OnCreate, connects them, and divides the client area
 * between them by template, dragged split bar and layout flags. It also stands between the
 * children: track messages are passed to the info pane, and row selections go from there to the
 * control. ReplayTrack lets other code start a search for a given vehicle and time range.
 */
#include "DlgPaneTrackNew.h"

#include <algorithm>
#include <iterator>

#include "ConfigSelvoINI.h"
#include "DlgDevSearchFenceMulti.h"
#include "DlgPaneMap.h"
#include "DlgPaneTrackBackControl.h"
#include "DlgPaneTrackInfo.h"
#include "DlgTizoResAndBack.h"
#include "DlgTopTag.h"
#include "DlgWaiting.h"
#include "LayoutMgr.h"
#include "TrackMessages.h"
#include "TrakonDlg.h"
#include "UIManager.h"
#include "WndTrackBackInfo.h"

BEGIN_MESSAGE_MAP(CDlgPaneTrackNew, CDialog)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_TRACK_CLEARED, OnClearedToInfo)
ON_MESSAGE(WM_TRACK_SELECT_POINT, OnRelayToControl)
ON_MESSAGE(WM_TRACK_WAITING, OnWaiting)
ON_MESSAGE(WM_TRACK_IGNORED, OnIgnored)
ON_MESSAGE(WM_MAP_AREA_DRAWN, OnSearchAreaDrawn)
END_MESSAGE_MAP()

CDlgPaneTrackNew::CDlgPaneTrackNew(CWnd* pParent) : CDialog(IDD, pParent) {
  m_SplitBar.SetLineWidth(kSplitLineWidth);
  m_SplitBar.SetLineColor(RGB(128, 128, 128));
}

// m_pSearchMulti is still null unless an area was drawn; deleting null does nothing.
CDlgPaneTrackNew::~CDlgPaneTrackNew() {
  delete m_pTrackInfo;
  delete m_pControl;
  delete m_pPaneMap;
  delete m_pTizoResAndBack;
  delete m_pSearchMulti;
}

// The order matters: the map is made first because the control is given it before its own Create.
// The connections after that need the info pane's charts, which exist once its Create has run.
int CDlgPaneTrackNew::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDialog::OnCreate(lpCreateStruct) == -1) return -1;
  if (m_pPaneMap == nullptr) {
    m_pPaneMap = new CDlgPaneMap(this);
    m_pPaneMap->SetPaneKind(CDlgPaneMap::PANE_KIND_TRACK);
    m_pPaneMap->Create(CDlgPaneMap::IDD, this);
    m_pPaneMap->ShowWindow(SW_SHOW);
  }
  if (m_pTrackInfo == nullptr) {
    m_pTrackInfo = new CDlgPaneTrackInfo(this);
    m_pTrackInfo->Create(CDlgPaneTrackInfo::IDD, this);
    m_pTrackInfo->ShowWindow(SW_SHOW);
  }
  if (m_pControl == nullptr) {
    m_pControl = new CDlgPaneTrackBackControl(this);
    m_pControl->SetMapPane(m_pPaneMap);
    m_pControl->Create(CDlgPaneTrackBackControl::IDD, this);
    m_pControl->ShowWindow(SW_SHOW);
  }
  m_pTrackInfo->SetControl(m_pControl);
  m_pControl->GetIntake().SetCharts(m_pTrackInfo->GetSpeedChart(), m_pTrackInfo->GetFuelChart());
  if (m_pTizoResAndBack == nullptr) {
    m_pTizoResAndBack = new CDlgTizoResAndBack(CDlgTizoResAndBack::MODE_TRACK, this);
    m_pTizoResAndBack->Create(CDlgTizoResAndBack::IDD, this);
    m_pTizoResAndBack->ShowWindow(SW_HIDE);
  }
  return 0;
}

BOOL CDlgPaneTrackNew::OnInitDialog() {
  CDialog::OnInitDialog();
  // Must come before the split bar is set up, because the bar starts at the control's right edge
  // as laid out here.
  RecalcLayout();
  m_SplitBar.SetLineColor(RGB(160, 160, 160));
  if (m_pControl != nullptr && m_pControl->GetSafeHwnd()) {
    CRect control;
    m_pControl->GetWindowRect(&control);
    // GetWindowRect gives screen coordinates, while the bar position is counted in this window's
    // client area.
    ScreenToClient(&control);
    m_SplitBar.Init(TRUE, this, control.right, kSplitMin, kSplitMax);
  }
  return TRUE;
}

// The objects are deleted with the pane: the window system still sends the
// children WM_DESTROY after the pane's own.
template <class T>
void CDlgPaneTrackNew::DestroyChild(T* child) {
  if (child != nullptr && child->GetSafeHwnd()) child->DestroyWindow();
}

void CDlgPaneTrackNew::OnDestroy() {
  // Detaches the charts from the intake first, so that points arriving during the teardown are not
  // handed to charts whose windows are gone.
  if (m_pControl != nullptr) m_pControl->GetIntake().SetCharts(nullptr, nullptr);
  DestroyChild(m_pTrackInfo);
  DestroyChild(m_pControl);
  DestroyChild(m_pPaneMap);
  DestroyChild(m_pTizoResAndBack);
  DestroyChild(m_pSearchMulti);
  CDialog::OnDestroy();
}

BOOL CDlgPaneTrackNew::PreTranslateMessage(MSG* pMsg) {
  // The split bar sees the message before normal handling. When a drag ends, half the line width
  // is taken off to get the control's width: with a line of 4, a position of 300 gives 298.
  if (m_SplitBar.RelayMessage(pMsg) == CSplitBar::RELAY_ENDED) {
    m_nDraggedWidth = m_SplitBar.GetPos() - kSplitLineWidth / 2;
    RecalcLayout();
    RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  // Skips the dialog's own key handling, in which Enter and Escape would trigger OK and Cancel.
  // The key still reaches the focused window.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CDlgPaneTrackNew::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  RecalcLayout();
}

void CDlgPaneTrackNew::RecalcLayout() {
  // Size messages can arrive before OnCreate has made the map pane.
  if (m_pPaneMap == nullptr || !m_pPaneMap->GetSafeHwnd()) return;
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  CRect client;
  GetClientRect(&client);
  const int width = config->GetLeftWidth();
  const bool titleTemplate = config->GetUITemplet() == 1;
  CRect control = client;
  CRect rest = client;
  // Template 1 puts the control on the right with the configured width and ignores dragging.
  // Otherwise it is on the left, and a dragged width above 0 replaces the configured one: 250
  // configured and 0 dragged gives 250.
  if (titleTemplate) {
    control.left = client.right - width;
    rest.right = control.left - kTemplateGap;
  } else {
    control.right = client.left + (m_nDraggedWidth > 0 ? m_nDraggedWidth : width);
    rest.left = control.right + kSplitLineWidth;
  }
  if (m_pControl != nullptr && m_pControl->GetSafeHwnd()) m_pControl->MoveWindow(&control);
  if (m_pTrackInfo == nullptr || !m_pTrackInfo->GetSafeHwnd()) return;
  // Without the map flag, the info pane takes the whole remaining area and the map is hidden.
  if (!layout->IsMapFlagSet()) {
    m_pPaneMap->ShowWindow(SW_HIDE);
    m_pTrackInfo->ShowWindow(SW_SHOW);
    m_pTrackInfo->MoveWindow(&rest);
    return;
  }
  int splitY = rest.Height();
  if (layout->IsTrackBottomShown()) {
    m_pTrackInfo->ShowWindow(SW_SHOW);
    // The map gets the upper 61.8 percent: of a height of 1000, the info pane starts at 618 and
    // keeps 382. When the bottom is not shown, splitY stays at the full height.
    splitY = static_cast<int>(rest.Height() * 0.618);
  } else {
    m_pTrackInfo->ShowWindow(SW_HIDE);
  }
  m_pPaneMap->ShowWindow(SW_SHOW);
  const int mapHeight = titleTemplate ? splitY - rest.top - kTemplateGap : splitY - rest.top;
  m_pPaneMap->MoveWindow(rest.left, rest.top, rest.Width(), mapHeight);
  m_pTrackInfo->MoveWindow(rest.left, splitY, rest.Width(), rest.bottom - splitY);
}

// Both charts receive the same point pointers; no point is duplicated here.
void CDlgPaneTrackNew::CopyPointsToCharts(const std::vector<_VehicleTrack_S*>& points) {
  if (m_pTrackInfo == nullptr) return;
  if (CWndTrackSpeed* speed = m_pTrackInfo->GetSpeedChart()) speed->SetPoints(points);
  if (CWndTrackYouliang* fuel = m_pTrackInfo->GetFuelChart()) fuel->SetPoints(points);
}

void CDlgPaneTrackNew::ReplayTrack(const CString& vehicle, const COleDateTime& begin, const COleDateTime& end) {
  constexpr int kTrackTab = 4;
  if (CLayoutMgr::GetInstance()->GetLayout() != kTrackTab) {
    // With the side bar, its tabs are the ones the operator sees.
    CTrakonDlg* main = CTrakonDlg::GetMainDlg();
    CDlgTopTag* bar = main == nullptr ? nullptr : main->GetSideBar() != nullptr ? main->GetSideBar() : main->GetTopTag();
    if (bar != nullptr && bar->GetSafeHwnd()) {
      bar->SwitchMainTab(kTrackTab, 0);
      bar->Invalidate();
    }
  }
  if (m_pControl == nullptr || !m_pControl->GetSafeHwnd()) return;
  // The running search is cancelled before the vehicle and range change, and OnSearch comes last
  // because it works from these new values.
  m_pControl->CancelSearch();
  m_pControl->SetVehicleText(vehicle);
  m_pControl->SetRange(begin, end);
  m_pControl->OnSearch();
}

// OnPaint fills the whole client area, so erasing first would only add flicker.
BOOL CDlgPaneTrackNew::OnEraseBkgnd(CDC*) { return TRUE; }

void CDlgPaneTrackNew::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, CUIManager::Instance().GetColor(L"m_dwRGBHeadCtrlBKColor", RGB(160, 156, 156)));
}

// Takes the listed messages before the message map sees them and posts them to the info pane. The
// sender gets 0 at once, so whatever a message points to must stay valid until the info pane
// handles it. Without an info window the message is dropped.
LRESULT CDlgPaneTrackNew::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr UINT kRelayed[] = {WM_TRACK_TOTAL,      WM_TRACK_CHART_POINT, WM_TRACK_POINT_SELECTED,
                                      WM_TRACK_PLAY_START, WM_TRACK_VEHICLE,     WM_TRACK_EXPORT,
                                      WM_TRACK_PLAY_STATE, WM_TRACK_PROGRESS,    WM_TRACK_STOPPED};
  if (std::find(std::begin(kRelayed), std::end(kRelayed), message) == std::end(kRelayed)) {
    return CDialog::WindowProc(message, wParam, lParam);
  }
  if (m_pTrackInfo != nullptr && m_pTrackInfo->GetSafeHwnd()) m_pTrackInfo->PostMessage(message, wParam, lParam);
  return 0;
}

// Sent, not posted, so the charts have been cleared by the time the caller continues.
LRESULT CDlgPaneTrackNew::OnClearedToInfo(WPARAM wParam, LPARAM lParam) {
  if (m_pTrackInfo != nullptr && m_pTrackInfo->GetSafeHwnd()) m_pTrackInfo->SendMessage(WM_TRACK_CLEARED, wParam, lParam);
  return 0;
}

// Posted, so the list's selection notice finishes without waiting for the control to act on it.
LRESULT CDlgPaneTrackNew::OnRelayToControl(WPARAM wParam, LPARAM lParam) {
  if (m_pControl != nullptr && m_pControl->GetSafeHwnd()) m_pControl->PostMessage(WM_TRACK_SELECT_POINT, wParam, lParam);
  return 0;
}

LRESULT CDlgPaneTrackNew::OnWaiting(WPARAM wParam, LPARAM) {
  CDlgWaiting* waiting = CDlgWaiting::GetInstance();
  // A wParam of 0 hides the waiting window; other values show it.
  if (wParam == 0) {
    waiting->Show(FALSE);
    return 0;
  }
  if (CWnd* main = AfxGetMainWnd()) waiting->AddWnd(main->GetSafeHwnd());
  waiting->ShowWaitingWindow(kWaitingTimeoutMs, FALSE);
  return 0;
}

LRESULT CDlgPaneTrackNew::OnIgnored(WPARAM, LPARAM) { return 0; }

LRESULT CDlgPaneTrackNew::OnSearchAreaDrawn(WPARAM, LPARAM) {
  if (m_pPaneMap == nullptr) return 0;
  // The dialog is made when the first area is drawn and then reused, so later areas are added to
  // the same one.
  if (m_pSearchMulti == nullptr) {
    m_pSearchMulti = new CDlgDevSearchFenceMulti(this);
    m_pSearchMulti->Create(CDlgDevSearchFenceMulti::IDD, this);
  }
  m_pSearchMulti->AddArea(m_pPaneMap->GetDrawnArea());
  // A dialog that is already visible is left where it is; centring happens when it has to be
  // shown.
  if (!m_pSearchMulti->IsWindowVisible()) {
    m_pSearchMulti->CenterWindow();
    m_pSearchMulti->ShowWindow(SW_SHOW);
    m_pSearchMulti->SetForegroundWindow();
  }
  return 0;
}

/*
 * Holds the main panes and decides where they stand. OnInitDialog creates them, a posted message
 * then loads the event pane and sets up the splitters, and from there RecalcLayout turns the
 * layout number, the configuration and the dragged sizes into positions through ComputeMainLayout.
 * It runs again after a resize, on being shown and when a splitter drag ends. The ADAS pane lies
 * outside that calculation and covers the pane it replaced. Windows are destroyed in OnDestroy,
 * their objects in the destructor.
 */
#include "DlgMain.h"

#include "AdasDownload.h"
#include "ConfigSelvoINI.h"
#include "DlgControl.h"
#include "DlgPaneAdas.h"
#include "DlgPaneEvent.h"
#include "DlgPaneMap.h"
#include "DlgPaneMapManager.h"
#include "DlgPaneNav.h"
#include "DlgPanePreview.h"
#include "DlgPaneVehicleAlarm.h"
#include "DlgSystemSetup.h"
#include "GPSAddreeParseManager.h"
#include "LayoutMgr.h"
#include "MainLayout.h"
#include "Monitors.h"
#include "UIManager.h"

namespace {

constexpr COLORREF kContainerColor = RGB(160, 156, 156);
constexpr int kSplitterWidth = 4;
constexpr COLORREF kSplitterColor = RGB(160, 160, 160);

// The caller owns the returned object; here the container's destructor deletes it. T has to supply
// the template ID as T::IDD.
template <class T>
T* MakePane(CWnd* parent, int show) {
  T* pane = new T(parent);
  pane->Create(T::IDD, parent);
  pane->ShowWindow(show);
  return pane;
}

// An empty rectangle means that the pane has no place in the layout, so it is hidden rather than
// sized to nothing.
void Place(CWnd* pane, const RECT& rect) {
  if (pane == nullptr || !pane->GetSafeHwnd()) return;
  if (IsRectEmpty(&rect)) {
    pane->ShowWindow(SW_HIDE);
    return;
  }
  pane->SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
  pane->ShowWindow(SW_SHOW);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgMain, CDlgSkinPane)
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
ON_MESSAGE(WM_MAIN_INIT_SPLITTERS, OnInitSplitters)
END_MESSAGE_MAP()

CDlgMain::CDlgMain(CWnd* pParent) : CDlgSkinPane(IDD, pParent) {}

// The panes' objects outlive their windows: the window system still sends
// them WM_DESTROY after the container's own.
CDlgMain::~CDlgMain() {
  delete m_pPaneEvent;
  delete m_pPanePreview;
  delete m_pControl;
  delete m_pMapManager;
  delete m_pPaneVehicleAlarm;
  delete m_pSystemSetup;
  delete m_pPaneAdas;
}

BOOL CDlgMain::OnInitDialog() {
  CDlgSkinPane::OnInitDialog();
  m_pControl = MakePane<CDlgControl>(this, SW_SHOW);
  m_pMapManager = MakePane<CDlgPaneMapManager>(this, SW_HIDE);
  m_pPanePreview = MakePane<CDlgPanePreview>(this, SW_HIDE);
  m_pPaneEvent = MakePane<CDlgPaneEvent>(this, SW_HIDE);
  m_pPaneVehicleAlarm = MakePane<CDlgPaneVehicleAlarm>(this, SW_HIDE);
  m_pSystemSetup = MakePane<CDlgSystemSetup>(this, SW_HIDE);
  m_pPaneAdas = MakePane<CDlgPaneAdas>(this, SW_HIDE);
  CDlgPaneAdas::SetDownloader(&DownloadAdasAttachment);
  // Posted rather than sent, so it is handled after OnInitDialog has returned.
  PostMessage(WM_MAIN_INIT_SPLITTERS);
  return TRUE;
}

LRESULT CDlgMain::OnInitSplitters(WPARAM, LPARAM) {
  if (m_pPaneEvent != nullptr && m_pPaneEvent->GetSafeHwnd()) {
    m_pPaneEvent->SendMessage(WM_PANE_EVENT_RELOAD);
    m_pPaneEvent->ShowWindow(SW_SHOW);
  }
  // The layout comes before the splitters, because InitSplitterBars reads the positions the panes
  // have been given.
  RecalcLayout();
  InitSplitterBars();
  return 0;
}

void CDlgMain::InitSplitterBars() {
  if (m_pControl == nullptr || m_pPaneEvent == nullptr) return;
  CRect control;
  m_pControl->GetWindowRect(&control);
  ScreenToClient(&control);
  m_splitLeft.SetLineWidth(kSplitterWidth);
  m_splitLeft.SetLineColor(kSplitterColor);
  // The bar's position is its centre line. A control pane ending at 300 gives 300 + 5 / 2 = 302,
  // and PreTranslateMessage takes the 2 off again to get a left width of 300.
  m_splitLeft.Init(TRUE, this, control.right + (kSplitterWidth + 1) / 2, 200, 500);
  // Without the event pane there is nothing to divide, so the second splitter is not set up.
  if (CConfigSelvoINI::GetInstance()->GetShowRealRun() == 0) return;
  CRect event;
  m_pPaneEvent->GetWindowRect(&event);
  ScreenToClient(&event);
  m_splitEvent.SetLineWidth(kSplitterWidth);
  m_splitEvent.SetLineColor(kSplitterColor);
  // With the event pane's top at 600 the bar sits at 598. In a client area 800 high,
  // PreTranslateMessage turns that back into 800 - 2 - 598 = 200, the pane's height.
  m_splitEvent.Init(FALSE, this, event.top - kSplitterWidth / 2, 100, event.bottom - 100, event.left, event.right);
}

// The splitters see the message before the base class does. The panes are laid out anew when a
// drag has ended, not while it goes on, and the message is passed on in either case.
BOOL CDlgMain::PreTranslateMessage(MSG* msg) {
  if (m_splitLeft.RelayMessage(msg) == CSplitBar::RELAY_ENDED) {
    m_nLeftWidth = m_splitLeft.GetPos() - kSplitterWidth / 2;
    RecalcLayout();
  }
  if (m_splitEvent.RelayMessage(msg) == CSplitBar::RELAY_ENDED) {
    CRect client;
    GetClientRect(&client);
    m_nEventHeight = client.bottom - kSplitterWidth / 2 - m_splitEvent.GetPos();
    RecalcLayout();
  }
  return CDlgSkinPane::PreTranslateMessage(msg);
}

void CDlgMain::DrawBk(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  COLORREF color = kContainerColor;
  if (CConfigSelvoINI::GetInstance()->GetUIStyle() == 1) {
    color = CUIManager::Instance().GetColor(L"m_dwRGBHeadCtrlBKColor", kContainerColor);
  }
  pDC->FillSolidRect(&client, color);
}

// Gathers the inputs, has the rectangles computed and applies them in one of three ways. With the
// main window maximised in layouts 0 to 3, the layout's primary pane fills the container. With a
// second monitor in use, one pane moves there and the other takes the upper area. Otherwise the
// panes go to their computed rectangles. The ADAS pane is settled last, because placing the others
// may have shown the pane it covers.
void CDlgMain::RecalcLayout() {
  // Size messages can arrive before OnInitDialog has created the panes.
  if (!m_pMapManager || !m_pPaneEvent || !m_pControl || !m_pPanePreview) return;
  // A new layout closes the system setup pane, which has no rectangle of its own here.
  if (m_pSystemSetup != nullptr && m_pSystemSetup->GetSafeHwnd()) m_pSystemSetup->ShowWindow(SW_HIDE);
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  MainLayoutInput input{};
  GetClientRect(&input.client);
  input.layout = CLayoutMgr::GetInstance()->GetLayout();
  input.titleBarTemplate = config->GetUITemplet() == 1;
  // A width set by dragging overrides the configured one; zero means that the splitter has not
  // been used.
  input.leftWidth = m_nLeftWidth > 0 ? m_nLeftWidth : config->GetLeftWidth();
  input.eventHeight = m_nEventHeight;
  input.showEvent = config->GetShowRealRun() != 0;
  input.splitterWidth = kSplitterWidth;
  const MainLayoutResult layout = ComputeMainLayout(input);
  const bool maximised = CLayoutMgr::GetInstance()->IsMainWndMax() != 0;
  // The map is the main pane in layouts 1 and 3, the preview in the others.
  CWnd* primary = (input.layout == 1 || input.layout == 3) ? static_cast<CWnd*>(m_pMapManager) : m_pPanePreview;
  if (maximised && (input.layout >= 0 && input.layout <= 3)) {
    CRect client(input.client);
    if (!UsesSecondMonitor()) SetPreviewDetached(layout.previewDetached != 0);
    m_pControl->ShowWindow(SW_HIDE);
    m_pPaneEvent->ShowWindow(SW_HIDE);
    CWnd* other = primary == m_pMapManager ? static_cast<CWnd*>(m_pPanePreview) : m_pMapManager;
    // While the preview is detached, the second pane is left as it was.
    if (!m_bPreviewDetached) other->ShowWindow(SW_HIDE);
    Place(primary, client);
    KeepAdasInPlace(nullptr);
    return;
  }
  Place(m_pControl, layout.control);
  if (UsesSecondMonitor() && input.layout >= 0 && input.layout <= 3) {
    // The pane that is not the tab's own goes to the second monitor; the other
    // takes the whole upper area.
    const bool videoTab = input.layout == 0 || input.layout == 2;
    CWnd* away = videoTab ? static_cast<CWnd*>(m_pMapManager) : m_pPanePreview;
    CWnd* kept = videoTab ? static_cast<CWnd*>(m_pPanePreview) : m_pMapManager;
    MoveToSecondScreen(away);
    MakeChild(kept);
    // In the video layouts the preview takes the whole upper area, so its detached form is ended.
    if (videoTab) SetPreviewDetached(false);
    MainLayoutInput upper = input;
    // Layout 0's preview rectangle serves as the upper area for whichever pane is kept, even when
    // that is the map.
    upper.layout = 0;
    Place(kept, ComputeMainLayout(upper).preview);
    away->ShowWindow(SW_SHOW);
  } else {
    // Both panes must be children again before they are placed, since the rectangles are relative
    // to the container.
    MakeChild(m_pPanePreview);
    MakeChild(m_pMapManager);
    // Layouts outside 0 to 3 leave the preview's form alone, so returning from one does not by
    // itself reset its pages.
    if (input.layout >= 0 && input.layout <= 3) SetPreviewDetached(layout.previewDetached != 0);
    Place(m_pPanePreview, layout.preview);
    Place(m_pMapManager, layout.map);
  }
  Place(m_pPaneEvent, layout.event);
  CWnd* adasPlace = nullptr;
  // These are the panes that the ADAS pane may go on covering. In other layouts the place stays
  // null, which ends the display.
  if (input.layout == 2) adasPlace = m_pMapManager;
  if (input.layout == 3) adasPlace = m_pPanePreview;
  KeepAdasInPlace(adasPlace);
}

// The grid's pages are counted anew only when the preview goes into the side
// strip or comes back from it: a resize keeps the operator's page.
void CDlgMain::SetPreviewDetached(bool detached) {
  if (detached == m_bPreviewDetached) return;
  m_bPreviewDetached = detached;
  m_pPanePreview->SetDetachedLayout(detached);
}

// A second monitor that is connected is not enough; the configuration must ask for it as well.
bool CDlgMain::UsesSecondMonitor() {
  return GetSystemMetrics(SM_CMONITORS) > 1 && CConfigSelvoINI::GetInstance()->GetMultiScreen() != 0;
}

void CDlgMain::MoveToSecondScreen(CWnd* pane) {
  // A pane already detached from the container is merely positioned again. Without a parent its
  // coordinates are those of the screen, as GetMonitorRect's result is used here.
  if ((pane->GetStyle() & WS_CHILD) != 0) {
    pane->ModifyStyle(WS_CHILD, WS_POPUP);
    pane->SetParent(nullptr);
  }
  CRect target;
  CMonitors().GetFirstSecondaryOrPrimary().GetMonitorRect(&target);
  pane->SetWindowPos(nullptr, target.left, target.top, target.Width(), target.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  pane->ShowWindow(SW_SHOW);
}

// A pane that was on the second monitor comes back into the container.
void CDlgMain::MakeChild(CWnd* pane) {
  if ((pane->GetStyle() & WS_CHILD) != 0) return;
  // WS_POPUPWINDOW also covers the border and system menu styles, so those are removed along with
  // WS_POPUP.
  pane->ModifyStyle(WS_POPUPWINDOW, WS_CHILD);
  pane->SetParent(this);
}

// A shown ADAS pane stays over the pane it replaced when the layout is
// redone; a layout that puts another pane in that place ends it.
void CDlgMain::KeepAdasInPlace(CWnd* place) {
  // The style bit is tested instead of IsWindowVisible, which would report the pane as hidden
  // whenever the container itself is.
  if (m_pPaneAdas == nullptr || !m_pPaneAdas->GetSafeHwnd() || (m_pPaneAdas->GetStyle() & WS_VISIBLE) == 0) return;
  if (place != nullptr && place == m_pAdasReplaced) {
    // Called again even though the pane is already shown: its place may have moved, and the layout
    // may have made the covered pane visible.
    ShowAdasInPlaceOf(place);
  } else {
    m_pPaneAdas->ShowWindow(SW_HIDE);
    m_pAdasReplaced = nullptr;
  }
}

void CDlgMain::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  RecalcLayout();
}

void CDlgMain::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDlgSkinPane::OnShowWindow(bShow, nStatus);
  if (bShow) RecalcLayout();
}

void CDlgMain::OnLoginDone() {
  if (m_pControl != nullptr && m_pControl->GetPaneNav() != nullptr) m_pControl->GetPaneNav()->Start();
  // The cells remember the channels of the user who logged in now.
  if (m_pPanePreview != nullptr && m_pPanePreview->GetSafeHwnd()) m_pPanePreview->ReloadRememberedChannels();
  if (m_pMapManager != nullptr && m_pMapManager->GetPaneMap() != nullptr) m_pMapManager->GetPaneMap()->StartInitMap();
  if (m_pPaneEvent != nullptr && m_pPaneEvent->GetSafeHwnd()) {
    m_pPaneEvent->OnLoginDone();
    m_pPaneEvent->Invalidate();
  }
}

// Closes the window and leaves the object and its pointer to the destructor.
template <class T>
void CDlgMain::DestroyPane(T* pane) {
  if (pane != nullptr && pane->GetSafeHwnd()) pane->DestroyWindow();
}

// The panes are closed explicitly. One that was moved to the second monitor is no longer a child
// of the container and would not be destroyed along with it.
void CDlgMain::OnDestroy() {
  CDlgSkinPane::OnDestroy();
  CGPSAddreeParseManager::GetInstance()->CloseGeocoder();
  DestroyPane(m_pPaneEvent);
  DestroyPane(m_pPanePreview);
  DestroyPane(m_pControl);
  DestroyPane(m_pMapManager);
  DestroyPane(m_pPaneVehicleAlarm);
  DestroyPane(m_pSystemSetup);
  // Withdrawn before the ADAS pane's window is closed.
  CDlgPaneAdas::SetDownloader(nullptr);
  DestroyPane(m_pPaneAdas);
}

// Takes the horizontal place of the replaced pane but the container's full height. A pane at 900
// with width 300 in a container 700 high gives a rectangle at 900, 0 sized 300x700.
void CDlgMain::ShowAdasInPlaceOf(CWnd* replaced) {
  if (m_pPaneAdas == nullptr || !m_pPaneAdas->GetSafeHwnd() || replaced == nullptr || !replaced->GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CRect place;
  replaced->GetWindowRect(&place);
  ScreenToClient(&place);
  m_pPaneAdas->MoveWindow(place.left, client.top, place.Width(), client.Height());
  m_pPaneAdas->ShowWindow(SW_SHOW);
  replaced->ShowWindow(SW_HIDE);
  // Remembered so that KeepAdasInPlace can tell whether a later layout still has the same pane in
  // this place.
  m_pAdasReplaced = replaced;
}

/*
 * Runs the strip with the pane buttons and the embedded status bar. A click changes the state held
 * by CLayoutMgr or the configuration, has the affected window lay itself out, and then refreshes
 * its button from that state, so the buttons keep no state of their own. Pictures, tips and
 * visibility pass through SetButtonState, and positions through LayoutStrip. Mouse input on the
 * strip itself goes to m_Drag.
 */
#include "DlgBottom.h"

#include "ConfigSelvoINI.h"
#include "DlgMain.h"
#include "DlgPaneNav.h"
#include "DlgRealBottom.h"
#include "DrawHelpers.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "PathManager.h"
#include "TrakonDlg.h"
#include "UIManager.h"

namespace {

constexpr int kButtonTop = 5;
constexpr int kEdgeButtonInset = 50;
constexpr int kLowerButtonInset = 360;
constexpr int kStatusLeft = 70;
constexpr int kStatusWidthLess = 440;

// Layouts 0 to 3 are the ones ToggledRightPaneLayout can switch between; the button updates treat
// other numbers separately.
bool IsViewLayout(int layout) { return layout >= 0 && layout <= 3; }

// The layout the right-pane button turns to: the map layouts trade the
// right-hand pane with their combined forms.
int ToggledRightPaneLayout(int layout) {
  switch (layout) {
    case 0:
      return 2;
    case 1:
      return 3;
    case 2:
      return 0;
    case 3:
      return 1;
    default:
      return layout;
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgBottom, CDlgSkinPane)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_BN_CLICKED(IDC_BTN_CAM_PANE, OnCamPane)
ON_BN_CLICKED(IDC_BTN_LOWER_PANE, OnLowerPane)
ON_BN_CLICKED(IDC_BTN_RIGHT_PANE, OnRightPane)
END_MESSAGE_MAP()

CDlgBottom::CDlgBottom(CWnd* pParent) : CDlgSkinPane(IDD, pParent) {}

// The status bar's object outlives its window: the window system still sends
// it WM_DESTROY after the strip's own.
CDlgBottom::~CDlgBottom() { delete m_pRealBottom; }

// Binds the button objects to their windows. Before this has run their handles are null, which is
// what the handle tests in SetButtonState and LayoutStrip look for.
void CDlgBottom::DoDataExchange(CDataExchange* pDX) {
  CDlgSkinPane::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BTN_CAM_PANE, m_btnCamPane);
  DDX_Control(pDX, IDC_BTN_LOWER_PANE, m_btnLowerPane);
  DDX_Control(pDX, IDC_BTN_RIGHT_PANE, m_btnRightPane);
  DDX_Control(pDX, IDC_BTN_UNUSED, m_btnUnused);
}

int CDlgBottom::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Returning -1 makes Windows abandon the creation of the strip.
  if (CDlgSkinPane::OnCreate(lpCreateStruct) == -1) return -1;
  m_pRealBottom = new CDlgRealBottom(this);
  m_pRealBottom->Create(CDlgRealBottom::IDD, this);
  return 0;
}

BOOL CDlgBottom::OnInitDialog() {
  CDlgSkinPane::OnInitDialog();
  UpdateButtons();
  CRect client;
  GetClientRect(&client);
  // A WM_SIZE that arrives before the buttons are bound is ignored by LayoutStrip, so the strip is
  // laid out here once they exist.
  LayoutStrip(client.Width());
  m_Tip.AttachToDialog(this);
  return TRUE;
}

BOOL CDlgBottom::PreTranslateMessage(MSG* msg) {
  // The tooltip sees the message first, because the base class may consume it.
  m_Tip.RelayEvent(msg);
  return CDlgSkinPane::PreTranslateMessage(msg);
}

void CDlgBottom::OnDestroy() {
  CDlgSkinPane::OnDestroy();
  // WM_DESTROY reaches the strip while its child windows still exist, so the status bar's window
  // can be closed here; its object stays until the destructor.
  if (m_pRealBottom != nullptr && m_pRealBottom->GetSafeHwnd()) m_pRealBottom->DestroyWindow();
}

void CDlgBottom::DrawBk(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CUIManager::Instance().DrawBottomBarBk(pDC, client);
}

// ---- Buttons ------------------------------------------------------------------

void CDlgBottom::UpdateButtons() {
  UpdateCamPaneButton();
  UpdateLowerPaneButton();
  UpdateRightPaneButton();
  m_btnUnused.ShowWindow(SW_HIDE);
}

// `hideImages` picks the hide pictures (the pane is open), `down` the arrows
// of the lower and camera panes rather than those of the right-hand pane.
void CDlgBottom::SetButtonState(CCxButton& button, bool show, bool hideImages, bool down, int tip) {
  if (!button.GetSafeHwnd()) return;
  button.ShowWindow(show ? SW_SHOW : SW_HIDE);
  // A hidden button keeps its earlier pictures and tip; they are set again when it is next shown.
  if (!show) return;
  CString name;
  // An open lower pane gives "btn_hide_down_", completed below to btn_hide_down_normal.jpg and
  // btn_hide_down_over.jpg in the theme folder.
  name.Format(L"btn_%s_%s_", hideImages ? L"hide" : L"show", down ? L"down" : L"right");
  const CString folder = GetCurThemeFolder();
  button.SetImages(folder + name + L"normal.jpg", folder + name + L"over.jpg");
  m_Tip.AddTool(&button, LangText(tip));
}

// The button is offered in layouts 0 to 3, and there only while at least one of the five sub-panes
// is enabled; otherwise it would open an empty pane.
void CDlgBottom::UpdateCamPaneButton() {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  const bool subPane = layout->IsMonitorEnabled() || layout->IsBroadcastEnabled() || layout->IsColorEnabled() ||
                       layout->IsPtzEnabled() || layout->IsTalkBackEnabled();
  const bool open = layout->IsCamPaneEnabled() != 0;
  SetButtonState(m_btnCamPane, IsViewLayout(layout->GetLayout()) && subPane, open, true, open ? 19987 : 19986);
}

// The button stands for two different panes. In layouts 0 to 3 and 6 it follows the event pane's
// flag in the configuration, in layout 4 the track's bottom pane, and elsewhere it is hidden.
void CDlgBottom::UpdateLowerPaneButton() {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  const int current = layout->GetLayout();
  const bool withEventPane = IsViewLayout(current) || current == 6;
  const bool open = (withEventPane && CConfigSelvoINI::GetInstance()->GetShowRealRun() != 0) ||
                    (current == 4 && layout->IsTrackBottomShown() != 0);
  SetButtonState(m_btnLowerPane, withEventPane || current == 4, open, true, open ? 19990 : 19991);
}

// Trading the panes needs both map and video, so the button is hidden unless both are enabled.
// LayoutStrip puts it at the opposite end under template 1, and the picture flips with it: layout
// 0 gets the hide pictures under template 1 and the show pictures otherwise. The tip depends on
// the layout alone.
void CDlgBottom::UpdateRightPaneButton() {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  const int current = layout->GetLayout();
  const bool show = IsViewLayout(current) && layout->IsMapEnabled() && layout->IsVideoEnabled();
  const bool single = current == 0 || current == 1;
  const bool titleBar = CConfigSelvoINI::GetInstance()->GetUITemplet() == 1;
  SetButtonState(m_btnRightPane, show, single == titleBar, false, single ? 19989 : 19988);
}

void CDlgBottom::OnCamPane() {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  layout->SetShowPaneNav(layout->IsCamPaneEnabled() ? 0 : 1);
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgPaneNav* nav = main != nullptr ? main->GetPaneNav() : nullptr;
  if (nav != nullptr && nav->GetSafeHwnd()) {
    // The navigation pane lays its sub-panes out on every size change.
    CRect client;
    nav->GetClientRect(&client);
    // The pane's size has not changed, so Windows would send no WM_SIZE by itself; the present
    // size is sent again to force the new layout.
    nav->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  }
  UpdateCamPaneButton();
}

void CDlgBottom::OnLowerPane() {
  // SendMessage returns after the parent has dealt with the command, so the button update that
  // follows reads the state it left.
  GetParent()->SendMessage(WM_COMMAND, WM_TOGGLE_EVENT_PANE_CMD);
  UpdateLowerPaneButton();
}

// The new number goes to CLayoutMgr before RecalcLayout, which reads it from there, and to the
// configuration as well. From layout 1 the first click leads to 3 and the next one back to 1.
void CDlgBottom::OnRightPane() {
  const int next = ToggledRightPaneLayout(CLayoutMgr::GetInstance()->GetLayout());
  CLayoutMgr::GetInstance()->SetLayout(next, 0);
  CConfigSelvoINI::GetInstance()->SetLayout(next);
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgMain* container = main != nullptr ? main->GetDlgMain() : nullptr;
  if (container != nullptr && container->GetSafeHwnd()) container->RecalcLayout();
  UpdateRightPaneButton();
}

// ---- Layout and dragging ------------------------------------------------------

void CDlgBottom::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  LayoutStrip(cx);
}

// Template 1 swaps the ends at which the camera and right-pane buttons sit. The buttons are moved
// even when the status bar does not exist yet.
void CDlgBottom::LayoutStrip(int width) {
  if (!m_btnCamPane.GetSafeHwnd()) return;
  const bool titleBar = CConfigSelvoINI::GetInstance()->GetUITemplet() == 1;
  MoveWndTo(titleBar ? width - kEdgeButtonInset : kEdgeButtonInset, kButtonTop, &m_btnCamPane);
  MoveWndTo(titleBar ? kEdgeButtonInset : width - kEdgeButtonInset, kButtonTop, &m_btnRightPane);
  MoveWndTo(width - kLowerButtonInset, kButtonTop, &m_btnLowerPane);
  MoveWndTo(width / 2, kButtonTop, &m_btnUnused);
  if (m_pRealBottom == nullptr || !m_pRealBottom->GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // At a width of 1200 the status bar runs from 70 to 830 and so ends 10 short of the lower-pane
  // button's position at 840.
  m_pRealBottom->MoveWindow(kStatusLeft, 0, width - kStatusWidthLess, client.Height());
  m_pRealBottom->ShowWindow(SW_SHOW);
}

void CDlgBottom::OnLButtonDown(UINT nFlags, CPoint point) {
  CDlgSkinPane::OnLButtonDown(nFlags, point);
  // The limits handed to the drag are the size of a maximised window on the primary monitor,
  // counted from the screen's origin.
  const RECT confine = {0, 0, GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
  m_Drag.Begin(this, point, &confine);
}

void CDlgBottom::OnMouseMove(UINT nFlags, CPoint point) {
  CDlgSkinPane::OnMouseMove(nFlags, point);
  m_Drag.Move(this, nFlags, point);
}

void CDlgBottom::OnLButtonUp(UINT nFlags, CPoint point) {
  CDlgSkinPane::OnLButtonUp(nFlags, point);
  m_Drag.End(this, point);
}

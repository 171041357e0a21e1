/*
 * Hosts the tabbed upper panes for devices, channel groups and an optional map, with the camera
 * pane below them. OnInitDialog creates the panes, Start later fills them once their windows
 * exist, and Relayout places them on each size change from the rectangles ComputeNavLayout works
 * out. A tab click goes through ShowUpperPane, which shows one upper pane, hides the others and
 * latches the matching button; those latches are the only record of the current tab. The map pane
 * comes from a factory that must be set before OnInitDialog runs. Windows are destroyed in
 * OnDestroy, the pane objects later in the destructor.
 */
#include "DlgPaneNav.h"

#include "ConfigSelvoINI.h"
#include "DlgDevStatus.h"
#include "DlgPaneCam.h"
#include "DlgPaneChannelGroup.h"
#include "DlgPaneDev.h"
#include "DlgVoIP.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LogWriter.h"
#include "MgrChannelGroup.h"
#include "PathManager.h"
#include "SvrConfig.h"
#include "UIManager.h"
#include "UserPrivilegeManger.h"

namespace {

constexpr int kButtonTop = 5;
// Matched by position with the button array in Relayout, so both must keep the same order and
// length.
constexpr int kButtonLefts[] = {5, 74, 143};
constexpr int kUpperTop = 45;
constexpr int kCameraHeight = 204;
constexpr int kSingleSubPaneSaving = 22;
constexpr int kSubPaneStrip = 21;
constexpr int kCaptionX = 10;
constexpr int kMyMapRight = 611;

}  // namespace

// Splits the client area at one height, top: the upper panes lie between the button row and top,
// the camera pane from top down. For a client 600 high with the camera pane on, two sub panes give
// 600 - 204 = 396, and exactly one gives 600 + 22 - 204 = 418, a lower camera area.
NavLayout ComputeNavLayout(const CRect& client, bool cameraPane, int subPanes) {
  const int width = client.Width();
  int top;
  if (cameraPane) {
    top = client.bottom + (subPanes == 1 ? kSingleSubPaneSaving : 0) - kCameraHeight;
  } else {
    // Without the camera pane, any enabled sub pane keeps a 21 pixel strip free: a height of 600
    // gives 579. With none, the upper panes reach the bottom.
    top = subPanes > 0 ? client.bottom - kSubPaneStrip : client.bottom;
  }
  NavLayout layout;
  layout.upper = CRect(client.left, kUpperTop, client.left + width, top);
  layout.camera = CRect(client.left, top, client.left + width, client.bottom);
  layout.showCamera = cameraPane;
  return layout;
}

BEGIN_MESSAGE_MAP(CDlgPaneNav, CDlgSkinPane)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_DEVICES, OnBtnDevices)
ON_BN_CLICKED(IDC_CHANNEL_GROUPS, OnBtnChannelGroups)
ON_BN_CLICKED(IDC_MY_MAP, OnBtnMyMap)
END_MESSAGE_MAP()

namespace {
// Shared by all navigation panes and read once, in OnInitDialog; setting it later does not add a
// map to a pane already created.
NavPaneFactory g_pfnMyMapPane = nullptr;
}  // namespace

CDlgPaneNav::CDlgPaneNav(CWnd* pParent) : CDlgSkinPane(IDD, pParent) {}

// The pane object outlives its window: the window system still sends it
// WM_DESTROY after the navigation pane's own.
CDlgPaneNav::~CDlgPaneNav() {
  // These three are raw pointers owned here, while m_pMyMap releases its pane by itself.
  delete m_pPaneDev;
  delete m_pPaneCam;
  delete m_pPaneChannelGroup;
}

// The status pane belongs to the camera pane, so there is none until that one has been created.
CDlgDevStatus* CDlgPaneNav::GetDevStatus() const { return m_pPaneCam != nullptr ? m_pPaneCam->GetDevStatus() : nullptr; }

void CDlgPaneNav::DoDataExchange(CDataExchange* pDX) {
  CDlgSkinPane::DoDataExchange(pDX);
  // Attaches each button object to its control; before that the objects have no window, which is
  // why Relayout tests their handles.
  DDX_Control(pDX, IDC_DEVICES, m_btnDevices);
  DDX_Control(pDX, IDC_CHANNEL_GROUPS, m_btnChannelGroups);
  DDX_Control(pDX, IDC_MY_MAP, m_btnMyMap);
}

BOOL CDlgPaneNav::OnInitDialog() {
  CDlgSkinPane::OnInitDialog();
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  const CString normal = theme + L"uinbut_terminal_monitor_normal.jpg";
  const CString over = theme + L"uinbut_terminal_monitor_over.jpg";
  const bool styled = CConfigSelvoINI::GetInstance()->GetUIStyle() == 1;
  const struct {
    CCxButton* button;
    int textId;
  } buttons[] = {{&m_btnDevices, 66006}, {&m_btnChannelGroups, 66007}, {&m_btnMyMap, 69100}};
  for (const auto& entry : buttons) {
    entry.button->SetImages(normal, over, nullptr, nullptr);
    entry.button->SetText(LangText(entry.textId));
    entry.button->SetCaptionPos(kCaptionX, -1);
    // Text colours come from the theme in UI style 1 alone, with black as the fallback; other
    // styles keep the button's own colours.
    if (styled) {
      entry.button->SetNormalTextColor(CUIManager::Instance().GetColor(L"m_dwRGBDlgTopTag[2]", RGB(0, 0, 0)));
      entry.button->SetHoverTextColor(CUIManager::Instance().GetColor(L"m_dwRGBDlgTopTag[3]", RGB(0, 0, 0)));
    }
  }
  m_pPaneDev = new CDlgPaneDev(this);
  m_pPaneDev->Create(CDlgPaneDev::IDD, this);
  m_pPaneDev->ShowWindow(SW_SHOW);
  m_pPaneChannelGroup = new CDlgPaneChannelGroup(this);
  m_pPaneChannelGroup->Create(CDlgPaneChannelGroup::IDD, this);
  m_pPaneChannelGroup->ShowWindow(SW_HIDE);
  m_pPaneCam = new CDlgPaneCam(this);
  m_pPaneCam->Create(CDlgPaneCam::IDD, this);
  m_pPaneCam->SetOwner(this);
  m_pPaneCam->ShowWindow(SW_SHOW);
  // Without a factory m_pMyMap stays empty, and OnBtnMyMap then falls back to the device tab.
  if (g_pfnMyMapPane != nullptr) m_pMyMap.reset(g_pfnMyMapPane(this));
  // SelectTab only latches the button. It agrees with the panes because the device pane was shown
  // and the channel group pane hidden above.
  SelectTab(IDC_DEVICES);
  // Size messages that came before the device pane existed were ignored, so the layout is done
  // here with all panes in place.
  Relayout();
  return TRUE;
}

void CDlgPaneNav::DrawBk(CDC* pDC) { CUIManager::Instance().DrawPaneNavBk(pDC, this); }

void CDlgPaneNav::Start() {
  CLogWriter::GetInstance()->Log(2, L"%s", L"DlgPaneNav Start");
  if (m_pPaneDev != nullptr && m_pPaneDev->GetSafeHwnd()) m_pPaneDev->Start();
  // The groups are loaded before FillTree, which builds the tree from what the manager holds.
  CMgrChannelGroup::GetInstance()->Load();
  if (m_pPaneChannelGroup != nullptr && m_pPaneChannelGroup->GetSafeHwnd()) {
    CMgrChannelGroup::GetInstance()->FillTree(&m_pPaneChannelGroup->GetTree());
  }
  if (m_pPaneCam != nullptr && m_pPaneCam->GetSafeHwnd()) {
    m_pPaneCam->LayoutSubPanes();
    m_pPaneCam->GetVoIP()->ConfigureModes();
  }
  const bool myMap = CSvrConfig::GetInstance()->IsMyMapSupported() != 0 &&
                     CUserPrivilegeManger::GetInstance()->HasPrivilege(kMyMapRight) != 0 &&
                     CLayoutMgr::GetInstance()->IsMapEnabled() != 0;
  // The map button needs server support, the user's right and the map enabled in the layout. It is
  // hidden if one is missing, and Start does not show it again.
  if (!myMap) m_btnMyMap.ShowWindow(SW_HIDE);
}

void CDlgPaneNav::Relayout() {
  // OnSize can arrive before OnInitDialog has created the panes or after OnDestroy has ended them;
  // the device pane's window stands for both cases.
  if (m_pPaneDev == nullptr || !m_pPaneDev->GetSafeHwnd()) return;
  CCxButton* buttons[] = {&m_btnDevices, &m_btnChannelGroups, &m_btnMyMap};
  for (int i = 0; i < 3; ++i) {
    if (!buttons[i]->GetSafeHwnd()) continue;
    buttons[i]->SetWindowPos(nullptr, kButtonLefts[i], kButtonTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CRect client;
  GetClientRect(&client);
  CLayoutMgr* manager = CLayoutMgr::GetInstance();
  // Adds up the enabled flags, as ComputeNavLayout distinguishes none, exactly one and more.
  const int subPanes = manager->IsDevStatusEnabled() + manager->IsPtzEnabled() + manager->IsColorEnabled() +
                       manager->IsVoiceEnabled();
  const NavLayout layout = ComputeNavLayout(client, manager->IsCamPaneEnabled() != 0, subPanes);
  m_pPaneDev->MoveWindow(&layout.upper);
  // Hidden upper panes are moved too, so switching tabs needs no new layout.
  if (m_pPaneChannelGroup != nullptr && m_pPaneChannelGroup->GetSafeHwnd()) m_pPaneChannelGroup->MoveWindow(&layout.upper);
  if (m_pMyMap != nullptr && m_pMyMap->GetNavWnd()->GetSafeHwnd()) m_pMyMap->GetNavWnd()->MoveWindow(&layout.upper);
  if (m_pPaneCam == nullptr || !m_pPaneCam->GetSafeHwnd()) return;
  m_pPaneCam->MoveWindow(&layout.camera);
  if (layout.showCamera) m_pPaneCam->ShowWindow(SW_SHOW);
}

void CDlgPaneNav::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  Relayout();
}

// Sets all three latches from one id, so at most one button is latched. An id that matches none
// clears them all, and GetSelectedTab then reports the device tab.
void CDlgPaneNav::SelectTab(int id) {
  m_btnDevices.SetLatched(id == IDC_DEVICES);
  m_btnChannelGroups.SetLatched(id == IDC_CHANNEL_GROUPS);
  m_btnMyMap.SetLatched(id == IDC_MY_MAP);
  m_btnDevices.Invalidate();
  m_btnChannelGroups.Invalidate();
  m_btnMyMap.Invalidate();
}

int CDlgPaneNav::GetSelectedTab() const {
  if (m_btnChannelGroups.IsLatched()) return IDC_CHANNEL_GROUPS;
  if (m_btnMyMap.IsLatched()) return IDC_MY_MAP;
  return IDC_DEVICES;
}

void CDlgPaneNav::SetMyMapPaneFactory(NavPaneFactory factory) { g_pfnMyMapPane = factory; }

void CDlgPaneNav::ShowUpperPane(int id) {
  CWnd* myMap = m_pMyMap != nullptr ? m_pMyMap->GetNavWnd() : nullptr;
  const struct {
    CWnd* pane;
    int tab;
  } panes[] = {{m_pPaneDev, IDC_DEVICES}, {m_pPaneChannelGroup, IDC_CHANNEL_GROUPS}, {myMap, IDC_MY_MAP}};
  for (const auto& entry : panes) {
    // Panes that are missing or have no window are passed over, but the tab is latched all the
    // same, so callers check that the pane exists, as OnBtnMyMap does.
    if (entry.pane != nullptr && entry.pane->GetSafeHwnd()) entry.pane->ShowWindow(entry.tab == id ? SW_SHOW : SW_HIDE);
  }
  SelectTab(id);
}

void CDlgPaneNav::OnBtnDevices() { ShowUpperPane(IDC_DEVICES); }

void CDlgPaneNav::OnBtnChannelGroups() { ShowUpperPane(IDC_CHANNEL_GROUPS); }

void CDlgPaneNav::OnBtnMyMap() {
  if (m_pMyMap == nullptr || !m_pMyMap->GetNavWnd()->GetSafeHwnd()) {
    OnBtnDevices();
    return;
  }
  ShowUpperPane(IDC_MY_MAP);
  // Told after ShowUpperPane, when its window has already been shown.
  m_pMyMap->OnNavShown();
}

void CDlgPaneNav::OnDestroy() {
  CDlgSkinPane::OnDestroy();
  // A parent gets WM_DESTROY before its child windows go, so the panes still have windows here.
  // Only the windows end now; the objects must stay valid for the messages this sends them.
  if (m_pPaneDev != nullptr && m_pPaneDev->GetSafeHwnd()) m_pPaneDev->DestroyWindow();
  if (m_pPaneCam != nullptr && m_pPaneCam->GetSafeHwnd()) m_pPaneCam->DestroyWindow();
  if (m_pPaneChannelGroup != nullptr && m_pPaneChannelGroup->GetSafeHwnd()) m_pPaneChannelGroup->DestroyWindow();
  if (m_pMyMap != nullptr && m_pMyMap->GetNavWnd()->GetSafeHwnd()) m_pMyMap->GetNavWnd()->DestroyWindow();
}

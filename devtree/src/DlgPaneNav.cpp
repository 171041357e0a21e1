#include "DlgPaneNav.h"

#include "ConfigSelvoINI.h"
#include "DlgDevStatus.h"
#include "DlgPaneDev.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LogWriter.h"
#include "PathManager.h"
#include "UIManager.h"

namespace {

constexpr int kButtonTop = 5;
constexpr int kButtonLefts[] = {5, 74, 143};
constexpr int kUpperTop = 45;
constexpr int kCameraHeight = 204;
constexpr int kSingleSubPaneSaving = 22;
constexpr int kSubPaneStrip = 21;
constexpr int kCaptionX = 10;

CString Text(int id) {
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}

}  // namespace

NavLayout ComputeNavLayout(const CRect& client, bool cameraPane, int subPanes) {
  const int width = client.Width();
  int top;
  if (cameraPane) {
    top = client.bottom + (subPanes == 1 ? kSingleSubPaneSaving : 0) - kCameraHeight;
  } else {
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
NavPaneFactory g_pfnMyMapPane = nullptr;
}  // namespace

CDlgPaneNav::CDlgPaneNav(CWnd* pParent) : CDlgSkinPane(IDD, pParent) {}

// The pane object outlives its window: the window system still sends it
// WM_DESTROY after the navigation pane's own.
CDlgPaneNav::~CDlgPaneNav() {
  delete m_pPaneDev;
  delete m_pDevStatus;
}

void CDlgPaneNav::DoDataExchange(CDataExchange* pDX) {
  CDlgSkinPane::DoDataExchange(pDX);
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
    entry.button->SetText(Text(entry.textId));
    entry.button->SetCaptionPos(kCaptionX, -1);
    if (styled) {
      entry.button->SetNormalTextColor(CUIManager::Instance().GetColor(L"m_dwRGBDlgTopTag[2]", RGB(0, 0, 0)));
      entry.button->SetHoverTextColor(CUIManager::Instance().GetColor(L"m_dwRGBDlgTopTag[3]", RGB(0, 0, 0)));
    }
  }
  m_pPaneDev = new CDlgPaneDev(this);
  m_pPaneDev->Create(CDlgPaneDev::IDD, this);
  m_pPaneDev->ShowWindow(SW_SHOW);
  m_pDevStatus = new CDlgDevStatus(this);
  m_pDevStatus->Create(CDlgDevStatus::IDD, this);
  if (g_pfnMyMapPane != nullptr) m_pMyMap.reset(g_pfnMyMapPane(this));
  SelectTab(IDC_DEVICES);
  Relayout();
  return TRUE;
}

void CDlgPaneNav::DrawBk(CDC* pDC) { CUIManager::Instance().DrawPaneNavBk(pDC, this); }

void CDlgPaneNav::Start() {
  CLogWriter::GetInstance()->Log(2, L"%s", L"DlgPaneNav Start");
  if (m_pPaneDev != nullptr && m_pPaneDev->GetSafeHwnd()) m_pPaneDev->Start();
}

void CDlgPaneNav::Relayout() {
  if (m_pPaneDev == nullptr || !m_pPaneDev->GetSafeHwnd()) return;
  CCxButton* buttons[] = {&m_btnDevices, &m_btnChannelGroups, &m_btnMyMap};
  for (int i = 0; i < 3; ++i) {
    if (!buttons[i]->GetSafeHwnd()) continue;
    buttons[i]->SetWindowPos(nullptr, kButtonLefts[i], kButtonTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CRect client;
  GetClientRect(&client);
  // The device status list is the camera side pane's only sub-pane so far.
  CLayoutMgr* manager = CLayoutMgr::GetInstance();
  const bool statusShown = manager->IsCamPaneEnabled() != 0 && manager->IsDevStatusEnabled() != 0;
  const NavLayout layout = ComputeNavLayout(client, statusShown, statusShown ? 1 : 0);
  m_pPaneDev->MoveWindow(&layout.upper);
  if (m_pMyMap != nullptr && m_pMyMap->GetNavWnd()->GetSafeHwnd()) m_pMyMap->GetNavWnd()->MoveWindow(&layout.upper);
  if (m_pDevStatus == nullptr || !m_pDevStatus->GetSafeHwnd()) return;
  m_pDevStatus->MoveWindow(&layout.camera);
  m_pDevStatus->ShowWindow(statusShown ? SW_SHOW : SW_HIDE);
}

void CDlgPaneNav::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  Relayout();
}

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

void CDlgPaneNav::OnBtnDevices() {
  if (m_pMyMap != nullptr && m_pMyMap->GetNavWnd()->GetSafeHwnd()) m_pMyMap->GetNavWnd()->ShowWindow(SW_HIDE);
  if (m_pPaneDev != nullptr && m_pPaneDev->GetSafeHwnd()) m_pPaneDev->ShowWindow(SW_SHOW);
  SelectTab(IDC_DEVICES);
}

// The channel-group pane is not part of this client yet: its button keeps
// the device list in view.
void CDlgPaneNav::OnBtnChannelGroups() { OnBtnDevices(); }

void CDlgPaneNav::OnBtnMyMap() {
  if (m_pMyMap == nullptr || !m_pMyMap->GetNavWnd()->GetSafeHwnd()) {
    OnBtnDevices();
    return;
  }
  if (m_pPaneDev != nullptr && m_pPaneDev->GetSafeHwnd()) m_pPaneDev->ShowWindow(SW_HIDE);
  m_pMyMap->GetNavWnd()->ShowWindow(SW_SHOW);
  SelectTab(IDC_MY_MAP);
  m_pMyMap->OnNavShown();
}

void CDlgPaneNav::OnDestroy() {
  CDlgSkinPane::OnDestroy();
  if (m_pPaneDev != nullptr && m_pPaneDev->GetSafeHwnd()) m_pPaneDev->DestroyWindow();
  if (m_pDevStatus != nullptr && m_pDevStatus->GetSafeHwnd()) m_pDevStatus->DestroyWindow();
  if (m_pMyMap != nullptr && m_pMyMap->GetNavWnd()->GetSafeHwnd()) m_pMyMap->GetNavWnd()->DestroyWindow();
}

/*
 * Hosts five sub-panes in one area and switches between them with a row of tabs. OnInitDialog
 * creates them all and maps tab ids to panes; ShowSubPane then shows one and hides the rest. On
 * each resize LayoutSubPanes has ArrangeTabs choose the tabs the layout settings allow, then
 * places tabs and panes in one batch. Talk-back requests share a queue kept in the voice pane.
 */
#include "DlgPaneCam.h"

#include "ConfigSelvoINI.h"
#include "DlgDevStatus.h"
#include "DlgPaneCallStatus.h"
#include "DlgPaneColor.h"
#include "DlgPaneNav.h"
#include "DlgPanePtz.h"
#include "DlgSkinPane.h"
#include "DlgVoIP.h"
#include "ImgBase.h"
#include "LayoutMgr.h"
#include "PathManager.h"
#include "UIManager.h"
#include "Language.h"
#include "VoiceMonitor.h"

namespace {
constexpr int kCamTabStripHeight = 22;
// The row is centred as if it had this many tabs, however few are shown.
constexpr int kCamTabSlots = 5;
constexpr UINT kDevStatusTimer = 1;
constexpr UINT kDevStatusTimerMs = 10000;
}  // namespace

IMPLEMENT_DYNAMIC(CDlgPaneCam, CDialog)

BEGIN_MESSAGE_MAP(CDlgPaneCam, CDialog)
ON_BN_CLICKED(CDlgPaneCam::IDC_TAB_SYSTEM, OnTabSystem)
ON_BN_CLICKED(CDlgPaneCam::IDC_TAB_COLOR, OnTabColor)
ON_BN_CLICKED(CDlgPaneCam::IDC_TAB_VOICE, OnTabVoice)
ON_BN_CLICKED(CDlgPaneCam::IDC_TAB_PTZ, OnTabPtz)
ON_BN_CLICKED(CDlgPaneCam::IDC_TAB_STATUS, OnTabStatus)
ON_BN_CLICKED(CDlgPaneCam::IDC_TAB_CALL_STATUS, OnTabCallStatus)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPaneCam::CDlgPaneCam(CWnd* pParent) : CDialog(IDD, pParent) {}

// The sub-pane objects outlive their windows: the window system still sends
// them WM_DESTROY after the pane's own.
CDlgPaneCam::~CDlgPaneCam() {
  delete m_pDevStatus;
  delete m_pPtz;
  delete m_pColor;
  delete m_pVoIP;
  delete m_pCallStatus;
  // The colour pane was given this image through SetBkImage, so it is released only after that
  // pane is deleted.
  ReleaseImage(m_pBkImage);
}

void CDlgPaneCam::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TAB_SYSTEM, m_btnSystem);
  DDX_Control(pDX, IDC_TAB_COLOR, m_btnColor);
  DDX_Control(pDX, IDC_TAB_VOICE, m_btnVoice);
  DDX_Control(pDX, IDC_TAB_PTZ, m_btnPtz);
  DDX_Control(pDX, IDC_TAB_STATUS, m_btnStatus);
  DDX_Control(pDX, IDC_TAB_CALL_STATUS, m_btnCallStatus);
}

// An unknown id gives the system tab, so callers always get a valid button.
CCxTextButton& CDlgPaneCam::GetTab(UINT tabId) {
  switch (tabId) {
    case IDC_TAB_COLOR: return m_btnColor;
    case IDC_TAB_VOICE: return m_btnVoice;
    case IDC_TAB_PTZ: return m_btnPtz;
    case IDC_TAB_STATUS: return m_btnStatus;
    case IDC_TAB_CALL_STATUS: return m_btnCallStatus;
    default: return m_btnSystem;
  }
}

BOOL CDlgPaneCam::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pBkImage = CreateImage(IMAGE_KIND_GDIPLUS);
  m_pBkImage->LoadFromFile(GetCurThemeFolder() + L"pan_cam_bg.png");
  m_pDevStatus = new CDlgDevStatus(this);
  m_pDevStatus->Create(CDlgDevStatus::IDD, this);
  m_pPtz = new CDlgPanePtz(this);
  m_pPtz->Create(CDlgPanePtz::IDD, this);
  m_pColor = new CDlgPaneColor(this);
  m_pColor->Create(CDlgPaneColor::IDD, this);
  m_pColor->SetBkImage(m_pBkImage);
  m_pVoIP = new CDlgVoIP(this);
  m_pVoIP->Create(CDlgVoIP::IDD, this);
  m_pCallStatus = new CDlgPaneCallStatus(this);
  m_pCallStatus->Create(CDlgPaneCallStatus::IDD, this);
  m_pDevStatus->ShowWindow(SW_SHOW);
  m_pVoIP->ShowWindow(SW_HIDE);
  m_pColor->ShowWindow(SW_HIDE);
  m_pPtz->ShowWindow(SW_HIDE);
  m_pCallStatus->ShowWindow(SW_HIDE);
  m_btnSystem.ShowWindow(SW_HIDE);
  ApplySkin();
  // Matches the device status pane, the only one shown above.
  m_btnStatus.SetLatched(TRUE);
  LoadTexts();
  // Filled once all the panes exist. A size message before this point finds no pane in the map, so
  // ArrangeTabs counts no tabs and LayoutSubPanes stops early. The system tab has no pane and
  // therefore no entry.
  m_mapTabPane = {{IDC_TAB_CALL_STATUS, m_pCallStatus},
                  {IDC_TAB_STATUS, m_pDevStatus},
                  {IDC_TAB_PTZ, m_pPtz},
                  {IDC_TAB_COLOR, m_pColor},
                  {IDC_TAB_VOICE, m_pVoIP}};
  return TRUE;
}

void CDlgPaneCam::ApplySkin() {
  const CString theme = GetCurThemeFolder();
  const bool styled = CConfigSelvoINI::GetInstance()->GetUIStyle() == 1;
  for (UINT id : {IDC_TAB_SYSTEM, IDC_TAB_COLOR, IDC_TAB_VOICE, IDC_TAB_PTZ, IDC_TAB_STATUS, IDC_TAB_CALL_STATUS}) {
    CCxTextButton& tab = GetTab(id);
    tab.SetImages(theme + L"uinbut_system_normal.jpg", theme + L"uinbut_system_over.jpg");
    // The text colours are taken from the theme only in UI style 1; otherwise the buttons keep
    // their own.
    if (styled) {
      tab.SetNormalTextColor(CUIManager::Instance().GetColor(L"m_dwRGBDlgTopTag[2]", 0));
      tab.SetHoverTextColor(CUIManager::Instance().GetColor(L"m_dwRGBDlgTopTag[3]", 0));
    }
  }
}

void CDlgPaneCam::LoadTexts() {
  m_btnSystem.SetText(LangText(33001));
  m_btnColor.SetText(LangText(33103));
  m_btnVoice.SetText(LangText(25021));
  m_btnPtz.SetText(LangText(33102));
  m_btnStatus.SetText(LangText(33114));
}

BOOL CDlgPaneCam::PreTranslateMessage(MSG* pMsg) {
  // TRUE swallows the key, so CDialog cannot turn it into IDOK or IDCANCEL and close the embedded
  // pane.
  if (IsDialogEscOrEnter(pMsg)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CDlgPaneCam::ShowSubPane(UINT tabId) {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  // This comes before the switch below because a new layout may show the first allowed tab's pane
  // through ArrangeTabs; done afterwards, it could replace the pane asked for.
  if (!layout->IsCamPaneEnabled()) {
    layout->SetShowPaneNav(1);
    if (m_pOwner != nullptr) m_pOwner->Relayout();
  }
  // Exactly the pane mapped to `tabId` is shown and its tab latched. An id without an entry, such
  // as the system tab's, hides them all.
  for (const auto& [id, pane] : m_mapTabPane) {
    const BOOL wanted = id == tabId;
    if (pane != nullptr && pane->GetSafeHwnd()) pane->ShowWindow(wanted ? SW_SHOW : SW_HIDE);
    GetTab(id).SetLatched(wanted);
  }
  for (UINT id : {IDC_TAB_SYSTEM, IDC_TAB_COLOR, IDC_TAB_VOICE, IDC_TAB_PTZ, IDC_TAB_STATUS, IDC_TAB_CALL_STATUS}) {
    if (GetTab(id).GetSafeHwnd()) GetTab(id).Invalidate();
  }
}

// Only a request that finds the queue empty opens the voice pane and starts talking; its device
// stays in the queue, so later requests see that one is in progress and wait behind it. With 7 in
// the queue, a request from 9 makes it 7, 9 and reports one waiting. A device that asks twice is
// queued twice, and nothing here takes entries out.
void CDlgPaneCam::RequestTalkback(int devId) {
  if (m_pVoIP == nullptr) return;
  std::list<int>& queue = m_pVoIP->m_listCallQueue;
  if (!queue.empty()) {
    queue.push_back(devId);
    if (queue.size() > 1) m_pVoIP->ShowWaitingRequests(static_cast<int>(queue.size()) - 1);
    return;
  }
  queue.push_back(devId);
  ShowSubPane(IDC_TAB_VOICE);
  m_pVoIP->StartVoice(devId, CDlgVoIP::KIND_TALKBACK, CVoiceMonitor::kDefaultAudio);
}

void CDlgPaneCam::RefreshDevStatus(int vehicleId) {
  if (m_pDevStatus == nullptr || !m_pDevStatus->GetSafeHwnd()) return;
  // -1 keeps the vehicle already set and only refreshes its status.
  if (vehicleId != -1) m_pDevStatus->SetVehicle(vehicleId);
  m_pDevStatus->RefreshStatus();
  // Setting a timer again under the same id replaces it, so repeated calls restart the ten seconds
  // and do not add timers.
  m_pDevStatus->SetTimer(kDevStatusTimer, kDevStatusTimerMs, nullptr);
}

// Fills `shown` from index 0 with the allowed tabs, in the order of the table, and returns their
// number, at most four. It also shows and hides the tabs and panes themselves, so each layout pass
// goes back to the first allowed pane.
int CDlgPaneCam::ArrangeTabs(CCxTextButton* shown[5]) {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  const bool camPane = layout->IsCamPaneEnabled() != 0;
  const struct {
    UINT id;
    bool enabled;
  } order[] = {
      {IDC_TAB_STATUS, layout->IsDevStatusEnabled() != 0},
      {IDC_TAB_PTZ, layout->IsPtzEnabled() != 0},
      {IDC_TAB_COLOR, layout->IsColorEnabled() != 0},
      {IDC_TAB_VOICE, layout->IsVoiceEnabled() != 0},
  };
  int count = 0;
  for (const auto& tab : order) {
    const auto pane = m_mapTabPane.find(tab.id);
    CWnd* subPane = pane != m_mapTabPane.end() ? pane->second : nullptr;
    const bool enabled = tab.enabled && subPane != nullptr;
    GetTab(tab.id).ShowWindow(enabled ? SW_SHOW : SW_HIDE);
    if (enabled) shown[count++] = &GetTab(tab.id);
    // `count` has already been raised for this tab, so 1 means it is the first allowed one. With
    // status off and PTZ and colour on, PTZ is reached with 1 and shown, colour with 2 and hidden.
    if (subPane != nullptr) subPane->ShowWindow(enabled && count == 1 && camPane ? SW_SHOW : SW_HIDE);
  }
  m_btnCallStatus.ShowWindow(SW_HIDE);
  if (m_pCallStatus != nullptr) m_pCallStatus->ShowWindow(SW_HIDE);
  // With several tabs the first is latched to match its pane. A single tab offers no choice, so it
  // is hidden and LayoutSubPanes gives its strip to the pane.
  if (count > 1) {
    shown[0]->SetLatched(TRUE);
    shown[0]->Invalidate();
  } else if (count == 1 && camPane) {
    shown[0]->ShowWindow(SW_HIDE);
  }
  return count;
}

void CDlgPaneCam::LayoutSubPanes() {
  // Size messages also arrive before OnInitDialog has created the panes.
  if (m_pPtz == nullptr || !m_pPtz->GetSafeHwnd()) return;
  CCxTextButton* shown[kCamTabSlots] = {};
  const int count = ArrangeTabs(shown);
  if (count == 0) return;
  CRect client;
  GetClientRect(&client);
  CRect voiceTab;
  // The voice tab sets the slot width even while hidden. The rectangles are in screen coordinates,
  // but only their widths and heights are used.
  m_btnVoice.GetWindowRect(&voiceTab);
  CRect firstTab;
  shown[0]->GetWindowRect(&firstTab);
  const int width = voiceTab.Width();
  // Room for four tabs and five panes. Each DeferWindowPos call may return a different handle, so
  // the result has to replace `batch`.
  HDWP batch = ::BeginDeferWindowPos(10);
  // In a client 400 wide with tabs of 60, the row starts at (400 - 300) / 2 = 50 and a second tab
  // stands at 110.
  int left = (client.Width() - kCamTabSlots * width) / 2;
  for (int i = 0; i < count; ++i, left += width) {
    batch = ::DeferWindowPos(batch, shown[i]->GetSafeHwnd(), nullptr, left, client.top, firstTab.Width(),
                             firstTab.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const int top = client.top + (count != 1 ? kCamTabStripHeight : 0);
  // Hidden panes are placed too, so ShowSubPane can show one later without a new layout.
  for (CWnd* pane : SubPanes()) {
    if (pane == nullptr || !pane->GetSafeHwnd()) continue;
    batch = ::DeferWindowPos(batch, pane->GetSafeHwnd(), nullptr, client.left, top, client.Width(),
                             client.bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::EndDeferWindowPos(batch);
}

std::array<CWnd*, 5> CDlgPaneCam::SubPanes() const {
  return {m_pDevStatus, m_pPtz, m_pColor, m_pVoIP, m_pCallStatus};
}

void CDlgPaneCam::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  LayoutSubPanes();
}

void CDlgPaneCam::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CUIManager::Instance().DrawPaneCamBk(&dc, client);
}

void CDlgPaneCam::OnDestroy() {
  for (CWnd* pane : SubPanes()) {
    // Only the windows go here; the objects are deleted in the destructor.
    if (pane != nullptr && pane->GetSafeHwnd()) pane->DestroyWindow();
  }
  CDialog::OnDestroy();
}

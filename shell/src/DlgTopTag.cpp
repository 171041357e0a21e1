/*
 * Drives the bar at the top of the main window: tabs, plug-in tabs, window buttons, menus, logo
 * and background. A tab change ends in SwitchMainTab, which stores the layout, latches the button
 * and shows the page; LayoutBar calls it too, after a new size, skin direction or login. The
 * server's logo and its name file share one downloader, with m_bDownloadBusy and m_nDownloadKind
 * telling what is under way. The downloader's callback only posts a message, so these fields
 * change in the window's own handlers.
 */
#include "DlgTopTag.h"

#include <shlwapi.h>

#include <algorithm>

#include "BusRoutePlugin.h"
#include "ChromeGeometry.h"
#include "ConfigSelvoINI.h"
#include "ConfigSystemName.h"
#include "DialogUtils.h"
#include "DlgBottom.h"
#include "DlgMain.h"
#include "DlgPaneTrackBackControl.h"
#include "DlgPaneTrackNew.h"
#include "DlgPaneMapManager.h"
#include "DlgPanePreview.h"
#include "DlgPaneEvent.h"
#include "GlobalFont.h"
#include "ImgBase.h"
#include "JT809Request.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LogWriter.h"
#include "MenuCommandIds.h"
#include "LoginInfo.h"
#include "MgrLogo.h"
#include "Monitor.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "PluginReportMgr.h"
#include "TrakonDlg.h"
#include "UIManager.h"
#include "UserPrivilegeManger.h"
#include "SvrVersion.h"
#include "VekClientApp.h"

namespace {

constexpr int kCaptionTop = 27;
// Ten seconds between attempts to fetch the server logo; the timer ends with the first successful
// transfer.
constexpr UINT kLogoRetryMs = 10000;
constexpr int kColumnTop = 145;
constexpr COLORREF kTabTextNormal = 0x464646;
// A COLORREF holds blue, green, red from the high byte down, so this is red 0x16, green 0x6F and
// blue 0xA7.
constexpr COLORREF kTabTextHover = 0xA76F16;
constexpr DWORD kPluginButtonStyle = 0x5000000B;
// Neither SWP_NOMOVE nor SWP_NOSIZE is set, so callers must always give a full position and size.
constexpr UINT kDeferFlags = SWP_NOZORDER | SWP_NOACTIVATE;

// TOP_DIRECTION and TOP_APART_FRAME of "WinPos.ini" in the current folder.
CString WinPosIni() { return CString(L".\\") + L"WinPos.ini"; }
// Missing entries give direction 1 and distance 0. Both are read at each horizontal layout, so an
// edited file takes effect the next time the bar is laid out.
int GetTopDirection() { return static_cast<int>(GetPrivateProfileIntW(L"IDD_DLG_TOP_TAG", L"TOP_DIRECTION", 1, WinPosIni())); }
int GetTopApartFrame() {
  return static_cast<int>(GetPrivateProfileIntW(L"IDD_DLG_TOP_TAG", L"TOP_APART_FRAME", 0, WinPosIni()));
}

void ShowIf(CWnd& wnd, BOOL show) {
  if (wnd.GetSafeHwnd()) wnd.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Turns the child's screen rectangle into the parent's client coordinates, the ones the logo is
// drawn in.
CRect ChildRect(CWnd* parent, CWnd& child) {
  CRect rect;
  child.GetWindowRect(&rect);
  parent->ScreenToClient(&rect);
  return rect;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgTopTag, CDlgSkinPane)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_BN_CLICKED(IDC_TAB_MAP, OnTabMap)
ON_BN_CLICKED(IDC_TAB_VIDEO, OnTabVideo)
ON_BN_CLICKED(IDC_TAB_TRACK, OnTabTrack)
ON_BN_CLICKED(IDC_TAB_RECORD, OnTabRecord)
ON_BN_CLICKED(IDC_TAB_OTHER, OnTabOther)
ON_BN_CLICKED(IDC_TAB_ADAS, OnTabAdas)
ON_BN_CLICKED(IDC_BTN_RESTART, OnRestart)
ON_BN_CLICKED(IDC_BTN_EXIT, OnExit)
ON_BN_CLICKED(IDC_BTN_MIN, OnMinimize)
ON_BN_CLICKED(IDC_BTN_REPOSITION, OnReposition)
ON_COMMAND_RANGE(kPluginCmdFirst, kPluginCmdLast, OnPluginTab)
ON_MESSAGE(WM_TOPTAG_DOWNLOAD_NOTIFY, OnDownloadNotify)
ON_MESSAGE(WM_TOPTAG_RELOAD_LOGO, OnReloadLogo)
ON_MESSAGE(WM_TOPTAG_CLEAR_LOGO, OnClearLogo)
ON_MESSAGE(WM_MENU_BUTTON_HOVER, OnMenuButtonHover)
ON_WM_ENTERIDLE()
ON_COMMAND(ID_MAIN_CHANGE_PASSWORD, OnChangePassword)
ON_MESSAGE(WM_TOPTAG_CHANGE_PASSWORD, OnChangePasswordMsg)
ON_COMMAND(ID_MAIN_EXIT, OnExit)
ON_COMMAND(ID_MAIN_RESTART, OnRestart)
ON_COMMAND(ID_VIEW_MAP, OnViewMap)
ON_COMMAND(ID_VIEW_VIDEO, OnViewVideo)
ON_COMMAND(ID_VIEW_MAP_VIDEO, OnViewMapVideo)
ON_COMMAND(ID_VIEW_VIDEO_MAP, OnViewVideoMap)
ON_COMMAND(ID_VIEW_TRACK, OnViewTrack)
ON_COMMAND(ID_VIEW_RECORD, OnViewRecord)
ON_COMMAND(ID_VIEW_PLUGIN_FIRST_PAGE, OnViewPluginFirstPage)
ON_COMMAND_RANGE(ID_VIEW_PLUGIN_BASE, ID_VIEW_PLUGIN_LAST, OnViewPlugin)
ON_COMMAND(ID_VIEW_FULL_SCREEN, OnViewFullScreen)
ON_COMMAND(ID_VIEW_REAL_STATUS, OnViewRealStatus)
ON_COMMAND(ID_VIEW_VEHICLE_ALARM, OnViewVehicleAlarm)
ON_COMMAND(ID_VIEW_BASIC_INFO, OnViewBasicInfo)
ON_COMMAND(ID_SET_RECORD, OnRecordSettings)
ON_COMMAND(ID_SET_SYSTEM, OnSystemSettings)
ON_COMMAND(ID_SET_DEV_FENCE, OnDevFence)
ON_COMMAND(ID_SET_HOTKEY, OnHotkeySettings)
ON_COMMAND(ID_SET_FUEL_SENSOR, OnFuelSensor)
ON_MESSAGE(WM_TOPTAG_FUEL_SENSOR, OnFuelSensorMsg)
ON_COMMAND(ID_SET_LOGO, OnLogoSettings)
ON_COMMAND(ID_SET_ALARM, OnAlarmSettings)
ON_COMMAND(ID_SET_ALARM_SHIELD, OnAlarmShieldSettings)
ON_COMMAND(ID_APP_ABOUT, OnAbout)
ON_MESSAGE(WM_TOPTAG_ABOUT, OnAboutMsg)
ON_COMMAND_RANGE(ID_PLATFORM_LOGIN, ID_PLATFORM_STATE, OnPlatformRequest)
ON_MESSAGE(WM_JT809_REPLY, OnJT809Reply)
END_MESSAGE_MAP()

CDlgTopTag::CDlgTopTag(CWnd* pParent) : CDlgSkinPane(IDD, pParent), m_pLogo(CreateImage(IMAGE_KIND_GDIPLUS)) {}

// The plug-in buttons' objects outlive their windows, which go with the bar's.
CDlgTopTag::~CDlgTopTag() {
  // The downloader's callback holds a plain pointer to this bar, so it is stopped before anything
  // is freed.
  m_HttpDown.StopDown();
  for (CCxButton* button : m_PluginButtons) delete button;
  ReleaseImage(m_pLogo);
}

void CDlgTopTag::DoDataExchange(CDataExchange* pDX) {
  CDlgSkinPane::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TAB_MAP, m_btnMap);
  DDX_Control(pDX, IDC_TAB_VIDEO, m_btnVideo);
  DDX_Control(pDX, IDC_TAB_RECORD, m_btnRecord);
  DDX_Control(pDX, IDC_TAB_TRACK, m_btnTrack);
  DDX_Control(pDX, IDC_TAB_OTHER, m_btnOther);
  DDX_Control(pDX, IDC_TAB_ADAS, m_btnAdas);
  DDX_Control(pDX, IDC_BTN_RESTART, m_btnRestart);
  DDX_Control(pDX, IDC_BTN_MIN, m_btnMin);
  DDX_Control(pDX, IDC_BTN_REPOSITION, m_btnReposition);
  DDX_Control(pDX, IDC_BTN_EXIT, m_btnExit);
  DDX_Control(pDX, IDC_MENU_SYSTEM, m_btnMenuSystem);
  DDX_Control(pDX, IDC_MENU_VIEW, m_btnMenuView);
  DDX_Control(pDX, IDC_MENU_SETTINGS, m_btnMenuSettings);
  DDX_Control(pDX, IDC_MENU_HELP, m_btnMenuHelp);
  DDX_Control(pDX, IDC_MENU_PLATFORM, m_btnMenuPlatform);
}

BOOL CDlgTopTag::OnInitDialog() {
  CDlgSkinPane::OnInitDialog();
  // Stays hidden until ShowPlatformButton finds that the button applies.
  m_btnMenuPlatform.ShowWindow(SW_HIDE);
  m_rcMenu.SetRectEmpty();
  // Set before any download can start, so no notice is lost.
  m_HttpDown.SetCallback(&CDlgTopTag::OnLogoDownloadNotify, this);
  // Creates the plug-in buttons too, which SetButtonTexts needs in order to place their captions.
  InitButtons();
  m_btnMenuHelp.ShowWindow(SW_HIDE);
  m_Tip.AttachToDialog(this);
  SetButtonTexts();
  m_btnAdas.SetLatched(FALSE);
  return TRUE;
}

void CDlgTopTag::SetThemeImages(CCxButton& button, LPCTSTR normal, LPCTSTR hover) {
  const CString folder = GetCurThemeFolder();
  button.SetImages(folder + normal, folder + hover);
}

void CDlgTopTag::InitButtons() {
  SetThemeImages(m_btnMap, L"top_tag_btn_map.jpg", L"top_tag_btn_map_over.jpg");
  SetThemeImages(m_btnVideo, L"top_tag_btn_video.jpg", L"top_tag_btn_video_over.jpg");
  SetThemeImages(m_btnRecord, L"top_tag_btn_record.jpg", L"top_tag_btn_record_over.jpg");
  SetThemeImages(m_btnTrack, L"top_tag_btn_track_back.jpg", L"top_tag_btn_track_back_over.jpg");
  SetThemeImages(m_btnOther, L"top_tag_btn_other.jpg", L"top_tag_btn_other_over.jpg");
  SetThemeImages(m_btnAdas, L"top_tag_btn_adas.jpg", L"top_tag_btn_adas_over.jpg");
  SetThemeImages(m_btnRestart, L"top_tag_btn_reboot.jpg", L"top_tag_btn_reboot_over.jpg");
  SetThemeImages(m_btnMin, L"top_tag_btn_min.jpg", L"top_tag_btn_min_over.jpg");
  SetThemeImages(m_btnReposition, L"top_tag_btn_reposition_normal.jpg", L"top_tag_btn_reposition_normal_over.jpg");
  SetThemeImages(m_btnExit, L"top_tag_btn_exit.jpg", L"top_tag_btn_exit_over.jpg");
  // These four menu buttons start hidden. The view menu is handled apart below, as it has its own
  // pictures and is left visible.
  for (CCxMenuButton* menu : {&m_btnMenuSystem, &m_btnMenuSettings, &m_btnMenuHelp, &m_btnMenuPlatform}) {
    SetThemeImages(*menu, L"top_tag_btn_menu.jpg", L"top_tag_btn_menu_over.jpg");
    menu->ShowWindow(SW_HIDE);
    menu->SetNormalTextColor(0);
    menu->SetHoverTextColor(0xFFFFFF);
  }
  SetThemeImages(m_btnMenuView, L"top_tag_btn_view.jpg", L"top_tag_btn_view_over.jpg");
  COLORREF normal = kTabTextNormal;
  COLORREF hover = kTabTextHover;
  // Only style 1 asks the skin for tab colours, with the built-in ones passed along as defaults;
  // the other styles use the built-in ones directly.
  if (CConfigSelvoINI::GetInstance()->GetUIStyle() == 1) {
    normal = CUIManager::Instance().GetColor(L"m_dwRGBDlgTopTag[2]", kTabTextNormal);
    hover = CUIManager::Instance().GetColor(L"m_dwRGBDlgTopTag[3]", kTabTextHover);
  }
  for (CCxButton* tab : {&m_btnMap, &m_btnVideo, &m_btnRecord, &m_btnTrack, &m_btnOther, &m_btnAdas}) {
    tab->SetNormalTextColor(normal);
    tab->SetHoverTextColor(hover);
  }
  // Comes last, so the plug-in tabs get the same colours as the fixed tabs.
  CreatePluginButtons(normal, hover);
}

// The main window has ten plug-in pages, so plug-ins past the tenth get no
// button: a tab number beyond them would address no page.
void CDlgTopTag::CreatePluginButtons(COLORREF normal, COLORREF hover) {
  std::vector<CPagePluginButton> plugins = QueryPagePlugins();
  if (plugins.size() > kMaxPluginPages) {
    CLogWriter::GetInstance()->Log(2, L"CDlgTopTag: %d page plug-ins, buttons for the first %d",
                                   static_cast<int>(plugins.size()), static_cast<int>(kMaxPluginPages));
    plugins.resize(kMaxPluginPages);
  }
  const CString folder = GetCurThemeFolder();
  for (size_t i = 0; i < plugins.size(); ++i) {
    auto* button = new CCxButton;
    // A button's place in this vector is the plug-in's index everywhere: the command id is
    // kPluginCmdFirst plus it, OnPluginTab subtracts that again, and TabButtonOf looks it up as
    // sub.
    m_PluginButtons.push_back(button);
    // Created with no size; PlaceTabRow gives it the size of the first tab in the row.
    button->Create(L"", kPluginButtonStyle, CRect(0, 0, 0, 0), this, kPluginCmdFirst + static_cast<UINT>(i));
    button->SetImages(folder + plugins[i].normalImg, folder + plugins[i].overImg);
    button->SetNormalTextColor(normal);
    button->SetHoverTextColor(hover);
    button->SetText(plugins[i].caption);
    // Stays hidden until BuildTabList decides whether plug-in tabs are shown.
    button->ShowWindow(SW_HIDE);
  }
}

std::vector<CPagePluginButton> CDlgTopTag::QueryPagePlugins() {
  std::vector<CPagePluginButton> plugins;
  const CPluginReportMgr* registry = CPluginReportMgr::GetInstance();
  // Without a registry the bar simply has no plug-in tabs.
  if (registry == nullptr) return plugins;
  for (int i = 0; i < registry->GetCount(); ++i) {
    CPagePluginButton button;
    button.normalImg = registry->GetBtnNormalImg(i);
    button.overImg = registry->GetBtnOverImg(i);
    button.caption = registry->GetBtnCaption(i);
    plugins.push_back(button);
  }
  return plugins;
}

void CDlgTopTag::SetButtonTexts() {
  for (CCxButton* tab : {&m_btnMap, &m_btnVideo, &m_btnRecord, &m_btnTrack, &m_btnOther, &m_btnAdas}) {
    tab->SetCaptionPos(-1, kCaptionTop);
  }
  for (CCxButton* plugin : m_PluginButtons) plugin->SetCaptionPos(-1, kCaptionTop);
  // This setting changes the tips only; the captions are the same in both cases.
  const bool alternative = CConfigSelvoINI::GetInstance()->IsShowModifyTipText() != 0;
  const struct {
    CCxButton* button;
    int caption;
    int tip;
    int alternativeTip;
  } tabs[] = {{&m_btnMap, 69309, 69309, 69319},
              {&m_btnOther, 69313, 69313, 69320},
              {&m_btnVideo, 69310, 69310, 69321},
              {&m_btnTrack, 69301, 69301, 69322},
              {&m_btnRecord, 69311, 69311, 69323}};
  for (const auto& tab : tabs) {
    tab.button->SetText(LangText(tab.caption));
    m_Tip.UpdateTipText(LangText(alternative ? tab.alternativeTip : tab.tip), tab.button);
  }
  m_btnAdas.SetText(L"ADAS");
  m_Tip.UpdateTipText(L"ADAS", &m_btnAdas);
  const struct {
    CCxButton* button;
    int tip;
  } tips[] = {{&m_btnExit, 69306}, {&m_btnRestart, 69304}, {&m_btnMin, 69305}, {&m_btnReposition, 69316},
              {&m_btnMenuView, 33003}};
  for (const auto& tip : tips) m_Tip.UpdateTipText(LangText(tip.tip), tip.button);
  m_btnMenuSystem.SetText(LangText(33001));
  m_btnMenuSettings.SetText(LangText(33008));
  m_btnMenuHelp.SetText(LangText(33019));
  m_btnMenuPlatform.SetText(LangText(33000));
}

BOOL CDlgTopTag::PreTranslateMessage(MSG* msg) {
  // The tip control sees mouse messages only when they are relayed, and this has to happen before
  // they are dispatched to the buttons.
  m_Tip.RelayEvent(msg);
  return CDlgSkinPane::PreTranslateMessage(msg);
}

int CDlgTopTag::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDlgSkinPane::OnCreate(lpCreateStruct) == -1) return -1;
  // The request object lives as long as the window: it is made here and released in OnDestroy.
  if (!m_pJT809) m_pJT809 = std::make_unique<CJT809Request>();
  return 0;
}

void CDlgTopTag::OnDestroy() {
  CDlgSkinPane::OnDestroy();
  // The window is going, so no later download notice would have a target.
  m_HttpDown.StopDown();
  m_pLogo->LoadFromFile(L"");
  if (m_pJT809) m_pJT809->ReleaseHandle();
  m_pJT809.reset();
}

// ---- Layout -----------------------------------------------------------------

void CDlgTopTag::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  LayoutBar();
}

void CDlgTopTag::SetVerticalMode() {
  // LayoutBar heeds this flag only when GetUITemplet() is 1, but DrawBk picks the plain background
  // by it under any template.
  m_bVertical = 1;
  LayoutBar();
  Invalidate();
}

void CDlgTopTag::LayoutBar() {
  // WM_SIZE also arrives during creation, before DoDataExchange has tied the buttons to their
  // members.
  if (!m_btnMap.GetSafeHwnd() || !m_btnRestart.GetSafeHwnd()) return;
  LayoutKind kind = LAYOUT_STANDARD;
  if (CConfigSelvoINI::GetInstance()->GetUITemplet() == 1) kind = m_bVertical ? LAYOUT_VERTICAL : LAYOUT_TITLE_BAR;
  PlaceTabRow(BuildTabList(kind), kind);
  // Applies the current tab again, which latches its button and has the main container lay itself
  // out anew.
  SwitchMainTab(CLayoutMgr::GetInstance()->GetLayout(), 0);
  PlaceWindowButtons(kind);
  // BuildTabList has just shown the enabled tabs, so the title bar has to hide them after that
  // call, not before.
  if (kind == LAYOUT_TITLE_BAR) {
    for (CCxButton* tab : {&m_btnMap, &m_btnVideo, &m_btnRecord, &m_btnTrack, &m_btnOther}) tab->ShowWindow(SW_HIDE);
  }
  SetBarRegion();
  Invalidate();
}

// Decides which tabs are visible and returns them in the order they are placed: map, video, track,
// record, plug-ins, other, ADAS.
std::vector<CWnd*> CDlgTopTag::BuildTabList(LayoutKind kind) {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  std::vector<CWnd*> tabs;
  auto offer = [&tabs](CCxButton& button, BOOL enabled) {
    ShowIf(button, enabled);
    if (enabled) tabs.push_back(&button);
  };
  offer(m_btnMap, layout->IsMapEnabled());
  offer(m_btnVideo, layout->IsVideoEnabled());
  offer(m_btnTrack, layout->IsTrackBackEnabled());
  offer(m_btnRecord, layout->IsRecordEnabled());
  const BOOL plugins = layout->IsPluginTabEnabled();
  for (CCxButton* plugin : m_PluginButtons) {
    // In the title bar the plug-in buttons are hidden but still listed, so they keep counting in
    // the row that PlaceTabRow works out.
    ShowIf(*plugin, plugins && kind != LAYOUT_TITLE_BAR);
    if (plugins) tabs.push_back(plugin);
  }
  // The "other" tab has no switch of its own and is listed in each layout.
  tabs.push_back(&m_btnOther);
  const BOOL adas = CConfigSelvoINI::GetInstance()->IsShowAdasAlarm() != 0;
  // ADAS needs its setting and never appears in the title bar.
  if (kind != LAYOUT_TITLE_BAR && adas) {
    m_btnAdas.ShowWindow(SW_SHOW);
    tabs.push_back(&m_btnAdas);
  } else if (kind == LAYOUT_VERTICAL) {
    m_btnAdas.ShowWindow(SW_HIDE);
  }
  return tabs;
}

void CDlgTopTag::PlaceTabRow(const std::vector<CWnd*>& tabs, LayoutKind kind) {
  if (tabs.empty()) return;
  CRect client;
  GetClientRect(&client);
  CRect first;
  // The step from tab to tab comes from the map button, even when the map tab is not listed; the
  // size given to the tabs comes from the first one in the list.
  m_btnMap.GetClientRect(&first);
  const int width = first.Width();
  CRect size;
  tabs.front()->GetClientRect(&size);
  // Collects the moves and applies them together in EndDeferWindowPos, so the tabs do not shift
  // one by one. DeferWindowPos may return a new handle, hence the reassignment each time.
  HDWP defer = BeginDeferWindowPos(static_cast<int>(tabs.size()));
  if (kind == LAYOUT_VERTICAL) {
    for (size_t i = 0; i < tabs.size(); ++i) {
      // With tabs 80 high, the column runs 145, 226, 307: the height plus one pixel between
      // neighbours.
      const int y = kColumnTop + static_cast<int>(i) * (size.Height() + 1);
      defer = DeferWindowPos(defer, tabs[i]->GetSafeHwnd(), nullptr, 0, y, size.Width(), size.Height(), kDeferFlags);
    }
  } else {
    int x = TopTabRowStart(GetTopDirection(), GetTopApartFrame(), client, static_cast<int>(tabs.size()), width);
    const int y = kind == LAYOUT_STANDARD ? 10 : 9;
    for (CWnd* tab : tabs) {
      defer = DeferWindowPos(defer, tab->GetSafeHwnd(), nullptr, x, y, size.Width(), size.Height(), kDeferFlags);
      // Six pixels separate the tabs: with a width of 74, each starts 80 further right.
      x += width + 6;
    }
  }
  EndDeferWindowPos(defer);
}

void CDlgTopTag::PlaceWindowButtons(LayoutKind kind) {
  // The order must match both offset tables below, which are read by the same index.
  CCxButton* buttons[] = {&m_btnMenuView, &m_btnRestart, &m_btnMin, &m_btnReposition, &m_btnExit};
  // The vertical bar carries tabs only; these buttons sit on the title bar of the same skin.
  if (kind == LAYOUT_VERTICAL) {
    for (CCxButton* button : buttons) button->ShowWindow(SW_HIDE);
    return;
  }
  CRect client;
  GetClientRect(&client);
  // Distances from the right edge to the left side of each button, which is 20 wide. In a bar 1000
  // wide, Exit covers 940 to 960 in the standard layout and 977 to 997 in the title bar.
  const int standardOffsets[] = {180, 150, 120, 90, 60};
  const int titleOffsets[] = {115, 92, 69, 46, 23};
  const int* offsets = kind == LAYOUT_STANDARD ? standardOffsets : titleOffsets;
  const int y = kind == LAYOUT_STANDARD ? 20 : 3;
  for (size_t i = 0; i < std::size(buttons); ++i) {
    buttons[i]->SetWindowPos(nullptr, client.right - offsets[i], y, 20, 20, kDeferFlags);
  }
}

// Only the upper corners show rounded: the region reaches below the bar.
void CDlgTopTag::SetBarRegion() {
  CRect client;
  GetClientRect(&client);
  CRgn region;
  region.CreateRoundRectRgn(client.left, client.top, client.right + 1, client.bottom + 6, 6, 6);
  // Windows owns the region after SetWindowRgn, so Detach keeps the CRgn destructor from deleting
  // it.
  SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
}

// ---- Switching the main tab ---------------------------------------------------

CCxButton* CDlgTopTag::TabButtonOf(int tab, int sub) {
  // Tabs 0 and 2 both belong to the video button, 1 and 3 to the map button.
  switch (tab) {
    case 0:
    case 2:
      return &m_btnVideo;
    case 1:
    case 3:
      return &m_btnMap;
    case 4:
      return &m_btnTrack;
    case 5:
      return &m_btnRecord;
    case 6:
    case 7:
      // A plug-in index outside the vector gives no button, so nothing is latched and no element
      // past the end is read.
      return sub >= 0 && sub < GetPluginButtonCount() ? m_PluginButtons[sub] : nullptr;
    default:
      return nullptr;
  }
}

void CDlgTopTag::SwitchMainTab(int tab, int sub) {
  // Stored first, so anything called below that asks CLayoutMgr gets the new tab.
  CLayoutMgr::GetInstance()->SetLayout(tab, sub);
  for (CCxButton* button : {&m_btnMap, &m_btnVideo, &m_btnRecord, &m_btnTrack, &m_btnOther}) {
    button->SetLatched(FALSE);
  }
  for (CCxButton* plugin : m_PluginButtons) plugin->SetLatched(FALSE);
  // With all latches released above, at most one of these tabs looks pressed.
  if (CCxButton* selected = TabButtonOf(tab, sub)) selected->SetLatched(TRUE);
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  // Without a main window the layout and the latch are still updated; only the neighbours and the
  // page are left alone.
  if (main == nullptr) return;
  if (CDlgBottom* bottom = main->GetBottom(); bottom != nullptr && bottom->GetSafeHwnd()) bottom->UpdateButtons();
  if (CDlgMain* container = main->GetDlgMain(); container != nullptr && container->GetSafeHwnd()) {
    container->RecalcLayout();
  }
  ShowMainPage(tab, sub);
}

void CDlgTopTag::ShowMainPage(int tab, int sub) {
  // Relies on SwitchMainTab having checked the main window; any other caller must do the same.
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  // A plug-in page is created the first time its tab is opened and reused afterwards.
  if (tab == 7 && main->GetPluginPage(sub) == nullptr) main->CreateReportPane(sub);
  CWnd* page = tab == 7 ? main->GetPluginPage(sub) : main->GetMainPage(tab);
  // A change of the unit in the configuration reaches the track page's control at the next switch
  // to a page that is not a plug-in.
  if (tab != 7 && main->GetPaneTrack() != nullptr && main->GetPaneTrack()->GetControl() != nullptr) {
    main->GetPaneTrack()->GetControl()->SetMileageUnit(CConfigSelvoINI::GetInstance()->GetSpeedUnit());
  }
  for (int i = 0; i < CTrakonDlg::kMainPageSlots; ++i) {
    CWnd* other = main->GetMainPage(i);
    // Comparing windows rather than slot numbers keeps the wanted page visible even if it fills
    // more than one slot. It is shown only after the others are hidden.
    if (other != nullptr && other != page && other->GetSafeHwnd()) other->ShowWindow(SW_HIDE);
  }
  for (int i = 0; i < CTrakonDlg::kPluginPageSlots; ++i) {
    CWnd* other = main->GetPluginPage(i);
    if (other != nullptr && other != page && other->GetSafeHwnd()) other->ShowWindow(SW_HIDE);
  }
  if (page != nullptr && page->GetSafeHwnd()) page->ShowWindow(SW_SHOW);
}

void CDlgTopTag::SwitchMainTabIfChanged(int tab, int sub) {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  // The sub-page counts for tab 7 alone: from (7, 0) to (7, 1) is a switch, while asking for 4
  // when 4 is shown does nothing.
  if (tab == layout->GetLayout() && (tab != 7 || sub == layout->GetLayoutSub())) return;
  SwitchMainTab(tab, sub);
}

// ---- Tab buttons --------------------------------------------------------------

void CDlgTopTag::OnTabMap() {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  // Map and video together open tab 3, the map alone tab 1, and neither condition leaves tab 0.
  // Only the combined layout is remembered in the configuration.
  if (layout->IsMapEnabled() && layout->IsVideoEnabled()) {
    SwitchMainTabIfChanged(3, 0);
    CConfigSelvoINI::GetInstance()->SetLayout(3);
  } else if (layout->IsMapEnabled()) {
    SwitchMainTabIfChanged(1, 0);
  } else {
    SwitchMainTabIfChanged(0, 0);
  }
  Invalidate();
}

void CDlgTopTag::OnTabVideo() {
  // Tab 2 is remembered like tab 3 in OnTabMap; without the map, the plain video tab 0 is opened
  // and not stored.
  if (CLayoutMgr::GetInstance()->IsMapEnabled()) {
    SwitchMainTabIfChanged(2, 0);
    CConfigSelvoINI::GetInstance()->SetLayout(2);
  } else {
    SwitchMainTabIfChanged(0, 0);
  }
  Invalidate();
}

void CDlgTopTag::OnTabTrack() {
  SwitchMainTabIfChanged(4, 0);
  Invalidate();
}

void CDlgTopTag::OnTabRecord() {
  SwitchMainTabIfChanged(5, 0);
  Invalidate();
}

// The other-settings pop-up, refused while the event pane adds or removes
// monitored vehicles.
void CDlgTopTag::OnTabOther() {
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (events != nullptr && events->IsMonitorListBusy()) {
    ShowMessageBoxAsync(L"Vehicle information is updating, please try again later.");
  } else if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) {
    main->ShowOtherSet();
  }
  Invalidate();
}

void CDlgTopTag::OnTabAdas() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgMain* container = main != nullptr ? main->GetDlgMain() : nullptr;
  const int tab = CLayoutMgr::GetInstance()->GetLayout();
  // ADAS takes the map's place in tab 2 and the preview's place in tab 3, so the main view stays.
  // In the other tabs a click just repaints the bar.
  if (container != nullptr && tab == 2) container->ShowAdasInPlaceOf(container->GetMapManager());
  if (container != nullptr && tab == 3) container->ShowAdasInPlaceOf(container->GetPanePreview());
  Invalidate();
}

// Commands of the range without a button of their own name no page.
void CDlgTopTag::OnPluginTab(UINT nID) {
  // ON_COMMAND_RANGE lets through no id below kPluginCmdFirst, so the index cannot be negative and
  // only its upper end needs a check.
  const int index = static_cast<int>(nID - kPluginCmdFirst);
  if (index < GetPluginButtonCount()) SwitchMainTabIfChanged(7, index);
  Invalidate();
}

// ---- Window buttons and dragging ----------------------------------------------

void CDlgTopTag::OnRestart() {
  if (ShowMsgTip(LangText(69307), L"", 1) != IDOK) return;
  // Set before the close is posted, so the flag stands when the main window shuts down. OnExit
  // differs only in its question and in leaving this flag alone.
  CVekClientApp::GetInstance()->SetRestart(1);
  GetParent()->PostMessage(WM_CLOSE);
}

void CDlgTopTag::OnExit() {
  if (ShowMsgTip(LangText(69308), L"", 1) != IDOK) return;
  GetParent()->PostMessage(WM_CLOSE);
}

void CDlgTopTag::OnMinimize() { GetParent()->ShowWindow(SW_MINIMIZE); }

// Restore gives the main window back the size and place the user last had
// it in, the centred default the first time.
void CDlgTopTag::OnReposition() {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  CWnd* main = GetParent();
  // Taken before the toggle, while the window still has its normal place.
  if (!layout->IsRepositionMax() && main != nullptr) main->GetWindowRect(&m_rcLastNormal);
  layout->ToggleRepositionMax();
  // From here on IsRepositionMax gives the new state: false with a remembered rectangle means go
  // back to it. An empty rectangle means the window was never enlarged from here, so
  // PlaceMainWindow chooses the place.
  if (!layout->IsRepositionMax() && !m_rcLastNormal.IsRectEmpty() && main != nullptr) {
    main->MoveWindow(&m_rcLastNormal, TRUE);
  } else {
    PlaceMainWindow(main, layout->IsRepositionMax());
  }
  UpdateRepositionButton();
}

void CDlgTopTag::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CDlgSkinPane::OnLButtonDblClk(nFlags, point);
  OnReposition();
}

void CDlgTopTag::UpdateRepositionButton() {
  // The button shows where a click leads, not the present state: the picture for normal size while
  // enlarged, the one for enlarging otherwise.
  if (CLayoutMgr::GetInstance()->IsRepositionMax()) {
    SetThemeImages(m_btnReposition, L"top_tag_btn_reposition_normal.jpg", L"top_tag_btn_reposition_normal_over.jpg");
    m_Tip.UpdateTipText(LangText(69316), &m_btnReposition);
  } else {
    SetThemeImages(m_btnReposition, L"top_tag_btn_reposition_max.jpg", L"top_tag_btn_reposition_max_over.jpg");
    m_Tip.UpdateTipText(LangText(69315), &m_btnReposition);
  }
  m_btnReposition.Invalidate();
}

void CDlgTopTag::PlaceMainWindow(CWnd* mainWnd, BOOL maximised) {
  if (mainWnd == nullptr) return;
  // With several monitors allowed, the one under the cursor decides. The primary monitor is
  // handled by the code below, any other by MoveToOtherMonitor.
  if (GetSystemMetrics(SM_CMONITORS) > 1 && CConfigSelvoINI::GetInstance()->GetMultiScreen() != 0) {
    POINT cursor = {};
    GetCursorPos(&cursor);
    CTrakonDlg* main = CTrakonDlg::GetMainDlg();
    if (main != nullptr && !CMonitor(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY)).IsPrimaryMonitor()) {
      main->MoveToOtherMonitor(mainWnd, maximised);
      return;
    }
  }
  if (maximised) {
    // The work area leaves out the taskbar, so the enlarged window does not cover it.
    RECT workArea;
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0)) mainWnd->MoveWindow(&workArea, TRUE);
    return;
  }
  const int cx = GetSystemMetrics(SM_CXFULLSCREEN);
  const int cy = GetSystemMetrics(SM_CYFULLSCREEN);
  // One eighth stays free at the left and right and one sixth above and below: 1920 by 1020 gives
  // a window of 1440 by 680 at (240, 170).
  const int x = cx / 8;
  const int y = cy / 6;
  mainWnd->MoveWindow(x, y, cx - 2 * x, cy - 2 * y, TRUE);
}

void CDlgTopTag::OnLButtonDown(UINT nFlags, CPoint point) {
  CDlgSkinPane::OnLButtonDown(nFlags, point);
  // m_Drag carries the state from here through OnMouseMove to OnLButtonUp, so the three handlers
  // must stay together.
  m_Drag.Begin(this, point, nullptr);
}

void CDlgTopTag::OnMouseMove(UINT nFlags, CPoint point) {
  CDlgSkinPane::OnMouseMove(nFlags, point);
  m_Drag.Move(this, nFlags, point);
}

void CDlgTopTag::OnLButtonUp(UINT nFlags, CPoint point) {
  CDlgSkinPane::OnLButtonUp(nFlags, point);
  m_Drag.End(this, point);
}

// ---- After login -------------------------------------------------------------

void CDlgTopTag::OnAfterLogin() {
  CUserPrivilegeManger* rights = CUserPrivilegeManger::GetInstance();
  // Any one of the four privileges is enough to skip the hiding. Nothing here makes the button
  // visible.
  const bool settings = rights->HasPrivilege(661) || rights->HasPrivilege(662) || rights->HasPrivilege(663) ||
                        rights->HasPrivilege(664);
  if (!settings) m_btnMenuSettings.ShowWindow(SW_HIDE);
  CMgrLogo* logo = CMgrLogo::GetInstance();
  const CString path = logo->GetLogoPath();
  // A server logo is fetched at once and then retried by timer until it arrives; another logo is
  // loaded directly, provided its file exists.
  if (logo->GetLogoKind() == CMgrLogo::LOGO_SERVER) {
    CLogWriter::GetInstance()->Log(2, L"[logo]%s", path.GetString());
    // Makes DrawLogoAndName take the position from the system name settings instead of the skin.
    m_bSkinLogo = 0;
    StartLogoDownload();
    SetTimer(TIMER_LOGO_RETRY, kLogoRetryMs, nullptr);
  } else if (PathFileExistsW(path)) {
    LoadLogo(path);
  }
  // The bar returns to its horizontal form after login, so the flag is cleared before LayoutBar
  // reads it.
  m_bVertical = 0;
  LayoutBar();
  Invalidate();
}

void CDlgTopTag::ShowPlatformButton() {
  // Both are needed: a version 2 server and the event menu setting.
  const bool show = CSvrVersion::IsVersion2() && CConfigSelvoINI::GetInstance()->GetEventMenu() != 0;
  m_btnMenuPlatform.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// ---- The logo -----------------------------------------------------------------

CString CDlgTopTag::GetWebBaseUrl() const { return CLoginInfo::GetInstance()->GetWebBaseUrl(); }

void CDlgTopTag::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == TIMER_LOGO_RETRY) {
    StartLogoDownload();
    return;
  }
  CDlgSkinPane::OnTimer(nIDEvent);
}

void CDlgTopTag::StartLogoDownload() {
  // One downloader serves both files, so a timer tick during a transfer does nothing.
  if (m_bDownloadBusy) return;
  CMgrLogo* logo = CMgrLogo::GetInstance();
  const CString url = logo->GetServerLogoUrl(GetWebBaseUrl());
  const CString temp = logo->GetDownloadTempFile();
  // A leftover from an earlier attempt must not pass for the new picture.
  if (PathFileExistsW(temp)) DeleteFileW(temp);
  // A start that fails sets no flags, which leaves the next timer tick free to try again.
  if (!m_HttpDown.StartDown(url, temp)) return;
  CLogWriter::GetInstance()->Log(1, L"[logo] StartDown: strUrl=%s,strSaveFile=%s", url.GetString(), temp.GetString());
  m_bDownloadBusy = 1;
  m_nDownloadKind = DOWN_LOGO;
}

// The server's "logo.ini" lands beside the user's copy and replaces it only
// once complete, so a broken transfer leaves the name and position as they were.
void CDlgTopTag::StartLogoIniDownload() {
  CConfigSystemName* name = CConfigSystemName::GetInstance();
  // If this start fails, m_bLogoIniDone stays 0 and the file is asked for again after the next
  // successful logo download.
  if (!m_HttpDown.StartDown(name->GetServerLogoIniUrl(GetWebBaseUrl()), name->GetDownloadTempFile())) return;
  m_bDownloadBusy = 1;
  m_nDownloadKind = DOWN_LOGO_INI;
}

void CDlgTopTag::OnLogoDownloadNotify(int event, int value, void* user) {
  // The user pointer is the bar given to SetCallback. Posting instead of acting here moves the
  // work to the window's thread, whichever thread calls.
  auto* bar = static_cast<CDlgTopTag*>(user);
  ::PostMessageW(bar->GetSafeHwnd(), WM_TOPTAG_DOWNLOAD_NOTIFY, static_cast<WPARAM>(event), static_cast<LPARAM>(value));
}

LRESULT CDlgTopTag::OnDownloadNotify(WPARAM wParam, LPARAM lParam) {
  // Event 1 ends a transfer, and with it the value 2 means success. Other events leave the busy
  // state untouched.
  if (wParam != 1) return 0;
  // The kind is saved before the fields are cleared, and they are cleared before anything else is
  // started, because the name file may follow at once through the same downloader.
  const int finished = m_nDownloadKind;
  m_nDownloadKind = DOWN_NONE;
  m_bDownloadBusy = 0;
  m_HttpDown.StopDown();
  // After a failure the downloader is free again, so a logo timer still running makes the next
  // attempt.
  if (lParam != 2) return 0;
  if (finished == DOWN_LOGO) {
    m_bLogoInstalled = 1;
    // Stopped before the name file is requested, so no tick starts the logo again once that file
    // has finished.
    KillTimer(TIMER_LOGO_RETRY);
    InstallDownloadedLogo();
    // The name file follows a logo until one transfer of it has succeeded, and only where the
    // system name may be edited.
    if (!m_bLogoIniDone && !m_bDownloadBusy && CConfigSystemName::GetInstance()->IsSystemNameEditable()) {
      StartLogoIniDownload();
    }
  } else if (finished == DOWN_LOGO_INI) {
    m_bLogoIniDone = 1;
    CConfigSystemName::GetInstance()->CommitDownload();
    Invalidate();
  }
  return 0;
}

// The downloaded picture replaces the old server logo in one rename: there is
// no moment without a logo file, and a failed rename keeps the old one.
void CDlgTopTag::InstallDownloadedLogo() {
  if (!m_bLogoInstalled) return;
  CMgrLogo* logo = CMgrLogo::GetInstance();
  if (!logo->CommitDownload()) return;
  const CString path = logo->GetServerLogoFile();
  if (!PathFileExistsW(path)) return;
  // Loaded again only after the file was replaced; if that failed, the picture already in memory
  // stays on the bar.
  LoadLogo(path);
  Invalidate();
}

LRESULT CDlgTopTag::OnReloadLogo(WPARAM, LPARAM) {
  CMgrLogo* logo = CMgrLogo::GetInstance();
  const CString path = logo->GetLogoPath();
  if (logo->GetLogoKind() == CMgrLogo::LOGO_SERVER) {
    m_bSkinLogo = 0;
    // The present picture stays visible until the download is complete and InstallDownloadedLogo
    // loads the new one.
    StartLogoDownload();
  } else {
    LoadLogo(path);
  }
  Invalidate();
  return 0;
}

LRESULT CDlgTopTag::OnClearLogo(WPARAM, LPARAM) {
  LoadLogo(L"");
  return 0;
}

void CDlgTopTag::LoadLogo(const CString& path) { m_pLogo->LoadFromFile(path); }

// ---- Painting -------------------------------------------------------------------

void CDlgTopTag::DrawBk(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  if (m_bVertical) {
    CUIManager::Instance().DrawTopTagPlainBk(pDC, this);
  } else {
    CUIManager::Instance().DrawTopTagBk(pDC, this);
  }
  pDC->SetBkMode(TRANSPARENT);
  // A zero width or height means no picture is loaded. The login texts appear only then, as they
  // would share the area with the logo.
  if (m_pLogo->GetWidth() != 0 && m_pLogo->GetHeight() != 0) {
    DrawLogoAndName(pDC, client);
    return;
  }
  DrawLoginTexts(pDC);
}

void CDlgTopTag::DrawLoginTexts(CDC* pDC) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const bool user = config->IsShowLoginUser() != 0;
  const bool server = config->IsShowLoginServer() != 0;
  if (!user && !server) return;
  LOGFONTW logFont{};
  CFont::FromHandle(static_cast<HFONT>(GetFont()->GetSafeHandle()))->GetLogFont(&logFont);
  // A negative height sets the character height, here 12 pixels, rather than the line height.
  logFont.lfHeight = -12;
  logFont.lfWeight = 600;
  CFont font;
  font.CreateFontIndirect(&logFont);
  CFont* oldFont = pDC->SelectObject(&font);
  pDC->SetTextColor(CUIManager::Instance().GetTopTagTextColor());
  CString line;
  if (user) {
    line.Format(L"%s: %s", LangText(10101).GetString(), config->GetVekLoginName().GetString());
    pDC->TextOut(10, 20, line);
  }
  // The server line keeps its place at 40 even when the user line at 20 is switched off.
  if (server) {
    line.Format(L"%s: %s", LangText(10107).GetString(), config->GetDirSvr().GetString());
    pDC->TextOut(10, 40, line);
  }
  // The local font must be out of the device context before its destructor deletes it.
  pDC->SelectObject(oldFont);
}

// Position 0 puts the logo left of the first tab button, any other value
// right of the "other" button. False when there is nothing to anchor it to.
bool CDlgTopTag::LogoArea(const CRect& client, int position, CRect* area) {
  // The title bar case comes first, since its tabs are hidden and cannot anchor the logo.
  if (CConfigSelvoINI::GetInstance()->GetUITemplet() == 1 && !m_bVertical) return TitleBarLogoArea(client, area);
  area->top = client.top + 20;
  area->bottom = client.bottom - 2;
  if (position != 0) {
    CRect other(0, 0, 0, 0);
    if (m_btnOther.IsWindowVisible()) {
      other = ChildRect(this, m_btnOther);
    } else {
      ScreenToClient(&other);
    }
    area->left = other.right + 4;
    area->right = client.right - 17;
    return true;
  }
  // The first visible of map and video marks the right end. With neither on show, no area is given
  // and nothing is drawn.
  CCxButton* anchor = m_btnMap.IsWindowVisible() ? &m_btnMap : m_btnVideo.IsWindowVisible() ? &m_btnVideo : nullptr;
  if (anchor == nullptr) return false;
  area->left = 17;
  // With that tab starting at 300, the area runs from 17 to 296.
  area->right = ChildRect(this, *anchor).left - 4;
  return true;
}

// The title bar of the one-column skin has no tab buttons to place the logo
// by and is too low for the standard bar's margins: the logo and the name go
// between its left edge and the first window button.
bool CDlgTopTag::TitleBarLogoArea(const CRect& client, CRect* area) {
  // The view menu is the leftmost window button. In a bar 1000 wide it starts at 885, so the area
  // ends at 877.
  const CRect buttons = ChildRect(this, m_btnMenuView);
  area->SetRect(client.left + 17, client.top + 3, buttons.left - 8, client.bottom - 3);
  return true;
}

void CDlgTopTag::DrawLogoAndName(CDC* pDC, const CRect& client) {
  const int position = m_bSkinLogo ? CMgrLogo::GetInstance()->GetSkinLogoPosition()
                                   : CConfigSystemName::GetInstance()->GetLogoPosition();
  CRect area;
  // An area without width or height drops the name along with the logo.
  if (!LogoArea(client, position, &area) || area.Width() <= 0 || area.Height() <= 0) return;
  // The logo is fitted into the area, and the name then gets what is left beside it: to the right
  // for position 0, to the left otherwise.
  const CRect logo = FitLogoRect(area, static_cast<int>(m_pLogo->GetWidth()), static_cast<int>(m_pLogo->GetHeight()),
                                 position != 0);
  m_pLogo->DrawStretch(pDC->GetSafeHdc(), logo);
  const CString name = CConfigSystemName::GetInstance()->GetSystemName();
  if (name.IsEmpty()) return;
  CRect text = area;
  if (position == 0) {
    text.left = logo.right + 1;
  } else {
    text.right = logo.left - 1;
  }
  if (text.Width() <= 0) return;
  HGDIOBJ oldFont = pDC->SelectObject(CGlobalFont::Instance().GetLargeBoldFont());
  pDC->SetTextColor(CUIManager::Instance().GetTopTagTextColor());
  const UINT flags = DT_WORDBREAK | DT_EDITCONTROL | DT_VCENTER;
  // DrawText centres vertically only for single-line text, so the wrapped name is measured first
  // with DT_CALCRECT, on a copy because that call changes the rectangle.
  CRect measured = text;
  pDC->DrawText(name, &measured, flags | DT_CALCRECT);
  // In a space 60 high, a name 36 high moves down by 12. A name taller than the space starts at
  // the top and is cut off at the bottom.
  if (measured.Height() < text.Height()) {
    text.top += (text.Height() - measured.Height()) / 2;
    text.bottom = text.top + measured.Height();
  }
  pDC->DrawText(name, &text, flags);
  pDC->SelectObject(oldFont);
}

void CDlgTopTag::OnViewBasicInfo() { CBusRoutePlugin::GetInstance().ShowBusRouteInfo(); }

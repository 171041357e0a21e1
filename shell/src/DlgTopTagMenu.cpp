// The top bar's menus: a menu opens while the mouse rests on its button and
// closes once the mouse has left both the button and the menu. Each opening
// builds the menu anew; the bar handles the commands chosen from it.
#include <afxwin.h>

#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DialogUtils.h"
#include "DlgDevConfig.h"
#include "DlgAlarmShiledSet.h"
#include "DlgHotkeySet.h"
#include "DlgSystemSet.h"
#include "DlgModifyUsrPsw.h"
#include "DlgPopupContain.h"
#include "DlgPaneEvent.h"
#include "DlgPaneVehicleAlarm.h"
#include "DlgTopTag.h"

#include "AboutDlg.h"
#include "DlgLogoSetup.h"
#include "JT809Request.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "MenuCommandIds.h"
#include "MenuManager.h"
#include "MsgTip.h"
#include "TrakonDlg.h"
#include "VekClientApp.h"
#include "tapeli.h"

namespace {

// The bar whose menu is being tracked; the menu loop runs on the UI thread.
CDlgTopTag* g_pMenuBar = nullptr;
// Non-null only while ShowMenuPopup tracks a menu and the hook was installed.
HHOOK g_hMenuHook = nullptr;

// Sees the messages of the menu's own modal loop, which the bar's normal mouse handlers don't
// receive. On each mouse move it hands the screen position to CheckMenuHover, which decides
// whether the menu stays open.
LRESULT CALLBACK MenuFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (code == MSGF_MENU && msg != nullptr && msg->message == WM_MOUSEMOVE && g_pMenuBar != nullptr) {
    g_pMenuBar->CheckMenuHover(msg->pt);
  }
  // Every message is passed on, mouse moves included, because a nonzero result would keep it from
  // the menu and items would stop following the mouse.
  return CallNextHookEx(g_hMenuHook, code, wParam, lParam);
}

// While the event pane fills or empties its monitored list, windows that read
// the vehicles wait.
bool RefuseWhileBusy() {
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  // Without an event pane nothing can be filling the list, so the caller goes ahead. A true result
  // means the user has already been told, and the caller just returns.
  if (events == nullptr || !events->IsMonitorListBusy()) return false;
  ShowMessageBoxAsync(L"Vehicle information is updating, please try again later.");
  return true;
}

}  // namespace

// ---- Opening and closing ------------------------------------------------------------------------

LRESULT CDlgTopTag::OnMenuButtonHover(WPARAM wParam, LPARAM) {
  OpenMenu(static_cast<int>(wParam));
  return 0;
}

// Loads the menu resource for its first popup, empties that popup and refills it for the given
// button. An unknown id shows nothing, and a failed load returns early.
void CDlgTopTag::OpenMenu(int buttonId) {
  CMenu loaded;
  if (!loaded.LoadMenu(IDR_MAIN_MENU)) return;
  CMenu* popup = loaded.GetSubMenu(0);
  if (popup == nullptr) return;
  // Removing position 0 moves the rest up, so the loop ends when the popup is empty and DeleteMenu
  // fails.
  while (popup->DeleteMenu(0, MF_BYPOSITION)) {
  }
  CMenuManager* menus = CMenuManager::GetInstance();
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  switch (buttonId) {
    case IDC_MENU_SYSTEM:
      menus->BuildSystemMenu(popup);
      ShowMenuPopup(popup, m_btnMenuSystem, MENU_SYSTEM);
      break;
    case IDC_MENU_VIEW:
      menus->BuildViewMenu(popup, layout->GetLayout(), layout->GetLayoutSub());
      ShowMenuPopup(popup, m_btnMenuView, MENU_VIEW);
      break;
    case IDC_MENU_SETTINGS:
      menus->BuildSettingsMenu(popup);
      ShowMenuPopup(popup, m_btnMenuSettings, MENU_SETTINGS);
      break;
    case IDC_MENU_HELP:
      popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_APP_ABOUT, LangText(33020));
      ShowMenuPopup(popup, m_btnMenuHelp, MENU_HELP);
      break;
    case IDC_MENU_PLATFORM:
      // Each at the top: they read status, log out, log in.
      popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_PLATFORM_LOGIN, LangText(32500));
      popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_PLATFORM_LOGOUT, LangText(32501));
      popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_PLATFORM_STATE, LangText(32502));
      ShowMenuPopup(popup, m_btnMenuPlatform, MENU_PLATFORM);
      break;
    default:
      break;
  }
  // The popup belongs to the loaded menu and is destroyed with it, so this must follow the
  // tracking. The chosen command arrives later as a posted WM_COMMAND and needs only its id.
  loaded.DestroyMenu();
}

// Blocks in TrackPopupMenu until the menu closes. The open index, the bar pointer and the hook
// must be set before that call, since CheckMenuHover uses them during it, and are cleared after
// it.
void CDlgTopTag::ShowMenuPopup(CMenu* menu, CCxMenuButton& button, int index) {
  m_nMenuOpen = index;
  // Drops the previous menu's rectangle; an empty one contains no point, so until OnEnterIdle
  // fills it only the button keeps the menu open.
  m_rcMenu.SetRectEmpty();
  g_pMenuBar = this;
  // Limited to this thread, so no module handle is needed. If installing fails the menu still
  // opens, but leaving it with the mouse no longer closes it.
  g_hMenuHook = SetWindowsHookExW(WH_MSGFILTER, MenuFilterHook, nullptr, GetCurrentThreadId());
  CRect rect;
  button.GetWindowRect(&rect);
  menu->TrackPopupMenu(TPM_LEFTBUTTON, rect.left, rect.bottom, this);
  button.Invalidate();
  m_nMenuOpen = MENU_NONE;
  if (g_hMenuHook != nullptr) UnhookWindowsHookEx(g_hMenuHook);
  g_hMenuHook = nullptr;
  g_pMenuBar = nullptr;
}

// The menu window is created inside TrackPopupMenu, so its place is learned here, when the menu
// loop goes idle and names its window.
void CDlgTopTag::OnEnterIdle(UINT nWhy, CWnd* pWho) {
  if (nWhy == MSGF_MENU && pWho != nullptr) pWho->GetWindowRect(&m_rcMenu);
}

CCxMenuButton* CDlgTopTag::MenuButtonOf(int index) {
  switch (index) {
    case MENU_SYSTEM: return &m_btnMenuSystem;
    case MENU_VIEW: return &m_btnMenuView;
    case MENU_SETTINGS: return &m_btnMenuSettings;
    case MENU_PLATFORM: return &m_btnMenuPlatform;
    case MENU_HELP: return &m_btnMenuHelp;
    default: return nullptr;
  }
}

void CDlgTopTag::CheckMenuHover(POINT screenPoint) {
  CCxMenuButton* button = MenuButtonOf(m_nMenuOpen);
  // MENU_NONE has no button, so a late call with no menu open does nothing.
  if (button == nullptr) return;
  CRect buttonRect;
  button->GetWindowRect(&buttonRect);
  // PtInRect leaves out the right and bottom edges: with a button bottom of 30, y = 29 is on the
  // button and y = 30 is on a menu opening below it. The cancel is posted, so the hook returns
  // before the menu loop ends.
  if (!buttonRect.PtInRect(screenPoint) && !m_rcMenu.PtInRect(screenPoint)) PostMessage(WM_CANCELMODE);
}

// ---- System menu ---------------------------------------------------------------------------------

void CDlgTopTag::OnChangePassword() {
  CDlgModifyUsrPsw dialog(this);
  if (dialog.DoModal() != IDOK) return;
  // The restart flag is set before the close is requested. Posting WM_CLOSE lets this handler
  // finish and its dialog object go before the main window acts on it.
  CVekClientApp::GetInstance()->SetRestart(1);
  GetParent()->PostMessage(WM_CLOSE);
}

LRESULT CDlgTopTag::OnChangePasswordMsg(WPARAM, LPARAM) {
  OnChangePassword();
  return 0;
}

// ---- View menu -----------------------------------------------------------------------------------

void CDlgTopTag::SwitchFromMenu(int tab, int sub) {
  SwitchMainTabIfChanged(tab, sub);
  Invalidate();
}

void CDlgTopTag::OnViewMap() { SwitchFromMenu(1, 0); }

void CDlgTopTag::OnViewVideo() { SwitchFromMenu(0, 0); }

void CDlgTopTag::OnViewMapVideo() {
  SwitchFromMenu(3, 0);
  // The two combined views also store their layout number in the configuration; the single views
  // only switch the tab.
  CConfigSelvoINI::GetInstance()->SetLayout(3);
}

void CDlgTopTag::OnViewVideoMap() {
  SwitchFromMenu(2, 0);
  CConfigSelvoINI::GetInstance()->SetLayout(2);
}

void CDlgTopTag::OnViewTrack() { SwitchFromMenu(4, 0); }

void CDlgTopTag::OnViewRecord() { SwitchFromMenu(5, 0); }

void CDlgTopTag::OnViewPluginFirstPage() { OnViewPlugin(ID_VIEW_PLUGIN_BASE); }

// Only plug-ins with a page of their own can be shown.
void CDlgTopTag::OnViewPlugin(UINT nID) {
  const int index = static_cast<int>(nID - ID_VIEW_PLUGIN_BASE);
  // With two plug-in buttons, indexes 0 and 1 pass and 2 is ignored; with none, even the first
  // page does nothing.
  if (index < GetPluginButtonCount()) SwitchFromMenu(7, index);
}

void CDlgTopTag::OnViewFullScreen() {
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ToggleMaximize();
}

// The real-time status strip belongs to the main window, as its bottom bar's
// button does.
void CDlgTopTag::OnViewRealStatus() {
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->SendMessage(WM_COMMAND, WM_TOGGLE_EVENT_PANE_CMD);
}

void CDlgTopTag::OnViewVehicleAlarm() {
  CDlgPaneVehicleAlarm* pane = CDlgPaneVehicleAlarm::GetInstance();
  if (pane != nullptr && pane->GetSafeHwnd()) pane->ShowWindow(SW_SHOW);
}

// ---- Settings menu -------------------------------------------------------------------------------

void CDlgTopTag::OnSystemSettings() {
  if (RefuseWhileBusy()) return;
  // Set while no settings window runs.
  static BOOL s_bSettingsIdle = TRUE;
  // DoModal keeps dispatching messages, so this command can arrive again while the window is open;
  // the repeat is dropped.
  if (!s_bSettingsIdle) return;
  s_bSettingsIdle = FALSE;
  CDlgSystemSet dialog(this);
  dialog.DoModal();
  s_bSettingsIdle = TRUE;
}

void CDlgTopTag::OnRecordSettings() {
  if (RefuseWhileBusy()) return;
  int reserved = 0;
  TAPELI_ManageRec(GetParent()->GetSafeHwnd(), &reserved);
}

void CDlgTopTag::OnDevFence() {
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ShowDevFenceDlg();
}

void CDlgTopTag::OnHotkeySettings() {
  CDlgHotkeySet dialog(this);
  dialog.DoModal();
}

void CDlgTopTag::OnFuelSensor() {
  CDlgDevConfig dialog(this);
  dialog.DoModal();
}

LRESULT CDlgTopTag::OnFuelSensorMsg(WPARAM, LPARAM) {
  OnFuelSensor();
  return 0;
}

void CDlgTopTag::OnLogoSettings() {
  CDlgLogoSetup dialog(this);
  dialog.SetNotifyWnd(m_hWnd);
  dialog.DoModal();
}

void CDlgTopTag::OnAlarmSettings() {
  if (RefuseWhileBusy()) return;
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->RunAlarmSetup(this);
}

void CDlgTopTag::OnAlarmShieldSettings() {
  CDlgAlarmShiledSet::RegisterContainerContent();
  CDlgPopupContain dialog(this);
  // The kind must be chosen before DoModal, which returns only after the window has closed.
  dialog.SetContentKind(CDlgPopupContain::CONTENT_ALARM_SHIELD);
  dialog.DoModal();
}

// ---- Help menu -----------------------------------------------------------------------------------

void CDlgTopTag::OnAbout() {
  CAboutDlg dialog(this);
  dialog.DoModal();
}

LRESULT CDlgTopTag::OnAboutMsg(WPARAM, LPARAM) {
  OnAbout();
  return 0;
}

// ---- Supervision platform ------------------------------------------------------------------------

void CDlgTopTag::OnPlatformRequest(UINT nID) {
  if (!m_pJT809) return;
  static constexpr int kKinds[] = {CJT809Request::KIND_LOGIN, CJT809Request::KIND_LOGOUT,
                                   CJT809Request::KIND_LINK_STATE};
  m_pJT809->SetNotify(GetSafeHwnd());
  // The id is used directly as an index, so the three command ids must be consecutive in the order
  // of kKinds: ID_PLATFORM_LOGIN + 1 gives KIND_LOGOUT.
  m_pJT809->SendKind(kKinds[nID - ID_PLATFORM_LOGIN]);
}

// The reply's message is released in every case, a null one included.
LRESULT CDlgTopTag::OnJT809Reply(WPARAM wParam, LPARAM lParam) {
  const int result = CJT809Request::TakeReply(lParam);
  // The request is ended before the null check, so an empty reply finishes it too, only without a
  // tip.
  if (m_pJT809) m_pJT809->EndRequest(wParam);
  if (lParam == 0) return 0;
  ShowMsgTip(result == 0 ? LangText(82509) : GetErrorMessage(result), CString(), 0);
  return 0;
}

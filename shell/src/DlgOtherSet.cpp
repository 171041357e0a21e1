/*
 * Runs a popup of six picture buttons, each of which leads to another settings window, dialog or
 * web page. One table gives every button its control id, pictures, caption, tip and required
 * right, and the loops that bind, paint, label and enable the buttons read it. OnInitDialog needs
 * the controls bound by DoDataExchange before it sets pictures and texts. ApplyPrivileges is
 * separate from that setup and needs the window to exist, since it looks the buttons up by id.
 */
#include "DlgOtherSet.h"

#include "ConfigSelvoINI.h"
#include "DialogUtils.h"
#include "DlgAlarmShiledSet.h"
#include "DlgPaneEvent.h"
#include "DlgPopupContain.h"
#include "DlgSystemSet.h"
#include "Language.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "ShellOpen.h"
#include "TrakonDlg.h"
#include "UserPrivilegeManger.h"
#include "WebUrlSession.h"
#include "tapeli.h"

namespace {

struct OtherButton {
  int id;
  const wchar_t* picture;  // "<picture>.jpg" and "<picture>_over.jpg"
  int captionId;           // the label below, 0 for none
  int textId;              // caption and tip
  int right;               // 0: always enabled
};
// Row i belongs to m_buttons[i], and the loops in DoDataExchange and SetPictures index both with
// kButtonCount, so the row order, this size and that constant have to change together.
constexpr OtherButton kOtherButtons[6] = {
    {CDlgOtherSet::IDC_ALARM_LINKAGE, L"dlg_other_btn_alarm", 1608, 30001, PRIV_ALARM_CONFIG},
    {CDlgOtherSet::IDC_ALARM_SHIELD, L"dlg_other_btn_dis_alarm", 1609, 69000, PRIV_ALARM_SHIELD},
    {CDlgOtherSet::IDC_SYSTEM, L"dlg_other_btn_sys", 1610, 39001, PRIV_SYSTEM_SETTINGS},
    {CDlgOtherSet::IDC_RECORD, L"dlg_other_btn_record", 1611, 33035, PRIV_RECORD_SETTINGS},
    {CDlgOtherSet::IDC_WEB_CLIENT, L"dlg_other_btn_web_client", 1612, 69317, 0},
    {CDlgOtherSet::IDC_FENCE, L"dlg_other_btn_record", 0, 70215, 0},
};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgOtherSet, CDlgPopupText)
ON_BN_CLICKED(CDlgOtherSet::IDC_ALARM_LINKAGE, OnAlarmLinkage)
ON_BN_CLICKED(CDlgOtherSet::IDC_ALARM_SHIELD, OnAlarmShield)
ON_BN_CLICKED(CDlgOtherSet::IDC_SYSTEM, OnSystem)
ON_BN_CLICKED(CDlgOtherSet::IDC_RECORD, OnRecord)
ON_BN_CLICKED(CDlgOtherSet::IDC_WEB_CLIENT, OnWebClient)
ON_BN_CLICKED(CDlgOtherSet::IDC_FENCE, OnFence)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CDlgOtherSet::CDlgOtherSet(CWnd* pParent) : CDlgPopupText(IDD, pParent) {}

void CDlgOtherSet::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupText::DoDataExchange(pDX);
  for (int i = 0; i < kButtonCount; ++i) DDX_Control(pDX, kOtherButtons[i].id, m_buttons[i]);
}

BOOL CDlgOtherSet::OnInitDialog() {
  CDlgPopupText::OnInitDialog();
  // The tip must be attached before SetTexts hands it the text of each button.
  m_tip.AttachToDialog(this);
  SetWindowText(LangText(69313));
  SetDlgItemText(1370, LangText(19993));
  SetDlgItemText(1371, LangText(33001));
  SetDlgItemText(1372, L"Web");
  SetPictures();
  // The alarm linkage button is the first of the table.
  m_buttons[0].SetLatched(FALSE);
  m_buttons[0].Invalidate();
  SetTexts();
  return TRUE;
}

// Asks for the theme folder on each call, so calling it again loads the pictures of the theme
// current by then. For dlg_other_btn_sys it loads dlg_other_btn_sys.jpg and
// dlg_other_btn_sys_over.jpg.
void CDlgOtherSet::SetPictures() {
  const CString theme = GetCurThemeFolder();
  for (int i = 0; i < kButtonCount; ++i) {
    const CString normal = theme + kOtherButtons[i].picture + L".jpg";
    const CString over = theme + kOtherButtons[i].picture + L"_over.jpg";
    m_buttons[i].SetImages(normal, over, over);
  }
}

void CDlgOtherSet::SetTexts() {
  for (const OtherButton& button : kOtherButtons) {
    // A row with caption id 0, such as the fence, has no label to fill and gets its text as a tip
    // only.
    if (button.captionId != 0) SetDlgItemText(button.captionId, LangText(button.textId));
    m_tip.UpdateTipText(LangText(button.textId), GetDlgItem(button.id));
  }
}

// Buttons whose row has right 0, the web client and the fence, are skipped and keep the state they
// have.
void CDlgOtherSet::ApplyPrivileges() {
  CUserPrivilegeManger* rights = CUserPrivilegeManger::GetInstance();
  for (const OtherButton& button : kOtherButtons) {
    if (button.right != 0) GetDlgItem(button.id)->EnableWindow(rights->HasPrivilege(button.right) ? TRUE : FALSE);
  }
}

BOOL CDlgOtherSet::PreTranslateMessage(MSG* pMsg) {
  // The tip sees the message first, because the base class may consume it and end its processing.
  m_tip.RelayEvent(pMsg);
  return CDlgPopupText::PreTranslateMessage(pMsg);
}

void CDlgOtherSet::OnSizeClient(UINT, int, int) { CenterWindow(); }

void CDlgOtherSet::OnAlarmLinkage() {
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  // The alarm setup is refused while the monitor list is busy. With no event pane there is no list
  // to wait for, so the setup goes ahead.
  if (events != nullptr && events->IsMonitorListBusy()) {
    ShowMessageBoxAsync(L"Vehicle information is updating, please try again later.");
    return;
  }
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->RunAlarmSetup(this);
}

void CDlgOtherSet::OnAlarmShield() {
  // The content is registered before the container is told to show it by its kind.
  CDlgAlarmShiledSet::RegisterContainerContent();
  CDlgPopupContain shield(this);
  shield.SetContentKind(CDlgPopupContain::CONTENT_ALARM_SHIELD);
  shield.DoModal();
}

void CDlgOtherSet::OnSystem() {
  CDlgSystemSet settings(this);
  settings.DoModal();
}

void CDlgOtherSet::OnRecord() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  int reserved = 0;
  // Without a main window the call gets a null window handle instead of being skipped.
  TAPELI_ManageRec(main != nullptr ? main->GetSafeHwnd() : nullptr, &reserved);
}

void CDlgOtherSet::OnWebClient() {
  CString url;
  GetWebUrlSession(url, FALSE);
  ShellOpenOrTell(nullptr, nullptr, url, nullptr, SW_SHOWNORMAL);
}

void CDlgOtherSet::OnFence() {
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ShowDevFenceDlg();
  // The popup is only hidden, not destroyed, so its buttons and tips stay set up. This happens
  // even if there is no main window to show the fence dialog.
  ShowWindow(SW_HIDE);
}

void CDlgOtherSet::OnClose() {
  // The settings are flushed before the base class handles the close.
  CConfigSelvoINI::GetInstance()->Flush();
  CDlgPopupText::OnClose();
}

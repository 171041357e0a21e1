/*
 * Edits the general client settings, such as language, skin, logout time, picture folder and GPS
 * interval. OnInitDialog copies the configuration into the controls and the bound strings, hides
 * what is switched off and closes the gap that leaves. Save first checks the input, then asks
 * about a restart if the language or skin changed, and stores the settings whatever the answer is.
 * Three further buttons pass their command on to the top bar of the main window.
 */
#include "DlgSysParam.h"

#include "ConfigSelvoINI.h"
#include "DlgPaneEvent.h"
#include "DlgTopTag.h"
#include "LangMgr.h"
#include "Language.h"
#include "MsgTip.h"
#include "SvrVersion.h"
#include "TextHelpers.h"
#include "TrakonDlg.h"
#include "UIManager.h"
#include "XTPBrowseDialog.h"

namespace {

constexpr COLORREF kPageWhite = RGB(255, 255, 255);
enum { kRestartBit = 1 };

struct ControlText {
  int id;
  int textId;
};
constexpr ControlText kTexts[] = {
    {1047, 39003}, {1057, 39051},  {1064, 32003}, {1567, 39042}, {CDlgSysParam::IDC_BROWSE, 39010},
    {1056, 39009}, {1063, 39057},  {1476, 39058}, {CDlgSysParam::IDC_AUTO_LOGIN, 39052},
    {CDlgSysParam::IDC_ALL_ONLINE, 39069},        {CDlgSysParam::IDC_IO_ENABLE, 39072},
    {CDlgSysParam::IDC_IO_LABEL, 39071},          {1066, 84401}, {1477, 84400},
    {CDlgSysParam::IDC_SHOW_CITY, 10040},         {CDlgSysParam::IDC_MULTI_SCREEN, 39100},
    {CDlgSysParam::IDC_MULTI_HINT, 39101},        {CDlgSysParam::IDC_EVENT_MENU, 10042},
    {CDlgSysParam::IDC_EXPAND_NODE, 84605},       {CDlgSysParam::IDC_PASSWORD, 33042},
    {CDlgSysParam::IDC_FUEL, 27086},
};

// The rows below the I/O name, moved up when it is not shown.
constexpr int kRowsBelowIoName[] = {CDlgSysParam::IDC_ALL_ONLINE, CDlgSysParam::IDC_MULTI_SCREEN,
                                    CDlgSysParam::IDC_MULTI_HINT, CDlgSysParam::IDC_SHOW_CITY,
                                    CDlgSysParam::IDC_EVENT_MENU};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSysParam, CDialog)
ON_BN_CLICKED(CDlgSysParam::IDC_SAVE, Save)
ON_BN_CLICKED(CDlgSysParam::IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(CDlgSysParam::IDC_IO_ENABLE, OnIoEnable)
ON_BN_CLICKED(CDlgSysParam::IDC_PASSWORD, OnPassword)
ON_BN_CLICKED(CDlgSysParam::IDC_FUEL, OnFuel)
ON_BN_CLICKED(CDlgSysParam::IDC_ABOUT, OnAbout)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDlgSysParam::CDlgSysParam(CWnd* pParent) : CDialog(IDD, pParent) { m_brWhite.CreateSolidBrush(kPageWhite); }

void CDlgSysParam::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LANGUAGE, m_cmbLanguage);
  DDX_Control(pDX, IDC_SKIN, m_cmbSkin);
  DDX_Control(pDX, IDC_LOGOUT, m_cmbLogout);
  DDX_Control(pDX, IDC_SAVE, m_btnSave);
  DDX_Control(pDX, IDC_BROWSE, m_btnBrowse);
  DDX_Control(pDX, IDC_PASSWORD, m_btnPassword);
  DDX_Control(pDX, IDC_FUEL, m_btnFuel);
  DDX_Control(pDX, IDC_ABOUT, m_btnAbout);
  DDX_Text(pDX, IDC_PICTURE_FOLDER, m_strPictureFolder);
  DDX_Text(pDX, IDC_LOST_HOURS, m_strLostHours);
  // Loading limits how much can be typed into the edit; on saving, a longer text makes UpdateData
  // fail, and Save then stops.
  DDV_MaxChars(pDX, m_strLostHours, 10);
  DDX_Text(pDX, IDC_IO_NAME, m_strIoName);
  DDV_MaxChars(pDX, m_strIoName, 10);
  DDX_Text(pDX, IDC_GPS_SECONDS, m_strGpsSeconds);
  DDV_MaxChars(pDX, m_strGpsSeconds, 3);
}

BOOL CDlgSysParam::OnInitDialog() {
  CDialog::OnInitDialog();
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  GetDlgItem(IDC_MULTI_HINT)->EnableWindow(FALSE);
  m_btnSave.SetImages(nullptr, nullptr, nullptr, nullptr);
  SetTexts();
  InitChecks();
  GetDlgItem(IDC_EVENT_MENU)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_EVENT_MENU)->EnableWindow(FALSE);
  InitLists();
  // The folder is shown in its display form. SaveSwitches compares against the same form to tell
  // whether the user changed it.
  m_strPictureFolder = DisplayPath(config->GetImgPath());
  m_btnBrowse.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_strLostHours.Format(L"%d", config->GetDevLostTime());
  CheckDlgButton(IDC_ALL_ONLINE, config->GetAllOnline() ? BST_CHECKED : BST_UNCHECKED);
  for (CCxButton* hidden : {&m_btnPassword, &m_btnFuel, &m_btnAbout}) {
    hidden->SetImages(nullptr, nullptr, nullptr, nullptr);
    hidden->ShowWindow(SW_HIDE);
  }
  InitIoName();
  // The configuration holds milliseconds and the page whole seconds, so 15000 is shown as 15; Save
  // multiplies by 1000 again.
  m_strGpsSeconds.Format(L"%d", config->GetGpsUpdateTime() / 1000);
  CompactRows();
  // The strings set above reach their edit controls only with this call, so it has to come after
  // them.
  UpdateData(FALSE);
  return TRUE;
}

void CDlgSysParam::SetTexts() {
  for (const ControlText& text : kTexts) SetDlgItemText(text.id, LangText(text.textId));
  m_btnSave.SetText(LangText(39011));
  m_btnBrowse.SetText(LangText(39010));
}

void CDlgSysParam::InitChecks() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  CheckDlgButton(IDC_EXPAND_NODE, config->GetExpandNode() ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_MULTI_SCREEN, config->GetMultiScreen() ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_AUTO_LOGIN, config->GetAutoLogin() ? BST_CHECKED : BST_UNCHECKED);
  if (config->GetShowCityWnd()) {
    CheckDlgButton(IDC_SHOW_CITY, config->GetShowCity() ? BST_CHECKED : BST_UNCHECKED);
  } else {
    GetDlgItem(IDC_SHOW_CITY)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_SHOW_CITY)->EnableWindow(FALSE);
    // Where the city option is not offered, it is also switched off in the configuration as soon
    // as the page opens.
    config->SetShowCity(0);
  }
}

void CDlgSysParam::InitLists() {
  CLangMgr::GetInstance()->FillLangCombo(m_cmbLanguage);
  // Save compares the selection with this one to decide whether the language calls for a restart.
  m_nLangAtInit = m_cmbLanguage.GetCurSel();
  CUIManager::Instance().FillStyleCombo(&m_cmbSkin);
  // Stored skin numbers start at 1 and list rows at 0, so skin 2 is row 1. Save adds the 1 back.
  m_cmbSkin.SetCurSel(CConfigSelvoINI::GetInstance()->GetUITemplet() - 1);
  const int current = CConfigSelvoINI::GetInstance()->GetTimeLogout();
  for (int seconds : kLogoutSeconds) {
    CString text = LangText(39040);
    // Zero keeps the fixed text from the line above; other times are shown in minutes, so 600
    // seconds would read as 10.
    if (seconds != 0) text.Format(LangText(39039), seconds / 60);
    const int item = m_cmbLogout.AddString(text);
    m_cmbLogout.SetItemData(item, static_cast<DWORD_PTR>(seconds));
    // A stored time that is not among the offered ones leaves the list without a selection.
    if (seconds == current) m_cmbLogout.SetCurSel(item);
  }
}

void CDlgSysParam::InitIoName() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  if (config->GetIoNameShow()) {
    m_strIoName = config->GetIoNameText();
    const BOOL enabled = config->GetIoNameEnable() != 0;
    CheckDlgButton(IDC_IO_ENABLE, enabled ? BST_CHECKED : BST_UNCHECKED);
    EnableIoName(enabled);
    return;
  }
  // When the name is not offered, its three controls disappear and the option is switched off in
  // the configuration right away, not on Save.
  for (int id : {IDC_IO_LABEL, IDC_IO_NAME, IDC_IO_ENABLE}) GetDlgItem(id)->ShowWindow(SW_HIDE);
  config->SetIoNameEnable(0);
  CheckDlgButton(IDC_IO_ENABLE, BST_UNCHECKED);
}

void CDlgSysParam::CompactRows() {
  if (CConfigSelvoINI::GetInstance()->GetIoNameShow()) return;
  CRect ioRow;
  GetDlgItem(IDC_IO_NAME)->GetWindowRect(&ioRow);
  // GetWindowRect gives screen coordinates, while MoveWindow on a child expects those of the
  // parent's client area.
  ScreenToClient(&ioRow);
  CWnd* expand = GetDlgItem(IDC_EXPAND_NODE);
  CRect expandRect;
  expand->GetWindowRect(&expandRect);
  ScreenToClient(&expandRect);
  // The height of the gap. With the I/O row at 200 and the expand box at 230 it is 30: the box
  // moves to 200, and a row at 260 moves to 230. Left edges and sizes stay as they are.
  const int distance = expandRect.top - ioRow.top;
  expand->MoveWindow(expandRect.left, ioRow.top, expandRect.Width(), expandRect.Height());
  for (int id : kRowsBelowIoName) {
    CWnd* control = GetDlgItem(id);
    CRect rect;
    control->GetWindowRect(&rect);
    ScreenToClient(&rect);
    control->MoveWindow(rect.left, rect.top - distance, rect.Width(), rect.Height());
  }
}

// The check box itself is left enabled, since it is the way to turn the name on again.
void CDlgSysParam::EnableIoName(BOOL enable) {
  GetDlgItem(IDC_IO_NAME)->EnableWindow(enable);
  GetDlgItem(IDC_IO_LABEL)->EnableWindow(enable);
}

void CDlgSysParam::OnIoEnable() { EnableIoName(IsChecked(IDC_IO_ENABLE)); }

// Gives exactly TRUE or FALSE, so the result can be compared directly with conditions such as
// "setting != 0", as Save and SaveIoName do.
BOOL CDlgSysParam::IsChecked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED ? TRUE : FALSE; }

void CDlgSysParam::OnBrowse() {
  CXTPBrowseDialog browse(this);
  browse.SetTitle(LangText(10013));
  browse.SetSelPath(m_strPictureFolder);
  if (browse.DoModal() != IDOK) return;
  CString folder = browse.GetSelPath();
  // The stored folder ends in a backslash: "D:\Pictures" gets one added, while a drive root such
  // as "D:\" already has it.
  if (folder.Right(1) != L"\\") folder += L"\\";
  m_strPictureFolder = folder;
  // Updates the page only; the configuration changes on Save.
  SetDlgItemText(IDC_PICTURE_FOLDER, folder);
}

void CDlgSysParam::Save() {
  // Brings the edits into the bound strings. If a length check fails, nothing is saved.
  if (!UpdateData(TRUE)) return;
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const int gpsSeconds = _wtoi(m_strGpsSeconds);
  // Tested before the first setter runs, so a refused interval leaves the whole configuration
  // untouched. Text that is not a number arrives here as 0.
  if (gpsSeconds < kMinGpsSeconds || gpsSeconds > kMaxGpsSeconds) {
    ShowMsgTip(LangText(84402), L"", 0);
    GetDlgItem(IDC_GPS_SECONDS)->SetFocus();
    return;
  }
  // An empty list (no "Lang.ini" or "UIStyle.ini" entries) chooses nothing and changes nothing.
  const int language = m_cmbLanguage.GetCurSel();
  const int skin = m_cmbSkin.GetCurSel();
  // Has to be worked out before SetUITemplet below, or the skin would always compare as unchanged.
  // With skin 2 stored, row 1 gives 1 + 1 = 2 and needs no restart.
  const bool restartNeeded =
      (language >= 0 && language != m_nLangAtInit) || (skin >= 0 && skin + 1 != config->GetUITemplet());
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  // With no main window the question is skipped and the page just saves.
  const int answer = main != nullptr ? main->AskRestart(restartNeeded ? 1 : 0, kRestartBit) : IDNO;
  if (CSvrVersion::IsVersion2() && IsChecked(IDC_EVENT_MENU) != (config->GetEventMenu() != 0)) {
    config->SetEventMenu(IsChecked(IDC_EVENT_MENU));
    if (main != nullptr && main->GetTopTag() != nullptr) main->GetTopTag()->ShowPlatformButton();
  }
  SaveIoName();
  config->SetAllOnline(IsChecked(IDC_ALL_ONLINE));
  if (language >= 0) CLangMgr::GetInstance()->SetCurLang(language);
  if (skin >= 0) config->SetUITemplet(skin + 1);
  config->SetDevLostTime(_wtoi(m_strLostHours));
  if (main != nullptr) {
    main->ResetAllCellsPlayMode();
    main->ResetAllCellsDisplayRatio();
    main->ResetAllCellsDelay();
  }
  SaveSwitches();
  if (gpsSeconds * 1000 != config->GetGpsUpdateTime()) config->SetGpsUpdateTime(gpsSeconds * 1000);
  if (answer == IDOK) {
    // Posting lets Save finish before the parent closes and takes this page down.
    GetParent()->PostMessage(WM_CLOSE);
    return;
  }
  ShowMsgTip(LangText(10010), L"", 0);
}

void CDlgSysParam::SaveIoName() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const BOOL enabled = IsChecked(IDC_IO_ENABLE);
  // Nothing changed, so neither the configuration is written nor the event pane repainted.
  if (enabled == (config->GetIoNameEnable() != 0) && m_strIoName == config->GetIoNameText()) return;
  config->SetIoNameEnable(enabled);
  config->SetIoNameText(m_strIoName);
  // The event pane may not exist; if it does, it is redrawn with the new setting.
  if (CDlgPaneEvent* events = CDlgPaneEvent::GetInstance()) events->Invalidate();
}

void CDlgSysParam::SaveSwitches() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  config->SetAutoLogin(IsChecked(IDC_AUTO_LOGIN));
  // The folder is shown as this computer names it; unchanged, it keeps the form it is stored in.
  const CString stored = config->GetImgPath();
  config->SetImgPath(m_strPictureFolder == DisplayPath(stored) ? stored : m_strPictureFolder);
  const int logout = m_cmbLogout.GetCurSel();
  // The row's item data is the time in seconds. With no row selected, the -1 from GetCurSel is
  // stored instead.
  config->SetTimeLogout(logout >= 0 ? static_cast<int>(m_cmbLogout.GetItemData(logout)) : logout);
  config->SetShowCity(IsChecked(IDC_SHOW_CITY));
  config->SetMultiScreen(IsChecked(IDC_MULTI_SCREEN));
  config->SetExpandNode(IsChecked(IDC_EXPAND_NODE));
}

// Waits until the top bar has handled the message, and does nothing if the main window or its top
// bar is absent.
void CDlgSysParam::SendToTopBar(UINT message) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main != nullptr && main->GetTopTag() != nullptr) main->GetTopTag()->SendMessage(message, 0, 0);
}

void CDlgSysParam::OnPassword() { SendToTopBar(WM_TOPTAG_CHANGE_PASSWORD); }

void CDlgSysParam::OnFuel() { SendToTopBar(WM_TOPTAG_FUEL_SENSOR); }

void CDlgSysParam::OnAbout() { SendToTopBar(WM_TOPTAG_ABOUT); }

// Paints the page itself and returns TRUE, so Windows does no erasing of its own.
BOOL CDlgSysParam::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, kPageWhite);
  return TRUE;
}

HBRUSH CDlgSysParam::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // Labels and check boxes ask for their colours this way, as do disabled edits. Transparent text
  // on the white brush makes them blend into the page.
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    // The control uses the brush after this call returns, so it has to be a member and not a local
    // object.
    return m_brWhite;
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

/*
 * Runs the login form: it loads the lists of servers, users and remembered logins, hands the input
 * to m_sequence and shows how far the login has come. m_sequence holds the login's state, so the
 * message handlers pass each message to it first and then display the step that results. Choosing
 * a user looks up the remembered record to fill in password and server, and deleting a user drops
 * that record as well. The form's members and its controls are matched through UpdateData, whose
 * direction and timing matter throughout.
 */
#include "DlgLogin.h"

#include <cstring>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgLoginSet.h"
#include "DrawHelpers.h"
#include "GlobalFont.h"
#include "ImgBase.h"
#include "Language.h"
#include "LoginRecord.h"
#include "MemDCEx.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "RestartResume.h"
#include "TextHelpers.h"
#include "UIManager.h"
#include "VMgrVehicle.h"
#include "WipeText.h"

namespace {

constexpr int IDC_USER = 1384;
constexpr int IDC_PASSWORD = 1013;
constexpr int IDC_SERVER = 1096;
constexpr int IDC_REMEMBERED = 1440;
constexpr int IDC_LABEL_USER = 1018;
constexpr int IDC_LABEL_PASSWORD = 1019;
constexpr int IDC_LABEL_SERVER = 1020;
constexpr int IDC_REMEMBER_PASSWORD = 1410;
constexpr int IDC_AUTO_LOGIN = 1411;
constexpr int IDC_EXIT = 1003;
constexpr int IDC_SETTINGS = 1005;
constexpr int IDC_MINIMIZE = 1092;
constexpr int IDC_CLOSE = 1004;
constexpr int IDC_PORT = 1014;
constexpr int IDC_LABEL_PORT = 1220;
constexpr int kUserMaxChars = 32;
constexpr int kPasswordMaxChars = 128;
constexpr UINT kProgressElapseMs = 500;

// Language texts of the progress line, by step.
constexpr int kProgressTexts[CDlgLogin::kProgressSteps + 1] = {0,     16001, 10150, 10151, 10152,
                                                               10153, 10154, 10155, 10156};

bool IsLabel(int id) { return id == 1002 || id == IDC_LABEL_USER || id == IDC_LABEL_PASSWORD || id == IDC_LABEL_SERVER || id == IDC_LABEL_PORT; }

}  // namespace

IMPLEMENT_DYNAMIC(CDlgLogin, CSkinPngDlg)

BEGIN_MESSAGE_MAP(CDlgLogin, CSkinPngDlg)
ON_BN_CLICKED(IDOK, OnBnClickedLogin)
ON_BN_CLICKED(IDC_EXIT, OnBnClickedClose)
ON_BN_CLICKED(IDC_CLOSE, OnBnClickedClose)
ON_BN_CLICKED(IDC_MINIMIZE, OnBnClickedMinimize)
ON_BN_CLICKED(IDC_SETTINGS, OnBnClickedSettings)
ON_BN_CLICKED(IDC_AUTO_LOGIN, OnBnClickedAutoLogin)
ON_CBN_SELCHANGE(IDC_USER, OnSelchangeUser)
ON_MESSAGE(WM_LIST_DELETE_ITEM, OnDeleteUser)
ON_MESSAGE(WM_LOGIN_MSG, OnLoginMsg)
ON_MESSAGE(WM_MSG_LOAD, OnLoadStage)
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_NCHITTEST()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgLogin::CDlgLogin(CWnd* pParent) : CSkinPngDlg(IDD) { m_pParentWnd = pParent; }

CDlgLogin::~CDlgLogin() {
  WipeText(m_strPassword);
  if (m_pBkImg) ReleaseImage(m_pBkImg);
}

CString CDlgLogin::Text(int id) {
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}

// UpdateData(TRUE) copies the controls into the members and UpdateData(FALSE) does the reverse. A
// member changed in code is therefore lost at the next UpdateData(TRUE) unless it was written to
// its control first. The length checks apply only when reading, and a failed one makes UpdateData
// return FALSE.
void CDlgLogin::DoDataExchange(CDataExchange* pDX) {
  CSkinPngDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_REMEMBER_PASSWORD, m_chkRememberPassword);
  DDX_Control(pDX, IDC_AUTO_LOGIN, m_chkAutoLogin);
  DDX_Control(pDX, IDOK, m_btnLogin);
  DDX_Control(pDX, IDC_EXIT, m_btnExit);
  DDX_Control(pDX, IDC_SETTINGS, m_btnSettings);
  DDX_Control(pDX, IDC_MINIMIZE, m_btnMinimize);
  DDX_Control(pDX, IDC_CLOSE, m_btnClose);
  DDX_Control(pDX, IDC_USER, m_comboUser);
  DDX_Control(pDX, IDC_SERVER, m_comboServer);
  DDX_Control(pDX, IDC_REMEMBERED, m_comboRemembered);
  DDX_CBString(pDX, IDC_SERVER, m_strServer);
  DDX_CBString(pDX, IDC_USER, m_strUser);
  DDV_MaxChars(pDX, m_strUser, kUserMaxChars);
  DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
  DDV_MaxChars(pDX, m_strPassword, kPasswordMaxChars);
  DDX_Text(pDX, IDC_PORT, m_strPort);
}

BOOL CDlgLogin::OnInitDialog() {
  CSkinPngDlg::OnInitDialog();
  // The window may be made again from the same object (a restart's login).
  if (m_pBkImg) ReleaseImage(m_pBkImg);
  m_pBkImg = CreateImage(IMAGE_KIND_GDIPLUS);
  if (m_pBkImg) m_pBkImg->LoadFromFile(GetCurThemeFolder() + L"login_bg.png");
  SetBkImage(m_pBkImg);
  // The shadow is a style of the window class, so it is added to the bits already there instead of
  // replacing them.
  SetClassLongPtrW(m_hWnd, GCL_STYLE, GetClassLongPtrW(m_hWnd, GCL_STYLE) | CS_DROPSHADOW);
  m_hNullBrush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));

  if (CConfigSelvoINI::GetInstance()->IsShowLoginStaticBold() != 0) {
    m_fontBold.CreateFont(14, 0, 0, 0, FW_BOLD, FALSE, FALSE, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, FF_SWISS, L"Tahoma");
    for (int id : {IDC_LABEL_USER, IDC_LABEL_PASSWORD, IDC_LABEL_SERVER}) GetDlgItem(id)->SetFont(&m_fontBold);
  }

  m_usPort = static_cast<uint16_t>(CConfigSelvoINI::GetInstance()->GetDirPort());
  m_strPort.Format(L"%u", static_cast<unsigned>(m_usPort));
  // Puts the port into its box before the UpdateData(TRUE) below, which would otherwise read an
  // empty box back into m_strPort.
  UpdateData(FALSE);
  SetForegroundWindow();
  SetWindowTexts();
  SetupButtons();

  SetupLists();
  if (m_comboServer.GetCount() > 0) m_comboServer.SetCurSel(0);
  if (m_comboUser.GetCount() > 0) m_comboUser.SetCurSel(0);
  // Reads the entries just selected into the members, as ChooseFocus decides partly by them.
  UpdateData(TRUE);
  ChooseFocus();

  if (m_comboServer.GetCount() > 0) m_comboServer.SetCurSel(0);
  m_comboServer.EnableWindow(TRUE);
  m_btnSettings.ShowWindow(SW_SHOW);
  TakeOverUserList();
  // The first login attempt waits for a timer message, so it starts from the message loop after
  // this method has returned and not in the middle of the set-up.
  SetTimer(TIMER_AUTO_LOGIN, 0, nullptr);

  // This may move the two text buttons; ShowFullScreen then shifts each control it lists from
  // wherever it finds it, so the new places are carried along.
  ApplySavePasswordOption();
  if (CConfigSelvoINI::GetInstance()->IsShowLoginFullScreen() != 0) ShowFullScreen();
  if (m_hStartEvent) SetEvent(m_hStartEvent);
  ModifyStyle(WS_SYSMENU | WS_MINIMIZEBOX, 0);
  // ChooseFocus has already set the focus, and TRUE would let Windows set it again.
  return FALSE;
}

void CDlgLogin::SetWindowTexts() {
  SetWindowText(Text(10115));
  SetDlgItemText(IDC_LABEL_USER, Text(10101));
  SetDlgItemText(IDC_LABEL_PASSWORD, Text(10102));
  SetDlgItemText(IDC_LABEL_SERVER, Text(10107));
  SetDlgItemText(IDC_LABEL_PORT, Text(61026));
  SetDlgItemText(IDC_REMEMBER_PASSWORD, Text(10139));
  SetDlgItemText(IDC_AUTO_LOGIN, Text(10140));
}

void CDlgLogin::SetupButtons() {
  const CString theme = GetCurThemeFolder();
  m_btnSettings.ShowWindow(SW_HIDE);
  m_btnSettings.SetImages(theme + L"dlg_login_btn_sz.png", theme + L"dlg_login_btn_sz_over.jpg");
  m_btnSettings.SetParentBackground(TRUE);
  m_btnLogin.SetWindowText(Text(10103));
  m_btnExit.SetWindowText(Text(10002));
  m_btnClose.SetImages(theme + L"login_btn_close.png", theme + L"login_btn_close_over.jpg");
  m_btnClose.SetParentBackground(TRUE);
  m_btnMinimize.SetImages(theme + L"login_btn_min.png", theme + L"login_btn_min_over.jpg");
  m_btnMinimize.SetParentBackground(TRUE);
  // The text buttons keep the template's size rather than their picture's.
  for (int id : {IDOK, IDC_EXIT}) {
    CRect rect = id == IDOK ? CRect(126, 156, 176, 170) : CRect(189, 156, 231, 170);
    // The rectangles are in dialog units, so the buttons scale with the dialog's font: the login
    // button is 176 - 126 = 50 units wide whatever that is in pixels.
    MapDialogRect(&rect);
    GetDlgItem(id)->MoveWindow(&rect);
  }
}

void CDlgLogin::SetupList(CMRUComboBox& box, const wchar_t* section) {
  // The section and the entry format tell LoadMRU where to read, so both have to be set before it
  // runs.
  box.SetSection(section);
  box.SetEntryFormat(L"#%d");
  box.SetAutoRefreshAfterAdd(TRUE);
  box.SetAutoSaveAfterAdd(TRUE);
  box.SetMaxEntries(kMaxRemembered);
  box.LoadMRU();
  box.RefreshCtrl();
}

void CDlgLogin::SetupLists() {
  SetupList(m_comboServer, L"ip");
  SetupList(m_comboUser, L"user");
  SetupList(m_comboRemembered, kRememberedLoginSection);
  // Needs the remembered list, which the line above has just loaded.
  SealPlainRecords();
}

// Entries of older builds hold the password in the clear: each is written
// back sealed in its place, or dropped when it cannot be sealed.
void CDlgLogin::SealPlainRecords() {
  bool changed = false;
  for (int i = 0; i < m_comboRemembered.GetMRUCount(); ++i) {
    LoginRecord record;
    if (!ReadRemembered(i, record) || !record.plain) continue;
    // One entry is replaced by taking out the whole list, changing the copy and filling the list
    // again.
    std::vector<CString> entries;
    for (int j = 0; j < m_comboRemembered.GetMRUCount(); ++j) entries.push_back(m_comboRemembered.GetMRUEntry(j));
    CString sealed;
    if (LoginRecordText::Make(record.user, record.password, record.server, sealed)) {
      entries[static_cast<size_t>(i)] = sealed;
    } else {
      entries.erase(entries.begin() + i);
      // Erasing moves the next entry into this place, so the index steps back to look at it too.
      --i;
    }
    WipeText(record.password);
    m_comboRemembered.EmptyMRU();
    // Each added entry goes to the front, so they are added last to first: A, B, C go in as C, B,
    // A and end up in their old order.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) m_comboRemembered.AddToMRU(*it);
    changed = true;
  }
  if (changed) {
    m_comboRemembered.SaveMRU();
    m_comboRemembered.RefreshCtrl();
  }
}

// The focus goes to the first thing still lacking, in the order user, password, server, and to the
// login button when nothing is.
void CDlgLogin::ChooseFocus() {
  if (m_comboUser.GetCurSel() < 0) {
    m_comboUser.SetFocus();
  } else if (m_strPassword.IsEmpty()) {
    GetDlgItem(IDC_PASSWORD)->SetFocus();
  } else if (m_comboServer.GetCurSel() < 0) {
    m_comboServer.SetFocus();
  } else {
    m_btnLogin.SetFocus();
  }
}

void CDlgLogin::TakeOverUserList() {
  COMBOBOXINFO info = {};
  info.cbSize = sizeof(info);
  if (!m_comboUser.GetComboBoxInfo(&info) || info.hwndList == nullptr) return;
  // Index -1 means the selection field, not a list row; both boxes get the same height this way.
  m_comboUser.SetItemHeight(-1, m_comboServer.GetItemHeight(-1));
  // The drop-down list is a window of its own, so it has to be subclassed separately from its
  // combo box. OnDestroy undoes this while the list still exists.
  m_listUser.SubclassWindow(info.hwndList);
  m_listUser.SetFont(m_comboUser.GetFont());
  m_listUser.SetNotify(m_hWnd);
}

// With the option off, passwords are not offered for saving: the password is emptied, both check
// boxes and the server row are hidden, and the login and exit buttons move into the space this
// frees.
void CDlgLogin::ApplySavePasswordOption() {
  if (CConfigSelvoINI::GetInstance()->IsShowSavePasswordLogin() != 0) return;
  SetDlgItemText(IDC_PASSWORD, L"");
  m_strPassword.Empty();
  for (CButton* check : {&m_chkRememberPassword, &m_chkAutoLogin}) {
    check->SetCheck(BST_UNCHECKED);
    check->ShowWindow(SW_HIDE);
  }
  GetDlgItem(IDC_LABEL_SERVER)->ShowWindow(SW_HIDE);
  m_comboServer.ShowWindow(SW_HIDE);
  CRect server, remember, autoLogin, login, exit;
  // A hidden window keeps its rectangle, so these can still be measured and used as places for the
  // buttons.
  m_comboServer.GetWindowRect(&server);
  m_chkRememberPassword.GetWindowRect(&remember);
  m_chkAutoLogin.GetWindowRect(&autoLogin);
  m_btnLogin.GetWindowRect(&login);
  m_btnExit.GetWindowRect(&exit);
  // The two button rectangles are left in screen coordinates because only their width and height
  // are used.
  for (CRect* rect : {&server, &remember, &autoLogin}) ScreenToClient(rect);
  m_btnLogin.MoveWindow(remember.left, server.top, login.Width(), login.Height());
  m_btnExit.MoveWindow(autoLogin.left, server.top, exit.Width(), exit.Height());
}

void CDlgLogin::ShowFullScreen() {
  CRect client;
  // Measured before the window is stretched, since the offsets below need the form's own size.
  GetClientRect(&client);
  CWnd* desktop = GetDesktopWindow();
  CRect screen;
  desktop->GetWindowRect(&screen);
  ::SetParent(m_hWnd, desktop->GetSafeHwnd());
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, screen.left, screen.top, screen.Width(), screen.Height(), SWP_SHOWWINDOW);
  for (CWnd* button : {static_cast<CWnd*>(&m_btnSettings), static_cast<CWnd*>(&m_btnMinimize),
                       static_cast<CWnd*>(&m_btnClose)}) {
    button->ShowWindow(SW_HIDE);
  }
  // The form is centred across and set a little above the middle. On a 1920 by 1080 screen a 400
  // by 300 form gets dx = 960 - 200 = 760 and dy = 540 - 200 = 340, which puts its centre at 490,
  // not 540.
  const int dx = screen.Width() / 2 - client.Width() / 2;
  const int dy = screen.Height() / 2 - 2 * client.Height() / 3;
  // DrawClient moves the progress text by the same offset, so it stays beside the controls.
  m_ptLayoutOffset = CPoint(dx, dy);
  for (int id : {IDC_USER, IDC_SERVER, IDC_PASSWORD, IDC_LABEL_PASSWORD, IDC_LABEL_USER, IDC_LABEL_SERVER,
                 IDC_REMEMBER_PASSWORD, IDC_AUTO_LOGIN, IDOK, IDC_EXIT}) {
    CWnd* control = GetDlgItem(id);
    CRect rect;
    control->GetWindowRect(&rect);
    ScreenToClient(&rect);
    rect.OffsetRect(dx, dy);
    control->MoveWindow(&rect);
  }
}

// ---- Login -----------------------------------------------------------------

void CDlgLogin::OnOK() { OnBnClickedLogin(); }

void CDlgLogin::OnBnClickedLogin() {
  // Noted before the click is handled, as the click can change it. While a login is running the
  // button still has to work, so input that fails the check does not stop the click from reaching
  // m_sequence, and the user name is left as it was.
  const bool wasLoggingIn = m_sequence.IsLoggingIn();
  if (!UpdateData(TRUE) && !wasLoggingIn) return;
  CWaitCursor wait;
  if (!wasLoggingIn) m_strUser.Trim();
  CString password = m_strPassword;
  m_sequence.OnLoginButton(m_strServer, m_usPort, m_strUser, password);
  // The state is asked again here: the click may have started a login, refused it or ended one.
  SetProgress(m_sequence.IsLoggingIn() ? 1 : 0);
}

// Does not call the base, which would end the dialog at once. The request goes to m_sequence, and
// the dialog is ended through CloseWindow.
void CDlgLogin::OnCancel() { m_sequence.CancelLogin(); }

void CDlgLogin::OnBnClickedClose() { m_sequence.CancelLogin(); }

void CDlgLogin::OnBnClickedMinimize() { ShowWindow(SW_MINIMIZE); }

LRESULT CDlgLogin::OnLoginMsg(WPARAM wParam, LPARAM) {
  const int code = static_cast<int>(wParam);
  m_sequence.OnLoginMsg(code);
  // Handling the message may have destroyed the window, and then no control can be touched.
  if (!GetSafeHwnd()) return 0;
  if (!m_sequence.IsLoggingIn()) {
    SetProgress(0);
  } else if (code == 0) {
    SetProgress(2);
  }
  UpdateData(FALSE);
  return 0;
}

LRESULT CDlgLogin::OnLoadStage(WPARAM wParam, LPARAM lParam) {
  const int stage = static_cast<int>(wParam);
  m_sequence.OnLoadStage(stage, lParam);
  if (GetSafeHwnd()) UpdateProgressFromState(stage);
  return 0;
}

void CDlgLogin::UpdateProgressFromState(int stage) {
  // A stage message can arrive when no login is running, and it must not bring the progress line
  // back.
  if (!m_sequence.IsLoggingIn()) {
    SetProgress(0);
    return;
  }
  switch (stage) {
    case LOAD_APP_INFO_SUC: SetProgress(3); break;
    case LOAD_USER_INFO_SUC: SetProgress(4); break;
    case LOAD_DOWN_DEV_SUC: SetProgress(5); break;
    case LOAD_DOWN_ARMSHILED_SUC: SetProgress(6); break;
    case LOAD_MAY_MAP_SUC: SetProgress(7); break;
    case LOAD_FINISHED: SetProgress(8); break;
    // A stage without a step of its own leaves the bar where it is.
    default: break;
  }
}

// The step is an index into kProgressTexts, so it must lie between 0, which shows nothing, and
// kProgressSteps. The refresh timer belongs to step 4 alone: entering that step starts it and
// leaving it for another stops it.
void CDlgLogin::SetProgress(int step) {
  if (step == 4) {
    SetTimer(TIMER_LOAD_PROGRESS, kProgressElapseMs, nullptr);
  } else if (m_nProgressStep == 4) {
    KillTimer(TIMER_LOAD_PROGRESS);
  }
  m_nProgressStep = step;
  m_strProgress = step == 0 ? CString() : Text(kProgressTexts[step]);
  // Shows a count at once instead of after the first timer interval.
  if (step == 4) RefreshVehicleCount();
  InvalidateProgress();
}

// The vehicle list is the long part of a large fleet's load: the line counts
// the vehicles as they arrive.
void CDlgLogin::RefreshVehicleCount() {
  const int count = CVMgrVehicle::GetInstance()->GetCount();
  CString format;
  CLanguage::GetInstance()->GetFormat(format, 10157, L"d");
  // With no vehicles yet, or no format text in the language, the step's ordinary text stays.
  if (count > 0 && !format.IsEmpty()) m_strProgress.Format(format, count);
  InvalidateProgress();
}

void CDlgLogin::InvalidateProgress() {
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Draws the progress bar and its text over the skin. It is also called with a memory DC from
// OnCtlColor, so it must draw only on the DC it is given.
void CDlgLogin::DrawClient(CDC* pDC) {
  if (m_nProgressStep == 0) return;
  CRect client;
  GetClientRect(&client);
  CRect bar(0, 0, 250, 4);
  MapDialogRect(&bar);
  bar.OffsetRect(0, client.bottom - bar.Height());
  // The width comes from the window and not from the mapped 250 units, so the bar also spans a
  // full-screen form.
  bar.right = client.right;
  FillRectColor(pDC, bar, RGB(36, 84, 150));
  // Multiplied before dividing, because the step divided first would round down to 0. With 8
  // steps, a bar of 400 pixels is filled to 400 * 3 / 8 = 150 at step 3. The dark track is drawn
  // first, as it would cover this part.
  bar.right = bar.left + bar.Width() * m_nProgressStep / kProgressSteps;
  FillRectColor(pDC, bar, RGB(110, 182, 255));

  CRect line(11, 158, 122, 168);
  MapDialogRect(&line);
  line.OffsetRect(m_ptLayoutOffset);
  HGDIOBJ old = pDC->SelectObject(CGlobalFont::Instance().GetNormalFont());
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(LabelColor());
  pDC->DrawText(m_strProgress, &line, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  // The DC belongs to the caller and gets its own font back.
  pDC->SelectObject(old);
}

void CDlgLogin::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TIMER_AUTO_LOGIN: {
      // Stopped first, so the timer fires once: a message box shown during the login runs its own
      // message loop, which would deliver the timer again.
      KillTimer(TIMER_AUTO_LOGIN);
      const bool autoLogin = CConfigSelvoINI::GetInstance()->GetAutoLogin() != 0;
      const bool resume = CRestartResume::TakeLogin();
      if (autoLogin) {
        m_chkAutoLogin.SetCheck(BST_CHECKED);
        SetRememberPasswordForAuto(true);
      }
      // Fills in the remembered password and server of the selected user, so it has to come before
      // the login below.
      OnSelchangeUser();
      // Auto login goes ahead in any case, while a resumed start does so only if a password was
      // found; otherwise the form waits for the user.
      if (autoLogin || (resume && !m_strPassword.IsEmpty())) OnBnClickedLogin();
      break;
    }
    case TIMER_HAND_OVER:
      m_sequence.OnHandOverTimer();
      break;
    case TIMER_LOAD_PROGRESS:
      RefreshVehicleCount();
      break;
    default:
      CSkinPngDlg::OnTimer(nIDEvent);
  }
}

// ---- ILoginView ------------------------------------------------------------

int CDlgLogin::ShowTip(const CString& text, int type) {
  if (type == kErrorTip) return MessageBox(text, Text(10103), MB_OK | MB_ICONERROR);
  return ShowMsgTip(text, L"", type);
}

// A tip during a login tells why it failed: the form stops showing progress
// before the error box appears, not once it is closed.
void CDlgLogin::ShowMessageTip(int textId) {
  if (!m_sequence.IsLoggingIn()) {
    ShowTip(Text(textId), 0);
    return;
  }
  SetProgress(0);
  UpdateWindow();
  ShowTip(Text(textId), kErrorTip);
}

// The login button is not disabled here. It takes text 10003, which the other dialogs use for
// their Cancel button, because during a login a click on it goes to the running sequence.
void CDlgLogin::EnableLoginInput(bool enable) {
  for (int id : {IDC_SETTINGS, IDC_USER, IDC_PASSWORD, IDC_PORT}) GetDlgItem(id)->EnableWindow(enable);
  m_btnLogin.SetWindowText(Text(enable ? 10103 : 10003));
  m_btnLogin.Invalidate();
}

void CDlgLogin::EnableLoginButton(bool enable) { m_btnLogin.EnableWindow(enable); }

// The box is still disabled while connecting; the failure that follows enables it again.
void CDlgLogin::FocusUserBox() {
  m_comboUser.EnableWindow(TRUE);
  m_comboUser.SetFocus();
}

bool CDlgLogin::IsAutoLoginChecked() { return m_chkAutoLogin.GetCheck() == BST_CHECKED; }

void CDlgLogin::RememberLogin(const CString& server, const CString& user) {
  m_comboServer.AddToMRU(server);
  m_comboUser.AddToMRU(user);
  const int existing = m_comboServer.FindStringExact(-1, server);
  // The server is to be listed once, at the top. Found at index 2, it is deleted there, the next
  // search no longer finds it at 0, and it is inserted at 0; found at 0, it is left alone.
  if (existing >= 0 && existing != 0) m_comboServer.DeleteString(existing);
  if (m_comboServer.FindStringExact(-1, server) != 0) m_comboServer.InsertString(0, server);
  m_comboServer.SetCurSel(0);
}

void CDlgLogin::CloseWindow(int result) { EndDialog(result); }

// ---- Remembered logins -----------------------------------------------------

bool CDlgLogin::ReadRemembered(int index, LoginRecord& record) {
  return LoginRecordText::Parse(CMRUComboBox::ShownText(m_comboRemembered.GetMRUEntry(index)), record);
}

// Gives the index of the first record whose user matches exactly, or -1, when the outputs stay
// untouched. Either output may be null. A caller that asks for the password has to wipe its own
// copy, as OnSelchangeUser does.
int CDlgLogin::FindRememberedUser(const CString& user, CString* password, CString* server) {
  for (int i = 0; i < m_comboRemembered.GetMRUCount(); ++i) {
    LoginRecord record;
    if (!ReadRemembered(i, record) || record.user != user) continue;
    if (password) *password = record.password;
    if (server) *server = record.server;
    WipeText(record.password);
    return i;
  }
  return -1;
}

// Counts the readable records for a server, so that ForgetServerIfLast can tell whether another
// user still needs it.
int CDlgLogin::CountRememberedServer(const CString& server) {
  const CStringA wanted = CStringWToA(server);
  int count = 0;
  for (int i = 0; i < m_comboRemembered.GetMRUCount(); ++i) {
    LoginRecord record;
    if (ReadRemembered(i, record) && CStringWToA(record.server) == wanted) ++count;
    WipeText(record.password);
  }
  return count;
}

void CDlgLogin::RemoveRemembered(int index) {
  m_comboRemembered.RemoveFromMRU(index);
  m_comboRemembered.RefreshCtrl();
}

// A forgotten password leaves the profile at once, not at the next save.
void CDlgLogin::RemoveRememberedEntry(const CString& user, const CString& server) {
  bool removed = false;
  // Goes from the end because a removal moves the later entries down; the indexes still to be
  // visited stay valid.
  for (int i = m_comboRemembered.GetMRUCount() - 1; i >= 0; --i) {
    LoginRecord record;
    if (ReadRemembered(i, record) && record.user == user && record.server == server) {
      RemoveRemembered(i);
      removed = true;
    }
    WipeText(record.password);
  }
  if (removed) m_comboRemembered.SaveMRU();
}

void CDlgLogin::SaveLoginRecord() {
  // The old record goes first, whatever the check box says. Logging in with the box cleared
  // therefore forgets the password, and with it set the new record replaces the old one instead of
  // joining it.
  RemoveRememberedEntry(m_strUser, m_strServer);
  if (m_chkRememberPassword.GetCheck() != BST_CHECKED) return;
  CString entry;
  // If no record can be made, none is stored for this user and server.
  if (LoginRecordText::Make(m_strUser, m_strPassword, m_strServer, entry)) m_comboRemembered.AddToMRU(entry);
  if (m_chkAutoLogin.GetCheck() == BST_CHECKED) CConfigSelvoINI::GetInstance()->SetAutoLogin(1);
}

void CDlgLogin::SelectServerStartingWith(const CString& server) {
  // Matches the beginning of an entry without regard to case; when nothing matches, the selection
  // stays as it is.
  const int item = m_comboServer.FindString(-1, server);
  if (item >= 0) m_comboServer.SetCurSel(item);
}

void CDlgLogin::OnSelchangeUser() {
  // Brings in what the other boxes hold, so that UpdateData(FALSE) further down writes the same
  // values back.
  UpdateData(TRUE);
  const int selected = m_comboUser.GetCurSel();
  if (selected < 0) return;
  // Taken from the list, because during the selection message the edit field can still show the
  // previous user.
  m_comboUser.GetLBText(selected, m_strUser);
  const bool showSave = CConfigSelvoINI::GetInstance()->IsShowSavePasswordLogin() != 0;
  CString password, server;
  if (FindRememberedUser(m_strUser, &password, &server) >= 0) {
    // With saving switched off, a remembered record still selects its server but its password is
    // not filled in.
    if (showSave) {
      m_strPassword = password;
      UpdateData(FALSE);
    }
    SelectServerStartingWith(server);
    if (showSave) m_chkRememberPassword.SetCheck(BST_CHECKED);
  } else {
    if (showSave) m_chkRememberPassword.SetCheck(BST_UNCHECKED);
    m_strPassword.Empty();
    UpdateData(FALSE);
  }
  WipeText(password);
  // UpdateData(FALSE) selects the user by the beginning of the text, so with "anna" listed above
  // "ann" it could land on "anna". The user's own choice is put back.
  m_comboUser.SetCurSel(selected);
}

void CDlgLogin::ForgetServerIfLast(const CString& server) {
  // The record about to be deleted is still counted, so 1 means no other record uses this server.
  // This must run before that record is removed.
  if (CountRememberedServer(server) != 1) return;
  const int listed = m_comboServer.FindInMRU(server, TRUE);
  if (listed < 0) return;
  CString shown;
  m_comboServer.GetWindowText(shown);
  // Looked up before the removal, so it can be told afterwards whether the deleted item was the
  // selected one.
  const int selected = shown.IsEmpty() ? -1 : m_comboServer.FindString(-1, shown);
  m_comboServer.RemoveFromMRU(listed);
  m_comboServer.SaveMRU();
  const int item = m_comboServer.FindString(-1, server);
  if (item >= 0) m_comboServer.DeleteString(item);
  if (item >= 0 && item == selected) m_comboServer.SetCurSel(-1);
}

// Deletes a user from the list together with the first remembered record under that name, and the
// server too if no other record needs it. Returns 1 when the question is declined and nothing was
// changed, otherwise 0.
LRESULT CDlgLogin::OnDeleteUser(WPARAM wParam, LPARAM) {
  if (ShowTip(Text(10143), 1) != IDOK) return 1;
  const int index = static_cast<int>(wParam);
  UpdateData(TRUE);
  CString user;
  if (index >= 0 && index < m_comboUser.GetCount()) m_comboUser.GetLBText(index, user);
  // The user shown in the form is located before the lists change, to decide at the end whether
  // the form must be emptied.
  const int selectedUser = m_strUser.IsEmpty() ? -1 : m_comboUser.FindString(-1, m_strUser);

  CString server;
  const int remembered = user.IsEmpty() ? -1 : FindRememberedUser(user, nullptr, &server);
  // Changes only the server list, so the index in remembered still points at the same record
  // further down.
  if (remembered >= 0) ForgetServerIfLast(server);

  const int listed = m_comboUser.FindInMRU(user, TRUE);
  if (listed >= 0) m_comboUser.RemoveFromMRU(listed);
  m_comboUser.SaveMRU();
  if (remembered >= 0) {
    RemoveRemembered(remembered);
    m_comboRemembered.SaveMRU();
  }

  // The deleted user was the one in the form, so the name and password go from both the members
  // and the controls.
  if (selectedUser == index) {
    m_comboUser.SetCurSel(-1);
    m_comboUser.SetWindowText(L"");
    m_strUser.Empty();
    m_strPassword.Empty();
    SetDlgItemText(IDC_PASSWORD, L"");
  } else if (selectedUser >= 0) {
    m_comboUser.SetCurSel(selectedUser);
  }
  return 0;
}

// ---- Check boxes and settings ------------------------------------------------

void CDlgLogin::SetRememberPasswordForAuto(bool autoLogin) {
  // Auto login needs a stored password, so the box is ticked and locked. Switching auto login off
  // only unlocks it and leaves the tick.
  if (autoLogin) m_chkRememberPassword.SetCheck(BST_CHECKED);
  m_chkRememberPassword.EnableWindow(!autoLogin);
}

void CDlgLogin::OnBnClickedAutoLogin() {
  const bool autoLogin = m_chkAutoLogin.GetCheck() == BST_CHECKED;
  SetRememberPasswordForAuto(autoLogin);
  // Written at the click, so the choice holds even if no login follows.
  CConfigSelvoINI::GetInstance()->SetAutoLogin(autoLogin ? 1 : 0);
}

INT_PTR CDlgLogin::RunLoginSettings(CString& server) {
  CDlgLoginSet settings(this);
  settings.SetServer(server);
  const INT_PTR result = settings.DoModal();
  // The caller's server changes only on OK.
  if (result == IDOK) server = settings.GetServer();
  return result;
}

void CDlgLogin::OnBnClickedSettings() {
  // Saves what has been typed so far, as UpdateData(FALSE) at the end rewrites all the boxes from
  // the members.
  UpdateData(TRUE);
  CString server = m_strServer;
  if (RunLoginSettings(server) != IDOK) return;
  // The port does not come back from the dialog as the server does; it is read again from the
  // configuration.
  m_usPort = static_cast<uint16_t>(CConfigSelvoINI::GetInstance()->GetDirPort());
  m_strPort.Format(L"%u", static_cast<unsigned>(m_usPort));
  m_strServer = server;
  UpdateData(FALSE);
}

// ---- Painting and input ------------------------------------------------------

BOOL CDlgLogin::OnEraseBkgnd(CDC* pDC) {
  DrawSkin(pDC);
  DrawClient(pDC);
  return TRUE;
}

void CDlgLogin::OnSize(UINT nType, int cx, int cy) {
  CSkinPngDlg::OnSize(nType, cx, cy);
  // A window region does not follow the window's size, so it is set again at each change.
  SetRoundWndRgn(this);
}

LRESULT CDlgLogin::OnNcHitTest(CPoint point) {
  const LRESULT hit = CSkinPngDlg::OnNcHitTest(point);
  // Reporting the background as a title bar lets the user drag the form by it. The controls are
  // windows of their own and still get their clicks.
  return hit == HTCLIENT ? HTCAPTION : hit;
}

// The skin's header text colour over the picture in style 1, else the system's text colour.
COLORREF CDlgLogin::LabelColor() {
  if (CConfigSelvoINI::GetInstance()->GetUIStyle() != 1) return GetSysColor(COLOR_WINDOWTEXT);
  return CUIManager::Instance().GetColor(L"m_dwRGBHeadCtrlTextColor", RGB(255, 255, 255));
}

HBRUSH CDlgLogin::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  const int id = pWnd->GetDlgCtrlID();
  if (id == IDC_REMEMBER_PASSWORD || id == IDC_AUTO_LOGIN) {
    // A check box paints its own background, so the form's picture is drawn into a memory bitmap
    // and the piece behind the box is copied from it. A box at (40, 120) gets the pixels that
    // start there. The null brush returned then keeps Windows from painting over them.
    CRect client, check;
    GetClientRect(&client);
    pWnd->GetWindowRect(&check);
    ScreenToClient(&check);
    CDC memory;
    memory.CreateCompatibleDC(pDC);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(pDC, client.Width(), client.Height());
    CBitmap* old = memory.SelectObject(&bitmap);
    DrawSkin(&memory);
    DrawClient(&memory);
    pDC->BitBlt(0, 0, check.Width(), check.Height(), &memory, check.left, check.top, SRCCOPY);
    // A bitmap cannot be deleted while selected into a DC, and bitmap is destroyed before memory
    // when the block ends.
    memory.SelectObject(old);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(LabelColor());
    return m_hNullBrush;
  }
  if (IsLabel(id)) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(LabelColor());
    return m_hNullBrush;
  }
  return CSkinPngDlg::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CDlgLogin::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_INPUTLANGCHANGEREQUEST) {
    // The new keyboard layout's handle comes in lParam. It is activated here and the message goes
    // no further.
    ActivateKeyboardLayout(reinterpret_cast<HKL>(pMsg->lParam), 0);
    return TRUE;
  }
  m_tip.RelayEvent(pMsg);
  // Calls CDialog directly, so the skin base's own handling of messages is passed over.
  return CDialog::PreTranslateMessage(pMsg);
}

void CDlgLogin::OnDestroy() {
  // Told first, while the window and its controls still exist.
  m_sequence.OnDestroy();
  KillTimer(TIMER_LOAD_PROGRESS);
  if (m_listUser.GetSafeHwnd()) m_listUser.UnsubclassWindow();
  // The object can outlive its window and be shown again, so the password is wiped here and not
  // only in the destructor.
  WipeText(m_strPassword);
  CSkinPngDlg::OnDestroy();
}

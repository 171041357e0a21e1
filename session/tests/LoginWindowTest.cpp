// The login window headless: the login button and its answers, the layouts,
// and the remembered logins in the application profile.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgLogin.h"
#include "LoginInfo.h"
#include "LoginRecord.h"
#include "LoginWindowTestSupport.h"
#include "MRUComboBox.h"
#include "RestartResume.h"
#include "SessionTestSupport.h"
#include "UIManager.h"
#include "qt/Pump.h"
#include "vuzedar_testhook.h"
#include "wirox_testhook.h"
#include "qt/ScratchFolder.h"

namespace {

using logintest::T;

// Only the fields that matter for a key are filled, the rest stay zero. The tests hand the message
// straight to PreTranslateMessage, where MFC offers keys to a window before they are dispatched,
// so nothing has to pass through the queue.
MSG KeyDown(HWND target, WPARAM key) {
  MSG message = {};
  message.hwnd = target;
  message.message = WM_KEYDOWN;
  message.wParam = key;
  return message;
}

// The real dialog with its modal parts replaced: ShowTip records the text and answers at once, and
// the login settings report a cancel, so no test waits for a person. The helpers address controls
// by id. In these tests 1384 is the user box, 1013 the password, 1096 the server, 1410 the
// remember-password tick and 1411 the auto-login tick.
class TestLogin : public CDlgLogin {
 public:
  std::vector<CString> tips;
  // These three are a snapshot taken inside the first ShowTip call. Focus and progress may change
  // once the tip returns, so reading them afterwards would not show what stood behind the box.
  HWND focusAtFirstTip = nullptr;
  int progressAtFirstTip = -1;
  int typeOfFirstTip = 0;
  // What ShowTip returns. A test sets IDCANCEL to decline a question.
  int answer = IDOK;

  int ShowTip(const CString& text, int type) override {
    // The empty list marks the first tip, so this test has to come before push_back. Clearing tips
    // arms the snapshot again.
    if (tips.empty()) {
      focusAtFirstTip = ::GetFocus();
      progressAtFirstTip = GetProgressStep();
      typeOfFirstTip = type;
    }
    tips.push_back(text);
    return answer;
  }
  INT_PTR RunLoginSettings(CString&) override { return IDCANCEL; }

  CString ItemText(int id) {
    CString text;
    GetDlgItemText(id, text);
    return text;
  }
  // Reads the control's own style bit. IsWindowVisible would also ask for visible parents, and the
  // answer would then depend on whether the dialog itself is shown.
  bool Visible(int id) { return (GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }
  bool Enabled(int id) { return GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  // The result is in client coordinates of the dialog, so rectangles can be compared wherever the
  // window stands.
  CRect Rect(int id) {
    CRect rect;
    GetDlgItem(id)->GetWindowRect(&rect);
    ScreenToClient(&rect);
    return rect;
  }
  CComboBox* Combo(int id) { return static_cast<CComboBox*>(GetDlgItem(id)); }
  // Sends the notification of a click and returns after its handler has run. It does not toggle a
  // check box, so a test sets the tick with SetCheck first.
  void Press(int id) { SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(id)->m_hWnd)); }
  void SelectUser(int index) {
    // CB_SETCURSEL raises no CBN_SELCHANGE of its own, so the notification is sent by hand
    // afterwards, when the new row is already in place.
    Combo(1384)->SetCurSel(index);
    SendMessage(WM_COMMAND, MAKEWPARAM(1384, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(1384)->m_hWnd));
  }
  // Returns the dialog's answer: 0 lets the list go on and remove the row, anything else keeps it.
  LRESULT DeleteUser(int index) { return SendMessage(WM_LIST_DELETE_ITEM, static_cast<WPARAM>(index), 0); }
  std::vector<CString> Items(int id) {
    std::vector<CString> items;
    for (int i = 0; i < Combo(id)->GetCount(); ++i) {
      CString text;
      Combo(id)->GetLBText(i, text);
      items.push_back(text);
    }
    return items;
  }
};

// Every test starts with no recorded calls and with WIROX_LoginDirSvr scripted to return 0. The
// window is not opened in SetUp, because many tests must write profile lists or switches before it
// is created.
class LoginWindowTest : public logintest::LoginWindowFixture {
 protected:
  void SetUp() override {
    LoginWindowFixture::SetUp();
    wiroxhook::ClearCalls();
    wiroxhook::SetResult("WIROX_LoginDirSvr", 0);
  }
  void TearDown() override {
    // The window goes before the base class pumps the queue for the last time. A test that never
    // opened it, or has destroyed it already, leaves no handle and skips this.
    if (login_.GetSafeHwnd()) login_.DestroyWindow();
    wiroxhook::ClearResults();
    LoginWindowFixture::TearDown();
  }

  // Lists and switches that the window reads at start-up must be written before this call. The
  // manual clock moves only when told, so the timer fires here and its work is done when the pump
  // returns.
  void Open() {
    ASSERT_TRUE(login_.Create(CDlgLogin::IDD, nullptr));
    clock_.Advance(USER_TIMER_MINIMUM);  // timer 102: the auto-login step
    qt::PumpUntilIdle();
  }

  int LoginCalls() {
    const auto calls = wiroxhook::Calls();
    // The blank after the name ends it, so another function whose name merely begins the same way
    // is not counted.
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
      return call.rfind("WIROX_LoginDirSvr ", 0) == 0;
    }));
  }
  bool Called(const char* name) {
    for (const std::string& call : wiroxhook::Calls()) {
      if (call.rfind(name, 0) == 0) return true;
    }
    return false;
  }
  // Puts text into the boxes without sending CBN_SELCHANGE, unlike SelectUser.
  void TypeLogin(const wchar_t* user, const wchar_t* password, const wchar_t* server = L"127.0.0.1") {
    login_.GetDlgItem(1384)->SetWindowText(user);
    login_.SetDlgItemText(1013, password);
    login_.GetDlgItem(1096)->SetWindowText(server);
  }

  TestLogin login_;
};

TEST_F(LoginWindowTest, AnEmptyUserNameShowsItsTipAndNeverCallsTheServer) {
  Open();
  // Three blanks instead of an empty text: a name made of blanks has to count as empty too.
  TypeLogin(L"   ", L"pw");
  login_.Press(IDOK);
  // Comparing the whole list also proves that the tip came up exactly once.
  EXPECT_EQ(login_.tips, std::vector<CString>{T(10108)});
  EXPECT_EQ(LoginCalls(), 0);
  EXPECT_EQ(login_.GetProgressStep(), 0);
}

TEST_F(LoginWindowTest, EnterWhileConnectingCancelsAndTheButtonSaysLoginAgain) {
  Open();
  TypeLogin(L"admin", L"secret");
  // The scripted 0 only starts the attempt. As long as no WM_LOGIN_MSG arrives the dialog stays
  // connecting, which gives the test a state to cancel.
  login_.Press(IDOK);
  ASSERT_TRUE(login_.GetSequence().IsLoggingIn());
  EXPECT_EQ(login_.ItemText(IDOK), T(10003));
  EXPECT_FALSE(login_.Enabled(1384));
  EXPECT_EQ(login_.GetProgressText(), T(16001));

  MSG enter = KeyDown(login_.GetDlgItem(1013)->m_hWnd, VK_RETURN);
  // TRUE means the key was consumed here, so the dialog manager does not turn the same Enter into
  // another press of the default button.
  EXPECT_TRUE(login_.PreTranslateMessage(&enter));
  qt::PumpUntilIdle();
  EXPECT_FALSE(login_.GetSequence().IsLoggingIn());
  EXPECT_TRUE(Called("WIROX_LogoutDirSvr"));
  // The caption after a cancel, 10103, is a different text from the 10003 shown while connecting.
  EXPECT_EQ(login_.ItemText(IDOK), T(10103));
  EXPECT_TRUE(login_.Enabled(1384));
  EXPECT_TRUE(login_.Enabled(1013));
  EXPECT_EQ(login_.GetProgressStep(), 0);
}

TEST_F(LoginWindowTest, LoginCodesWhileConnecting) {
  // In a row, text is the id of the expected tip and 0 stands for no tip. Code 2 leaves the
  // attempt running, the other three end it with one error tip each, and only code 3 moves the
  // focus to the user box.
  struct Case {
    int code;
    bool stillConnecting;
    int text;
    bool focusOnUser;
  } cases[] = {{2, true, 0, false}, {3, false, 10118, true}, {4, false, 10119, false}, {9, false, 10132, false}};
  Open();
  for (const Case& c : cases) {
    // One window serves all rows. Emptying the list also makes ShowTip take its snapshot afresh
    // for this code.
    login_.tips.clear();
    login_.focusAtFirstTip = nullptr;
    TypeLogin(L"admin", L"secret");
    // Starting from the password box means that focus found on the user box must have been moved
    // there by the answer.
    login_.GetDlgItem(1013)->SetFocus();
    login_.Press(IDOK);
    login_.SendMessage(WM_LOGIN_MSG, static_cast<WPARAM>(c.code), 0);
    EXPECT_EQ(login_.GetSequence().IsLoggingIn(), c.stillConnecting) << c.code;
    if (c.text == 0) {
      EXPECT_TRUE(login_.tips.empty()) << c.code;
      login_.Press(IDOK);  // cancel for the next case
      continue;
    }
    EXPECT_EQ(login_.tips, std::vector<CString>{T(c.text)}) << c.code;
    const HWND user = login_.GetDlgItem(1384)->m_hWnd;
    // An editable combo box hands the focus to its inner edit control, so the parent of the
    // focused window is compared as well.
    const bool onUser = login_.focusAtFirstTip == user || ::GetParent(login_.focusAtFirstTip) == user;
    EXPECT_EQ(onUser, c.focusOnUser) << c.code;
    EXPECT_EQ(login_.typeOfFirstTip, CDlgLogin::kErrorTip) << c.code;
    EXPECT_EQ(login_.progressAtFirstTip, 0) << "no \"Connecting...\" behind the error box";
    EXPECT_TRUE(login_.Enabled(1384));
    EXPECT_EQ(login_.ItemText(1013), L"secret") << "the typed password stays for another try";
  }
}

TEST_F(LoginWindowTest, EscapeWhileLoadingLogsOutAndStopsTheDeviceList) {
  Open();
  TypeLogin(L"admin", L"secret");
  login_.Press(IDOK);
  // Answer 0 ends connecting and starts loading, which puts the progress line at step 2. The two
  // load stages after it bring the line to 4.
  login_.SendMessage(WM_LOGIN_MSG, 0, 0);
  ASSERT_TRUE(login_.GetSequence().IsLoading());
  EXPECT_EQ(login_.GetProgressStep(), 2);
  login_.SendMessage(WM_MSG_LOAD, LOAD_APP_INFO_SUC, 0);
  login_.SendMessage(WM_MSG_LOAD, LOAD_USER_INFO_SUC, 0);
  EXPECT_EQ(login_.GetProgressStep(), 4);
  // Drops the calls of the login itself, so the logout found below can only come from Escape.
  wiroxhook::ClearCalls();

  MSG escape = KeyDown(login_.GetDlgItem(1013)->m_hWnd, VK_ESCAPE);
  login_.PreTranslateMessage(&escape);
  qt::PumpUntilIdle();
  EXPECT_TRUE(Called("WIROX_LogoutDirSvr"));
  EXPECT_FALSE(login_.GetSequence().IsLoggingIn());
  EXPECT_FALSE(login_.GetSequence().IsLoading());
}

TEST_F(LoginWindowTest, LoadStagesMoveTheProgressLineForward) {
  Open();
  TypeLogin(L"admin", L"secret");
  login_.Press(IDOK);
  login_.SendMessage(WM_LOGIN_MSG, 0, 0);
  // Two rows repeat the step before them: LOAD_START stays at 3 and LOAD_DOWN_STATUS_SUC stays at
  // 7. A stage may leave the line where it is, but must not move it back.
  struct Step {
    int stage;
    int step;
  } steps[] = {{LOAD_APP_INFO_SUC, 3}, {LOAD_START, 3},   {LOAD_USER_INFO_SUC, 4},      {LOAD_DOWN_DEV_SUC, 5},
               {LOAD_DOWN_ARMSHILED_SUC, 6}, {LOAD_MAY_MAP_SUC, 7}, {LOAD_DOWN_STATUS_SUC, 7}};
  // Begins with the step the login answer has reached, so the first stage is held to the rule as
  // well.
  int last = login_.GetProgressStep();
  for (const Step& s : steps) {
    login_.SendMessage(WM_MSG_LOAD, static_cast<WPARAM>(s.stage), 0);
    EXPECT_EQ(login_.GetProgressStep(), s.step) << s.stage;
    EXPECT_GE(login_.GetProgressStep(), last);
    EXPECT_FALSE(login_.GetProgressText().IsEmpty()) << s.stage;
    last = login_.GetProgressStep();
  }
  // Failure is the one message here that takes the line back, from 7 to 0, and it brings exactly
  // one tip.
  login_.SendMessage(WM_MSG_LOAD, LOAD_FAILED, 0);
  EXPECT_EQ(login_.tips, std::vector<CString>{T(10124)});
  EXPECT_EQ(login_.GetProgressStep(), 0);
}

TEST_F(LoginWindowTest, TheMapProxyIsSetOnlyWhenShownAndSwitchedOn) {
  struct Case {
    int shown;
    int used;
    bool set;
  } cases[] = {{0, 1, false}, {1, 0, false}, {1, 1, true}};
  Open();
  // The port is the same in all three rows, so a missing call is due to the two switches and not
  // to an unset port.
  CConfigSelvoINI::GetInstance()->SetHttpProxyPort(3128);
  for (const Case& c : cases) {
    ConfigSelvoINIPeer::SetInt(L"CUSTOM", L"IS_SHOW_HTTP_PROXYSET", c.shown);
    CConfigSelvoINI::GetInstance()->SetHttpUseHttpProxy(c.used);
    // Only the calls of this row may be searched, not those of a row before it.
    vuzhook::ClearCalls();
    TypeLogin(L"admin", L"secret");
    // The proxy is set by the press that starts the login, so no answer from the server is needed
    // before looking at the calls.
    login_.Press(IDOK);
    login_.Press(IDOK);  // cancel again
    const auto calls = vuzhook::Calls();
    const bool set = std::find(calls.begin(), calls.end(), "MAP_SetProxyServer 0 3128") != calls.end();
    EXPECT_EQ(set, c.set) << c.shown << c.used;
  }
  // The configuration is one object for the whole process, so both switches are put back for the
  // tests that follow.
  ConfigSelvoINIPeer::SetInt(L"CUSTOM", L"IS_SHOW_HTTP_PROXYSET", 0);
  CConfigSelvoINI::GetInstance()->SetHttpUseHttpProxy(0);
}

// ---- Layout and start-up ----------------------------------------------------

TEST_F(LoginWindowTest, FocusGoesToTheFirstFieldThatNeedsTyping) {
  // The rows go from nothing remembered to everything. An empty user box takes the focus, a known
  // user passes it on to the password, and a password that is already filled in keeps it there.
  struct Case {
    bool rememberedUser;
    bool rememberedPassword;
    int focused;
  } cases[] = {{false, false, 1384}, {true, false, 1013}, {true, true, 1013}};
  for (const Case& c : cases) {
    // The profile outlives each window, so every row starts by emptying what the row before has
    // written.
    logintest::ClearProfile();
    if (c.rememberedUser) {
      logintest::WriteList(L"user", {L"alice"});
      logintest::WriteList(L"ip", {L"10.1.1.1"});
    }
    if (c.rememberedPassword) {
      CString entry;
      ASSERT_TRUE(LoginRecordText::Make(L"alice", L"pw1", L"10.1.1.1", entry));
      logintest::WriteList(kRememberedLoginSection, {entry});
    }
    // A window of its own for each row instead of login_, so that each is created on the lists
    // just written.
    TestLogin login;
    ASSERT_TRUE(login.Create(CDlgLogin::IDD, nullptr));
    qt::PumpUntilIdle();
    const HWND focus = ::GetFocus();
    const HWND wanted = login.GetDlgItem(c.focused)->m_hWnd;
    EXPECT_TRUE(focus == wanted || ::GetParent(focus) == wanted) << c.focused;
    login.DestroyWindow();
  }
}

TEST_F(LoginWindowTest, WithoutTheSavePasswordRowTheButtonsTakeTheServerRow) {
  // Has to be set before Open, because the window is laid out by the time Open returns.
  ConfigSelvoINIPeer::SetInt(L"CUSTOM", L"IS_SHOW_SAVE_PASSWORD_LOGIN", 0);
  Open();
  for (int id : {1410, 1411, 1020, 1096}) EXPECT_FALSE(login_.Visible(id)) << id;
  // The hidden controls still have their rectangles and serve as marks. The login button is
  // expected at the top of 1096 and the left of 1410, and button 1003 at the same top and the left
  // of 1411.
  EXPECT_EQ(login_.Rect(IDOK).top, login_.Rect(1096).top);
  EXPECT_EQ(login_.Rect(IDOK).left, login_.Rect(1410).left);
  EXPECT_EQ(login_.Rect(1003).left, login_.Rect(1411).left);
  EXPECT_EQ(login_.Rect(1003).top, login_.Rect(1096).top);
  ConfigSelvoINIPeer::SetInt(L"CUSTOM", L"IS_SHOW_SAVE_PASSWORD_LOGIN", 1);
}

TEST_F(LoginWindowTest, FullScreenCoversTheDesktopAndKeepsTheControlsTogether) {
  // The place of the password box measured from the corner of the user box in an ordinary window.
  // Finding the same offset in full screen shows that the controls moved as a block, without
  // fixing any absolute position.
  CRect before;
  {
    TestLogin plain;
    ASSERT_TRUE(plain.Create(CDlgLogin::IDD, nullptr));
    before = plain.Rect(1013);
    before.OffsetRect(-plain.Rect(1384).left, -plain.Rect(1384).top);
    plain.DestroyWindow();
  }
  ConfigSelvoINIPeer::SetInt(L"CUSTOM", L"IS_SHOW_LOGIN_FULL_SCREEN", 1);
  Open();
  // The switch has done its work once the window exists, and resetting it at once keeps it away
  // from later tests.
  ConfigSelvoINIPeer::SetInt(L"CUSTOM", L"IS_SHOW_LOGIN_FULL_SCREEN", 0);
  CRect desktop, window;
  CWnd::GetDesktopWindow()->GetWindowRect(&desktop);
  login_.GetWindowRect(&window);
  EXPECT_EQ(window, desktop);
  EXPECT_TRUE(login_.GetExStyle() & WS_EX_TOPMOST);
  for (int id : {1005, 1092, 1004}) EXPECT_FALSE(login_.Visible(id)) << id;
  CRect after = login_.Rect(1013);
  after.OffsetRect(-login_.Rect(1384).left, -login_.Rect(1384).top);
  EXPECT_EQ(after, before);
  // The offset above says nothing about where the block stands, so this also asks for more than
  // 100 pixels between the user box and the left edge.
  EXPECT_GT(login_.Rect(1384).left, 100);
}

TEST_F(LoginWindowTest, AutoLoginForcesRememberPasswordAndClearingItGivesItBack) {
  Open();
  CButton* autoLogin = static_cast<CButton*>(login_.GetDlgItem(1411));
  CButton* remember = static_cast<CButton*>(login_.GetDlgItem(1410));
  // The tick is set before the notification goes out, in the order a real click gives.
  autoLogin->SetCheck(BST_CHECKED);
  login_.Press(1411);
  EXPECT_EQ(remember->GetCheck(), BST_CHECKED);
  EXPECT_FALSE(login_.Enabled(1410));
  EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetAutoLogin(), 1);
  autoLogin->SetCheck(BST_UNCHECKED);
  login_.Press(1411);
  // Only the use of the box is given back. Whether its tick stays is left open here.
  EXPECT_TRUE(login_.Enabled(1410));
  EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetAutoLogin(), 0);
}

// Profile and switch are written before Open, because the auto-login step already runs inside it.
TEST_F(LoginWindowTest, AutoLoginWithARememberedPasswordLogsInWithoutAClick) {
  CString entry;
  ASSERT_TRUE(LoginRecordText::Make(L"alice", L"Harbour-7", L"10.1.1.1", entry));
  logintest::WriteList(kRememberedLoginSection, {entry});
  // Users, servers and whole logins are separate sections of the profile, so one remembered login
  // is set up in all three.
  logintest::WriteList(L"user", {L"alice"});
  logintest::WriteList(L"ip", {L"10.1.1.1"});
  CConfigSelvoINI::GetInstance()->SetAutoLogin(1);
  Open();
  CConfigSelvoINI::GetInstance()->SetAutoLogin(0);
  EXPECT_EQ(LoginCalls(), 1);
  // Port 6605 comes from the shared set-up. The password is not part of the matched text, so
  // CLoginInfo is asked about it on the next line.
  EXPECT_TRUE(Called("WIROX_LoginDirSvr 10.1.1.1 6605 alice"));
  EXPECT_TRUE(CLoginInfo::GetInstance()->IsLoginPassword(L"Harbour-7"));
  EXPECT_EQ(static_cast<CButton*>(login_.GetDlgItem(1410))->GetCheck(), BST_CHECKED);
}

// A restart the operator asked for logs in again with the remembered password,
// once: the hand-over is taken, so a later start waits at the window.
TEST_F(LoginWindowTest, ARestartLogsInAgainWithTheRememberedPasswordOnce) {
  // User and server are listed in both rows. Only the record with the password differs, so it
  // alone decides between one login and none.
  const struct {
    bool remembered;
    int logins;
  } cases[] = {{true, 1}, {false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remembered ? "remembered" : "not remembered");
    CString entry;
    ASSERT_TRUE(LoginRecordText::Make(L"alice", L"Harbour-7", L"10.1.1.1", entry));
    logintest::WriteList(kRememberedLoginSection, c.remembered ? std::vector<CString>{entry} : std::vector<CString>{});
    logintest::WriteList(L"user", {L"alice"});
    logintest::WriteList(L"ip", {L"10.1.1.1"});
    // Keeping no vehicles still asks for the login. The set-up has switched auto login off, so a
    // call to the server can only come from this hand-over.
    CRestartResume::Keep({});
    Open();
    EXPECT_EQ(LoginCalls(), c.logins);
    // The request must be used up in both rows, even where no password was found, or it would
    // still be waiting at a later start.
    EXPECT_FALSE(CRestartResume::TakeLogin());
    // The next row needs a new window on its own lists and a call count that starts from zero.
    login_.DestroyWindow();
    wiroxhook::ClearCalls();
  }
}

// The hand-over lies in environment variables of the process, so no window is needed, but whatever
// a test leaves untaken is still there for the next one.
TEST(RestartResume, TickedVehiclesAreHandedOverOnceAndOnlyAsIds) {
  CRestartResume::Keep({12, 7, 40001});
  EXPECT_EQ(CRestartResume::TakeTickedVehicles(), (std::vector<int>{12, 7, 40001}));
  EXPECT_TRUE(CRestartResume::TakeTickedVehicles().empty());
  // Of the six pieces only 5 and 8 survive: x9 is no number, one piece is empty, -3 is negative
  // and 99999999999 does not fit a 32-bit int. A bad piece is skipped without losing those after
  // it.
  SetEnvironmentVariableW(L"QORVI_RESUME_VEHICLES", L"5,x9,,-3,99999999999,8");
  EXPECT_EQ(CRestartResume::TakeTickedVehicles(), (std::vector<int>{5, 8}));
  // The request left by the Keep at the top is still there, so taking the vehicles does not use it
  // up. It is taken separately, and once.
  EXPECT_TRUE(CRestartResume::TakeLogin());
  EXPECT_FALSE(CRestartResume::TakeLogin());
}

TEST(RestartResume, TheSelectedVehicleAndTheViewAreHandedOverOnce) {
  // The second argument is the selected vehicle. It is handed over once, and 0 afterwards stands
  // for no selection.
  CRestartResume::Keep({3, 4}, 4);
  CRestartResume::KeepView(L"114.057900", L"22.543100", 15);
  EXPECT_EQ(CRestartResume::TakeSelectedVehicle(), 4);
  EXPECT_EQ(CRestartResume::TakeSelectedVehicle(), 0);
  CString lng, lat;
  int zoom = 0;
  // The coordinates come back as the very text that was kept, trailing zeros included, so no digit
  // is lost to a conversion.
  ASSERT_TRUE(CRestartResume::TakeView(&lng, &lat, &zoom));
  EXPECT_EQ(lng, L"114.057900");
  EXPECT_EQ(lat, L"22.543100");
  EXPECT_EQ(zoom, 15);
  EXPECT_FALSE(CRestartResume::TakeView(&lng, &lat, &zoom));
  // A view is longitude, latitude and zoom between semicolons, and each entry breaks it
  // differently: the zoom is missing, x is no number, latitude 95 lies beyond 90, zoom 0 is not
  // accepted, and nan is no position.
  const wchar_t* refused[] = {L"114;22", L"x;22;9", L"114;95;9", L"114;22;0", L"nan;22;9"};
  for (const wchar_t* view : refused) {
    SetEnvironmentVariableW(L"QORVI_RESUME_VIEW", view);
    EXPECT_FALSE(CRestartResume::TakeView(&lng, &lat, &zoom)) << CStringA(view).GetString();
  }
  CRestartResume::Keep({});
  EXPECT_EQ(CRestartResume::TakeSelectedVehicle(), 0) << "no selection kept";
  // Clears what the Keep above has left. A login request left behind would make a later window
  // test log in by itself.
  CRestartResume::TakeTickedVehicles();
  CRestartResume::TakeLogin();
  CRestartResume::KeepTrackVehicle(L"粤B-1(20086)");
  EXPECT_EQ(CRestartResume::TakeTrackVehicle(), L"粤B-1(20086)");
  EXPECT_EQ(CRestartResume::TakeTrackVehicle(), L"");
}

// ---- Remembered logins ------------------------------------------------------

class RememberedLoginTest : public LoginWindowTest {
 protected:
  // Logs `user` in on `server` through the window and hands over.
  void LogIn(const wchar_t* user, const wchar_t* password, const wchar_t* server, bool remember) {
    TypeLogin(user, password, server);
    static_cast<CButton*>(login_.GetDlgItem(1410))->SetCheck(remember ? BST_CHECKED : BST_UNCHECKED);
    login_.Press(IDOK);
    // Accepts the login and then lets the load fail. The failure shows a tip of its own, so tips
    // is not empty after this helper.
    login_.SendMessage(WM_LOGIN_MSG, 0, 0);
    login_.SendMessage(WM_MSG_LOAD, LOAD_FAILED, 0);  // back to idle for the next login
  }
  // Gives the stored logins as user|password|server, taken through ShownText and Parse. Entries
  // that do not parse are left out, so the result can be shorter than that of ReadList.
  std::vector<CString> Remembered() {
    std::vector<CString> texts;
    for (const CString& entry : logintest::ReadList(kRememberedLoginSection)) {
      LoginRecord record;
      if (LoginRecordText::Parse(CMRUComboBox::ShownText(entry), record)) {
        texts.push_back(record.user + L"|" + record.password + L"|" + record.server);
      }
    }
    return texts;
  }
};

TEST_F(RememberedLoginTest, TheRememberedPasswordIsSealedAndForgottenWhenUnticked) {
  Open();
  LogIn(L"alice", L"Harbour-7", L"10.1.1.1", true);
  const auto raw = logintest::ReadList(kRememberedLoginSection);
  ASSERT_EQ(raw.size(), 1u);
  // Find gives -1 for a text that is absent: the password must not be there, while the mark of the
  // sealed form must.
  EXPECT_EQ(raw[0].Find(L"Harbour-7"), -1) << "never stored in the clear";
  EXPECT_NE(raw[0].Find(L",ENC1:"), -1);
  EXPECT_EQ(Remembered(), std::vector<CString>{L"alice|Harbour-7|10.1.1.1"});

  // Same user, password and server as before, so the cleared tick is the only difference and has
  // to remove the existing record.
  LogIn(L"alice", L"Harbour-7", L"10.1.1.1", false);
  EXPECT_TRUE(Remembered().empty());
}

TEST_F(RememberedLoginTest, NamesWithCommasAndBackslashesComeBackWhole) {
  Open();
  // The comma separates the fields of a record, so each of the three values contains one. The
  // backslashes and the literal %2C check that nothing is escaped or unescaped once too often: %2C
  // must not come back as a comma.
  LogIn(L"ops,night", L"pa,ss\\word%2C", L"fleet\\west,1", true);
  EXPECT_EQ(Remembered(), std::vector<CString>{L"ops,night|pa,ss\\word%2C|fleet\\west,1"});
  CString password, server;
  // The values must also come whole through the dialog's own lookup, not just through the parser
  // that Remembered uses.
  EXPECT_EQ(login_.FindRememberedUser(L"ops,night", &password, &server), 0);
  EXPECT_EQ(password, L"pa,ss\\word%2C");
  EXPECT_EQ(server, L"fleet\\west,1");
}

TEST_F(RememberedLoginTest, APlainEntryOfAnOlderBuildIsReadAndSealedBack) {
  // One entry in the plain user,password,server form and one that cannot be split into fields.
  logintest::WriteList(kRememberedLoginSection, {L"bob,Old-Pass1,10.2.2.2", L"broken-entry"});
  logintest::WriteList(L"user", {L"bob"});
  logintest::WriteList(L"ip", {L"10.2.2.2"});
  Open();
  login_.SelectUser(0);
  EXPECT_EQ(login_.ItemText(1013), L"Old-Pass1");
  // Read again after the window has used the list: entry 0 is now sealed in its old place and the
  // malformed one is still second.
  const auto raw = logintest::ReadList(kRememberedLoginSection);
  ASSERT_EQ(raw.size(), 2u);
  EXPECT_EQ(raw[0].Find(L"Old-Pass1"), -1);
  EXPECT_NE(raw[0].Find(L",ENC1:"), -1);
  EXPECT_EQ(CMRUComboBox::ShownText(raw[1]), L"broken-entry") << "malformed entries stay where they were";
  EXPECT_EQ(Remembered(), std::vector<CString>{L"bob|Old-Pass1|10.2.2.2"});
}

TEST_F(RememberedLoginTest, SelectingAUserFillsThePasswordAndTheMoreRecentServer) {
  CString older, newer;
  ASSERT_TRUE(LoginRecordText::Make(L"carol", L"pw-old", L"10.3.3.3", older));
  ASSERT_TRUE(LoginRecordText::Make(L"carol", L"pw-new", L"10.4.4.4", newer));
  logintest::WriteList(kRememberedLoginSection, {newer, older});
  logintest::WriteList(L"user", {L"dave", L"carol"});
  logintest::WriteList(L"ip", {L"10.3.3.3", L"10.4.4.4"});
  Open();
  login_.SelectUser(1);
  EXPECT_EQ(login_.ItemText(1013), L"pw-new");
  EXPECT_EQ(login_.ItemText(1096), L"10.4.4.4");
  EXPECT_EQ(static_cast<CButton*>(login_.GetDlgItem(1410))->GetCheck(), BST_CHECKED);
  // No login is stored for dave, so the password and tick shown for carol must not stay behind
  // under his name.
  login_.SelectUser(0);
  EXPECT_EQ(login_.ItemText(1013), L"");
  EXPECT_EQ(static_cast<CButton*>(login_.GetDlgItem(1410))->GetCheck(), BST_UNCHECKED);
}

TEST_F(RememberedLoginTest, ForgettingAUserDropsItsServerOnlyWhenNoOtherUserIsRememberedThere) {
  CString erin, frank, gina;
  ASSERT_TRUE(LoginRecordText::Make(L"erin", L"e-pass", L"10.5.5.5", erin));
  ASSERT_TRUE(LoginRecordText::Make(L"frank", L"f-pass", L"10.6.6.6", frank));
  ASSERT_TRUE(LoginRecordText::Make(L"gina", L"g-pass", L"10.6.6.6", gina));
  logintest::WriteList(kRememberedLoginSection, {erin, frank, gina});
  logintest::WriteList(L"user", {L"erin", L"frank", L"gina"});
  logintest::WriteList(L"ip", {L"10.5.5.5", L"10.6.6.6"});
  Open();

  EXPECT_EQ(login_.DeleteUser(0), 0);  // erin: the only one on 10.5.5.5
  // The server box, both profile lists and the records are all compared, because one deletion has
  // to keep them in step.
  EXPECT_EQ(login_.Items(1096), std::vector<CString>{L"10.6.6.6"});
  EXPECT_EQ(logintest::ShownList(L"ip"), std::vector<CString>{L"10.6.6.6"});
  EXPECT_EQ(logintest::ShownList(L"user"), (std::vector<CString>{L"frank", L"gina"}));
  EXPECT_EQ(Remembered(), (std::vector<CString>{L"frank|f-pass|10.6.6.6", L"gina|g-pass|10.6.6.6"}));

  // Without this step row 0 would still be erin, and the next call would ask for the wrong user.
  login_.Combo(1384)->DeleteString(0);  // the list deletes the item itself after the answer 0
  EXPECT_EQ(login_.DeleteUser(0), 0);   // frank: gina stays on 10.6.6.6
  EXPECT_EQ(logintest::ShownList(L"ip"), std::vector<CString>{L"10.6.6.6"});
  EXPECT_EQ(Remembered(), std::vector<CString>{L"gina|g-pass|10.6.6.6"});
}

TEST_F(RememberedLoginTest, CancellingTheQuestionLeavesEveryListAsItWas) {
  CString erin;
  ASSERT_TRUE(LoginRecordText::Make(L"erin", L"e-pass", L"10.5.5.5", erin));
  logintest::WriteList(kRememberedLoginSection, {erin});
  logintest::WriteList(L"user", {L"erin"});
  logintest::WriteList(L"ip", {L"10.5.5.5"});
  Open();
  login_.answer = IDCANCEL;
  // An answer other than 0 tells the list to keep its row, which the last check of the user box
  // confirms.
  EXPECT_NE(login_.DeleteUser(0), 0);
  EXPECT_EQ(login_.tips, std::vector<CString>{T(10143)});
  EXPECT_EQ(logintest::ShownList(L"user"), std::vector<CString>{L"erin"});
  EXPECT_EQ(logintest::ShownList(L"ip"), std::vector<CString>{L"10.5.5.5"});
  EXPECT_EQ(Remembered(), std::vector<CString>{L"erin|e-pass|10.5.5.5"});
  EXPECT_EQ(login_.Items(1384), std::vector<CString>{L"erin"});
}

}  // namespace

// In the skinned style the labels take the theme's header text colour.
TEST_F(LoginWindowTest, LabelsTakeTheThemesHeaderTextColour) {
  CUIManager& ui = CUIManager::Instance();
  // Theme folder and style belong to objects shared by the whole process, so both are saved here
  // and put back at the end.
  const CString savedTheme = ui.GetThemeFolder();
  const int savedStyle = CConfigSelvoINI::GetInstance()->GetUIStyle();
  // The slash is added because file names are appended to the folder as they are.
  const std::string theme = qt::MakeScratchFolder("logintheme") + "/";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // theme folder is set.
  std::ofstream(theme + "color_config.ini") << "[COLOR]\nm_dwRGBHeadCtrlTextColor=10,20,30\n";
  ui.SetThemeFolder(CString(theme.c_str()));
  CConfigSelvoINI::GetInstance()->SetUIStyle(1);
  Open();
  constexpr int kUserLabel = 1018;
  CWnd* label = login_.GetDlgItem(kUserLabel);
  ASSERT_NE(label, nullptr);
  CClientDC dc(label);
  // This is the message a label sends its parent before painting. Sending it with a DC of our own
  // lets the chosen colour be read back without waiting for a paint.
  login_.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                     reinterpret_cast<LPARAM>(label->GetSafeHwnd()));
  EXPECT_EQ(dc.GetTextColor(), RGB(10, 20, 30));
  CConfigSelvoINI::GetInstance()->SetUIStyle(savedStyle);
  ui.SetThemeFolder(savedTheme);
}

// The login and exit buttons are text buttons drawn over the window's own picture.
TEST_F(LoginWindowTest, LoginAndExitButtonsAreTextOnly) {
  // Must stand before Open, so the pictures exist while the window is created. Without the files,
  // a button that was given a picture could come out empty as well, and the check would prove
  // nothing.
  logintest::ButtonPictureTheme theme;
  Open();
  constexpr int kExit = 1003;
  EXPECT_TRUE(logintest::IsTextOnlyButton(&login_, IDOK));
  EXPECT_TRUE(logintest::IsTextOnlyButton(&login_, kExit));
}

// The small windows around the login: settings, password change and prompt,
// and the countdown notice. Each runs modeless and shown, so closing it is
// seen as the window hiding.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <chrono>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgExpiredTip.h"
#include "DlgInputPwd.h"
#include "DlgLoginSet.h"
#include "DlgModifyUsrPsw.h"
#include "LoginInfo.h"
#include "LoginRecord.h"
#include "LoginWindowTestSupport.h"
#include "MRUComboBox.h"
#include "SessionTestSupport.h"
#include "VekClientApp.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

using logintest::T;

// Records the message tips instead of showing them.
template <class Dialog>
class Recorded : public Dialog {
 public:
  // Texts in the order they were shown, so a test can compare both the wording and the number of
  // tips.
  std::vector<CString> tips;

  // Answering IDOK at once keeps the dialog's handler running; a real message box would wait for
  // someone to press a button.
  int ShowTip(const CString& text, int) override {
    tips.push_back(text);
    return IDOK;
  }
  // Creates the dialog modeless, shows it and lets its first messages run, so the controls are
  // ready when the test touches them. The calls go through this-> because the base class depends
  // on the template parameter.
  bool Open(CWnd* parent = nullptr) {
    if (!this->Create(Dialog::IDD, parent)) return false;
    this->ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
    return true;
  }
  // Sends the same WM_COMMAND that a click on the button would. SendMessage returns after the
  // handler has run, so the tips and the window state can be checked on the next line.
  void Press(int id) {
    this->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(this->GetDlgItem(id)->m_hWnd));
  }
  // Closing a modeless dialog with OK or Cancel only hides it, so visibility tells whether it
  // closed. The window itself still exists and is destroyed by the test.
  bool IsOpen() { return this->IsWindowVisible() != FALSE; }
};

class LoginPopupsTest : public logintest::LoginWindowFixture {
 protected:
  // Results set through the test hook belong to the library, not to the fixture, so they are
  // cleared before the next test could meet them.
  void TearDown() override {
    wiroxhook::ClearResults();
    LoginWindowFixture::TearDown();
  }
};

// ---- Settings -----------------------------------------------------------------

TEST_F(LoginPopupsTest, SettingsAcceptOnlyPortsFrom1To65535) {
  // The accepted rows sit on both ends of the range, and 65536 and 0 lie just outside it. "80abc"
  // and "8 0" must be refused as a whole, although a lenient conversion such as _wtoi would read
  // 80 and 8 from them.
  struct Case {
    const wchar_t* port;
    bool accepted;
  } cases[] = {{L"65535", true}, {L"1", true},      {L"65536", false}, {L"0", false},
               {L"", false},     {L"80abc", false}, {L"8 0", false},   {L"-1", false}};
  for (const Case& c : cases) {
    // Each case starts from 6605, so a refused entry shows as the port still being 6605 rather
    // than the value of the case before.
    CConfigSelvoINI::GetInstance()->SetDirPort(6605);
    Recorded<CDlgLoginSet> settings;
    settings.SetServer(L"10.0.0.9");
    ASSERT_TRUE(settings.Open());
    settings.SetDlgItemText(1001, c.port);
    settings.Press(IDOK);
    EXPECT_EQ(settings.IsOpen(), !c.accepted) << c.port;
    // An accepted port gives no tip at all, and a refused one gives exactly one.
    EXPECT_EQ(settings.tips, c.accepted ? std::vector<CString>{} : std::vector<CString>{T(61000)}) << c.port;
    EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetDirPort(), c.accepted ? _wtoi(c.port) : 6605) << c.port;
    EXPECT_EQ(settings.GetServer(), L"10.0.0.9");
    settings.DestroyWindow();
  }
}

TEST_F(LoginPopupsTest, SettingsKeepTheProxyRowsHiddenAndUntouchedWhenTheOptionIsOff) {
  CConfigSelvoINI::GetInstance()->SetHttpProxyIP(L"proxy.local");
  Recorded<CDlgLoginSet> settings;
  ASSERT_TRUE(settings.Open());
  for (int id : {1587, 1003, 1004, 1002, 1000}) EXPECT_FALSE(settings.GetDlgItem(id)->IsWindowVisible()) << id;
  // Text can be set in a hidden control too. Without this edit the test could not tell a skipped
  // field from one that was written back unchanged.
  settings.SetDlgItemText(1003, L"other.local");
  settings.Press(IDOK);
  EXPECT_FALSE(settings.IsOpen());
  EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetHttpProxyIP(), L"proxy.local");
  settings.DestroyWindow();
}

// Saving is all or nothing: one refused field must keep the valid ones from being stored as well.
TEST_F(LoginPopupsTest, SettingsStayOpenAndWriteNothingAfterARefusedField) {
  // The proxy rows appear only with this option on, and the proxy switch below makes the port box
  // 1004 editable. Both are set before the dialog opens, because the test expects them to be in
  // effect as soon as it is open.
  ConfigSelvoINIPeer::SetInt(L"CUSTOM", L"IS_SHOW_HTTP_PROXYSET", 1);
  CConfigSelvoINI::GetInstance()->SetDirPort(6605);
  CConfigSelvoINI::GetInstance()->SetHttpUseHttpProxy(1);
  Recorded<CDlgLoginSet> settings;
  ASSERT_TRUE(settings.Open());
  EXPECT_TRUE(settings.GetDlgItem(1004)->IsWindowVisible());
  EXPECT_TRUE(settings.GetDlgItem(1004)->IsWindowEnabled());
  // 7000 is a valid port on purpose. If the dialog stored fields one by one, this value would
  // reach the configuration before the empty proxy port is refused.
  settings.SetDlgItemText(1001, L"7000");
  settings.SetDlgItemText(1004, L"");  // not a whole number: the exchange refuses it
  {
    // The refusal comes from the data exchange, which shows its own message box instead of calling
    // ShowTip. The script has to be in place before the press, since Press does not return until
    // that box is answered.
    qt::ModalScript script;
    script.AnswerMessageBox(IDOK);
    settings.Press(IDOK);
  }
  EXPECT_TRUE(settings.IsOpen());
  EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetDirPort(), 6605);
  // The configuration is shared by the whole process, so the option is switched off again for the
  // tests that expect hidden proxy rows.
  ConfigSelvoINIPeer::SetInt(L"CUSTOM", L"IS_SHOW_HTTP_PROXYSET", 0);
  settings.DestroyWindow();
}

// ---- Password change and prompt ---------------------------------------------------

class PasswordChangeTest : public LoginPopupsTest {
 protected:
  void SetUp() override {
    LoginPopupsTest::SetUp();
    CVekClientApp::GetInstance()->SetAccountType(0);
    // Taken as a baseline before any reply is made, so TearDown compares with this count and does
    // not need it to be zero.
    liveMessages_ = wiroxhook::LiveMCMessages();
    // The password dialog is opened with this window as its parent.
    ASSERT_TRUE(frame_.CreateEx(0, AfxRegisterWndClass(0), L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr));
  }
  void TearDown() override {
    // Some tests may end before the dialog was created, hence the handle check. The dialog goes
    // before its parent frame, which would otherwise take it down first.
    if (change_.GetSafeHwnd()) change_.DestroyWindow();
    frame_.DestroyWindow();
    // A higher count than at the start means a reply was leaked, a lower one that something was
    // released twice.
    EXPECT_EQ(wiroxhook::LiveMCMessages(), liveMessages_) << "every reply is released once";
    LoginPopupsTest::TearDown();
  }
  // Fills the old, the new and the repeated password, in that order.
  void Type(const wchar_t* old, const wchar_t* fresh, const wchar_t* confirm) {
    change_.SetDlgItemText(1000, old);
    change_.SetDlgItemText(1001, fresh);
    change_.SetDlgItemText(1002, confirm);
  }
  // Builds a reply as the library would deliver it: result 0 gives a success message, any other
  // value, such as 72, a failure that carries the value as its reason. Whoever receives the
  // pointer has to release it, which TearDown checks by counting.
  static void* Message(int result) {
    wiroxhook::MCMessage message;
    message.type = result == 0 ? WIROX_MC_REPLY_SUCCESS : WIROX_MC_REPLY_FAILED;
    message.result = result;
    return wiroxhook::MakeMCMessage(message);
  }
  // The server's answer to the pending change, through the library's callback.
  void Reply(int result) {
    // The handled reply is recognised by one more tip than now, so tips from earlier steps do not
    // end the wait.
    const size_t shown = change_.tips.size();
    // The last open request handle is taken as the one belonging to the change just sent. An
    // ASSERT failing here leaves only this helper, not the calling test.
    ASSERT_TRUE(wiroxhook::PushMCReply(wiroxhook::OpenHandles("MCRequest").back(), Message(result)));
    // The reply may need several rounds of the message queue before its tip appears. The ten
    // seconds keep a lost reply from hanging the run; the caller's check of the tips then fails
    // instead.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (change_.tips.size() == shown && std::chrono::steady_clock::now() < deadline) qt::PumpUntilIdle();
  }
  static int ChangeCalls() {
    int calls = 0;
    // rfind with position 0 matches only at the start of the recorded call, so arguments after the
    // name do not matter. The comparison adds 1 for a match and 0 otherwise.
    for (const std::string& call : wiroxhook::Calls()) calls += call.rfind("WIROX_MCChangeUsrPwd", 0) == 0;
    return calls;
  }

  int liveMessages_ = 0;
  CWnd frame_;
  Recorded<CDlgModifyUsrPsw> change_;
};

TEST_F(PasswordChangeTest, FieldsAreCheckedBeforeAnythingReachesTheServer) {
  // Each row breaks one rule and names the tip it must give. Empty fields come first, then lengths
  // under 4 such as "abc", and finally two new passwords that differ only in the case of one
  // letter, which must count as different.
  struct Case {
    const wchar_t* old;
    const wchar_t* fresh;
    const wchar_t* confirm;
    CString tip;
  } cases[] = {
      {L"", L"abcd", L"abcd", T(33045)},
      {L"abcd", L"", L"abcd", T(33043)},
      {L"abcd", L"abcd", L"", T(33044)},
      {L"abc", L"abcd", L"abcd", L"T33046 4-16"},
      {L"abcd", L"abc", L"abc", L"T33047 4-16"},
      {L"abcd", L"abcde", L"abc", L"T33048 4-16"},
      {L"abcd", L"Secret1", L"secret1", T(33038)},
  };
  ASSERT_TRUE(change_.Open(&frame_));
  // Opening the dialog may have made library calls, so the record is emptied before the checks are
  // counted.
  wiroxhook::ClearCalls();
  for (const Case& c : cases) {
    change_.tips.clear();
    Type(c.old, c.fresh, c.confirm);
    change_.Press(IDOK);
    EXPECT_EQ(change_.tips, std::vector<CString>{c.tip}) << c.tip.GetString();
    // The fields are disabled while a request is pending, so an enabled box shows that none was
    // started.
    EXPECT_TRUE(change_.GetDlgItem(1001)->IsWindowEnabled());
  }
  EXPECT_EQ(ChangeCalls(), 0);

  // The three fields are valid this time, which leaves the account type as the only ground for
  // refusal.
  CVekClientApp::GetInstance()->SetAccountType(2);
  change_.tips.clear();
  Type(L"abcd", L"efgh", L"efgh");
  change_.Press(IDOK);
  EXPECT_EQ(change_.tips, std::vector<CString>{T(33050)});
  EXPECT_EQ(ChangeCalls(), 0);
}

TEST_F(PasswordChangeTest, AfterAChangeOnlyTheNewPasswordIsKept) {
  CLoginInfo* login = CLoginInfo::GetInstance();
  login->SetLogin(L"10.7.7.7", 6605, L"", L"henry");
  login->SetPasswordCheck(L"Old-Pass1");
  // A login remembered on disk holds the old password, so a successful change has to update this
  // entry as well as the login info in memory.
  CString remembered;
  ASSERT_TRUE(LoginRecordText::Make(L"henry", L"Old-Pass1", L"10.7.7.7", remembered));
  logintest::WriteList(kRememberedLoginSection, {remembered});

  ASSERT_TRUE(change_.Open(&frame_));
  Type(L"Old-Pass1", L"New-Pass2", L"New-Pass2");
  change_.Press(IDOK);
  // Checked before the reply arrives: the request is out, and the disabled field keeps the
  // operator from editing or sending a second change meanwhile.
  EXPECT_EQ(ChangeCalls(), 1);
  EXPECT_FALSE(change_.GetDlgItem(1000)->IsWindowEnabled()) << "waiting for the reply";
  Reply(0);
  EXPECT_EQ(change_.tips, std::vector<CString>{T(33036)});
  EXPECT_TRUE(change_.GetDlgItem(1000)->IsWindowEnabled());
  // The passwords must not stay readable in the window once the change is done.
  for (int id : {1000, 1001, 1002}) {
    CString text;
    change_.GetDlgItemText(id, text);
    EXPECT_TRUE(text.IsEmpty()) << id;
  }
  EXPECT_TRUE(login->IsLoginPassword(L"New-Pass2"));
  EXPECT_FALSE(login->IsLoginPassword(L"Old-Pass1"));
  const auto entries = logintest::ReadList(kRememberedLoginSection);
  // The entry is replaced in place; a second one would leave the old password in the list.
  ASSERT_EQ(entries.size(), 1u);
  LoginRecord record;
  ASSERT_TRUE(LoginRecordText::Parse(CMRUComboBox::ShownText(entries[0]), record));
  EXPECT_EQ(record.password, L"New-Pass2");
}

TEST_F(PasswordChangeTest, ARefusalNamesItsReasonAndKeepsTheOldPassword) {
  CLoginInfo::GetInstance()->SetPasswordCheck(L"Old-Pass1");
  ASSERT_TRUE(change_.Open(&frame_));
  Type(L"Wrong-Pass", L"New-Pass2", L"New-Pass2");
  change_.Press(IDOK);
  Reply(72);
  // The text for the reason, here result 72, comes first and the general failure text follows in
  // the same tip.
  EXPECT_EQ(change_.tips, std::vector<CString>{T(10525) + T(33037)});
  EXPECT_TRUE(CLoginInfo::GetInstance()->IsLoginPassword(L"Old-Pass1"));

  // A reply after the window gave up on its request is only released.
  change_.tips.clear();
  // This message skips the library callback and arrives when no request is pending. It reports
  // success, so acting on it would show as a tip or a changed password, and the live count in
  // TearDown shows whether it was released.
  change_.SendMessage(WM_CHANGE_PWD_REPLY, reinterpret_cast<WPARAM>(Message(0)), 0);
  EXPECT_TRUE(change_.tips.empty());
  EXPECT_TRUE(CLoginInfo::GetInstance()->IsLoginPassword(L"Old-Pass1"));
}

TEST_F(LoginPopupsTest, ThePromptWantsAPassword) {
  Recorded<CDlgInputPwd> prompt;
  prompt.SetTitle(L"Check");
  prompt.SetHint(T(10027));
  ASSERT_TRUE(prompt.Open());
  CString hint;
  prompt.GetDlgItemText(1691, hint);
  EXPECT_EQ(hint, T(10027));
  // Pressed with the box still empty: the prompt has to show its tip and stay open, so the caller
  // never gets an empty password through OK.
  prompt.Press(IDOK);
  EXPECT_EQ(prompt.tips, std::vector<CString>{T(39733)});
  EXPECT_TRUE(prompt.IsOpen());
  prompt.SetDlgItemText(1013, L"typed");
  prompt.Press(IDOK);
  EXPECT_FALSE(prompt.IsOpen());
  // The text is read after the window has hidden, so the dialog must keep its own copy.
  EXPECT_EQ(prompt.GetPassword(), L"typed");
  prompt.DestroyWindow();
}

// ---- Countdown notice ---------------------------------------------------------------

class CountedTip : public CDlgExpiredTip {
 public:
  // Counts how often the notice asked for the client's dialogs to be closed.
  int closedAll = 0;

  bool Open() {
    if (!Create(IDD, nullptr)) return false;
    ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
    return true;
  }
  CString ItemText(int id) {
    CString text;
    GetDlgItemText(id, text);
    return text;
  }

 protected:
  // Replaces the real closing with a count, so a test can run the countdown to its end without
  // losing its other windows.
  void CloseClientDialogs() override { ++closedAll; }
};

TEST_F(LoginPopupsTest, ASessionEndedByTheServerClosesTheClientAfterTenSeconds) {
  CountedTip tip;
  tip.SetMode(CDlgExpiredTip::MODE_SESSION_ENDED);
  tip.SetReason(7);
  ASSERT_TRUE(tip.Open());
  EXPECT_EQ(tip.ItemText(1076), T(50001));
  EXPECT_EQ(tip.ItemText(1077), L"T39653 10");
  // The notice opens at 10. After 1000 ms it shows 9, and after nine steps it shows 1; the tenth
  // step closes the client instead of showing 0. Pumping after each advance lets the timer message
  // be handled.
  for (int second = 9; second >= 1; --second) {
    clock_.Advance(1000);
    qt::PumpUntilIdle();
    EXPECT_EQ(tip.ItemText(1077), L"T39653 " + CString(std::to_wstring(second).c_str()));
    EXPECT_EQ(tip.closedAll, 0);
  }
  clock_.Advance(1000);
  qt::PumpUntilIdle();
  EXPECT_EQ(tip.closedAll, 1);
  EXPECT_FALSE(tip.IsWindowVisible());
  tip.DestroyWindow();
}

// An alarm's talk-back request leads with the alarm time, then the vehicle.
TEST_F(LoginPopupsTest, ATalkbackRequestNamesTheAlarmTimeAndVehicle) {
  CountedTip tip;
  tip.SetMode(CDlgExpiredTip::MODE_REQUEST);
  tip.SetText(L"B-10001");
  tip.SetText2(L"05:06:07");
  ASSERT_TRUE(tip.Open());
  EXPECT_EQ(tip.ItemText(1076), L"05:06:07 B-10001 " + T(39655));
  tip.DestroyWindow();
}

TEST_F(LoginPopupsTest, SessionEndedTextsByReason) {
  // Reasons 5 to 12 each have a text of their own. 4 and 0 lie outside that range and get the
  // general text 39659.
  const int texts[][2] = {{5, 50006}, {6, 50003}, {7, 50001}, {8, 50009}, {9, 50002},
                          {10, 50008}, {11, 50010}, {12, 50011}, {4, 39659}, {0, 39659}};
  for (const auto& pair : texts) EXPECT_EQ(CDlgExpiredTip::SessionEndedText(pair[0]), pair[1]) << pair[0];
}

TEST_F(LoginPopupsTest, CancellingTheInactivityNoticeRestartsTheInactivityPeriod) {
  // An old input time of 1 makes the restart visible: after Cancel it must equal the current tick
  // count.
  CVekClientApp::GetInstance()->SetLastInputTime(1);
  clock_.Advance(5000);
  CountedTip tip;
  tip.SetMode(CDlgExpiredTip::MODE_INACTIVE);
  ASSERT_TRUE(tip.Open());
  EXPECT_EQ(tip.ItemText(1076), T(50012));
  tip.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(CVekClientApp::GetInstance()->GetLastInputTime(), GetTickCount());
  EXPECT_EQ(tip.closedAll, 0);
  EXPECT_FALSE(tip.IsWindowVisible());
  tip.DestroyWindow();

  CountedTip waited;
  waited.SetMode(CDlgExpiredTip::MODE_INACTIVE);
  ASSERT_TRUE(waited.Open());
  // The ten seconds pass in a single jump here, and the client must still be closed exactly once.
  clock_.Advance(10000);
  qt::PumpUntilIdle();
  EXPECT_EQ(waited.closedAll, 1) << "waiting answers OK: the client closes";
  waited.DestroyWindow();
}

TEST_F(LoginPopupsTest, ARequestPostsTheValueToTheMainWindowOnlyOnOK) {
  // Stands in for the main window and notes the value of each accepted request before passing the
  // message on.
  class MainWnd : public CWnd {
   public:
    std::vector<WPARAM> accepted;

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_EXPIRED_TIP_ACCEPT) accepted.push_back(wParam);
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } main;
  ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // The notice finds its receiver through the application's main window, so this has to be set
  // before a request is accepted.
  app_.m_pMainWnd = &main;

  CountedTip declined;
  declined.SetMode(CDlgExpiredTip::MODE_REQUEST);
  declined.SetValue(41);
  declined.SetText(L"A-12345");
  ASSERT_TRUE(declined.Open());
  EXPECT_EQ(declined.ItemText(1076), L"A-12345 " + T(39655));
  // Letting the countdown run out counts as declining here, unlike the inactivity notice, where it
  // counts as OK.
  clock_.Advance(10000);
  qt::PumpUntilIdle();
  EXPECT_FALSE(declined.IsWindowVisible());
  declined.DestroyWindow();

  CountedTip accepted;
  accepted.SetMode(CDlgExpiredTip::MODE_REQUEST);
  accepted.SetValue(42);
  ASSERT_TRUE(accepted.Open());
  accepted.SendMessage(WM_COMMAND, IDOK, 0);
  // The value is posted, not sent, so it reaches the main window only when the queue is pumped.
  qt::PumpUntilIdle();
  // The list holds 42 alone, which also proves that the declined 41 was never posted.
  EXPECT_EQ(main.accepted, std::vector<WPARAM>{42});
  EXPECT_EQ(accepted.closedAll, 0);
  accepted.DestroyWindow();
  // The main window is a local object, so the application must drop its pointer before the object
  // goes away.
  app_.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

// The OK and Cancel buttons of the pop-ups around the login show their text only.
TEST_F(PasswordChangeTest, PopupButtonsAreTextOnly) {
  // The theme offers pictures for buttons, so a button that shows only text does so by choice and
  // not for lack of a picture. It is created before the dialogs so that they open under it.
  logintest::ButtonPictureTheme theme;
  Recorded<CDlgLoginSet> settings;
  Recorded<CDlgInputPwd> prompt;
  CountedTip tip;
  ASSERT_TRUE(settings.Open());
  ASSERT_TRUE(prompt.Open());
  ASSERT_TRUE(tip.Open());
  ASSERT_TRUE(change_.Open(&frame_));
  for (CWnd* dialog : std::vector<CWnd*>{&settings, &prompt, &tip, &change_}) {
    EXPECT_TRUE(logintest::IsTextOnlyButton(dialog, IDOK));
    EXPECT_TRUE(logintest::IsTextOnlyButton(dialog, IDCANCEL));
    dialog->DestroyWindow();
  }
}

}  // namespace

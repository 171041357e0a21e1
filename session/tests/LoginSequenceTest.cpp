/*
 * Drives the login sequence without a real server or login window: the tests supply the login
 * codes and the download results themselves. A fake view records what the sequence asks of it, and
 * its message window passes login, load and timer messages back to the sequence. Loader results
 * therefore take effect only once the queue is pumped. A login is pressed first, code 0 then
 * starts the loading, and the stages follow until the hand-over timer closes the view. The login
 * info, server flags and main window state are singletons that outlive a test, so tests set the
 * ones they rely on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LoginInfo.h"
#include "LoginSequence.h"
#include "SessionTestSupport.h"
#include "SvrConfig.h"
#include "SvrVersion.h"
#include "UserPrivilegeManger.h"
#include "VekClientApp.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "wirox_testhook.h"

namespace {

class FakeLoginView : public ILoginView {
 public:
  HWND GetLoginWnd() override { return window.hwnd(); }
  void ShowMessageTip(int textId) override { tips.push_back(textId); }
  void EnableLoginInput(bool enable) override { inputEnabled = enable; }
  void EnableLoginButton(bool enable) override { buttonEnabled = enable; }
  // Stores the number the next tip will have: with no tip shown yet it is 1. Had the focus moved
  // after the first tip, it would be 2.
  void FocusUserBox() override { focusBeforeTip = tips.size() + 1; }
  bool IsAutoLoginChecked() override { return false; }
  void RememberLogin(const CString& server, const CString& user) override { remembered = user + L"@" + server; }
  void SaveLoginRecord() override { ++saves; }
  void CloseWindow(int result) override { closedWith = result; }

  qt::MessageRecorder window;
  std::vector<int> tips;
  bool inputEnabled = true;
  bool buttonEnabled = true;
  size_t focusBeforeTip = 0;
  CString remembered;
  int saves = 0;
  // -1 means the window was never asked to close, since both IDOK and IDCANCEL are positive.
  int closedWith = -1;
};

class LoginSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sessiontest::UseTestFolders();
    wiroxhook::ClearCalls();
    // The login itself is answered by the tests, not by a server.
    wiroxhook::SetResult("WIROX_LoginDirSvr", 0);
    // Routes the messages as the real login window would. Returning nullopt gives no result of its
    // own, so the recorder still treats the message in its usual way.
    view.window.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_LOGIN_MSG) sequence.OnLoginMsg(static_cast<int>(wParam));
      if (message == WM_MSG_LOAD) sequence.OnLoadStage(static_cast<int>(wParam), lParam);
      if (message == WM_TIMER && wParam == TIMER_HAND_OVER) sequence.OnHandOverTimer();
      return std::nullopt;
    });
  }

  void TearDown() override { wiroxhook::ClearResults(); }

  // The default user name has blanks around it on purpose; later checks expect plain "admin". The
  // password is a local copy that the sequence receives by reference and must empty, even when it
  // refuses the login.
  void PressLogin(const wchar_t* user = L" admin ", const wchar_t* server = L"127.0.0.1") {
    CString password = L"pw";
    sequence.OnLoginButton(server, 6605, user, password);
    EXPECT_TRUE(password.IsEmpty()) << "the password is wiped once handed over";
  }

  // Keeps the part of each recorded call before the first blank, which is the function name. A
  // call without a blank is kept whole.
  std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const std::string& call : wiroxhook::Calls()) names.push_back(call.substr(0, call.find(' ')));
    return names;
  }

  bool Called(const char* name) {
    const auto names = CallNames();
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // The stages in the order the window received them. LOAD_START is left out because it asks for
  // the loading to begin and reports no result.
  std::vector<int> StagesSeen() {
    std::vector<int> stages;
    for (const qt::RecordedMessage& message : view.window.MessagesOf(WM_MSG_LOAD)) {
      if (message.wParam != LOAD_START) stages.push_back(static_cast<int>(message.wParam));
    }
    return stages;
  }

  FakeLoginView view;
  // Declared after the view because it holds a pointer to it: the view is built first and
  // destroyed last.
  CLoginSequence sequence{&view};
};

TEST_F(LoginSequenceTest, AnEmptyUserNameOrServerNeverReachesTheLibrary) {
  const struct {
    const wchar_t* user;
    const wchar_t* server;
    // Blanks and tabs alone count as empty, for the user as well as for the server.
    int tip;
  } cases[] = {{L"   ", L"127.0.0.1", 10108}, {L"admin", L"", 10109}, {L"admin", L" \t", 10109}};
  for (const auto& c : cases) {
    view.tips.clear();
    wiroxhook::ClearCalls();
    PressLogin(c.user, c.server);
    EXPECT_EQ(std::vector<int>{c.tip}, view.tips) << c.server;
    EXPECT_FALSE(Called("WIROX_LoginDirSvr"));
    EXPECT_FALSE(sequence.IsLoggingIn());
  }
}

TEST_F(LoginSequenceTest, PressingLoginAgainWhileConnectingCancels) {
  PressLogin();
  EXPECT_TRUE(sequence.IsLoggingIn());
  EXPECT_FALSE(view.inputEnabled);
  EXPECT_EQ(CString(L"admin"), CLoginInfo::GetInstance()->GetUserName());
  EXPECT_TRUE(CLoginInfo::GetInstance()->IsLoginPassword(L"pw"));
  // The same button serves both purposes, so a second press must end the running login rather than
  // start another.
  PressLogin();
  EXPECT_FALSE(sequence.IsLoggingIn());
  EXPECT_TRUE(view.inputEnabled);
  EXPECT_TRUE(Called("WIROX_LogoutDirSvr"));
}

TEST_F(LoginSequenceTest, LoginCodesGiveTheirTexts) {
  // Several codes share a text, such as 3 and 6 with 10118. The unknown code 99 gets 10120, the
  // same as code 1.
  struct Case {
    int code;
    int text;
  } cases[] = {{1, 10120}, {3, 10118}, {4, 10119}, {5, 10122}, {6, 10118}, {7, 10120}, {8, 10131},
               {9, 10132}, {10, 50008}, {11, 10120}, {14, 10120}, {15, 50013}, {99, 10120}};
  for (const Case& c : cases) {
    view.tips.clear();
    // Each failure code ends the login, so this press starts a new one; if the login were still
    // running, it would cancel it instead.
    PressLogin();
    sequence.OnLoginMsg(c.code);
    EXPECT_EQ(std::vector<int>{c.text}, view.tips) << c.code;
    EXPECT_FALSE(sequence.IsLoggingIn());
    EXPECT_TRUE(view.inputEnabled);
  }
  view.tips.clear();
  PressLogin();
  sequence.OnLoginMsg(3);
  EXPECT_EQ(1u, view.focusBeforeTip) << "the user box has the focus before the text shows";
  sequence.OnLoginMsg(1);
  EXPECT_EQ(1u, view.tips.size()) << "codes after the login ended change nothing";
  PressLogin();
  sequence.OnLoginMsg(2);
  // Only code 2 of the codes tried here neither ends the login nor moves it on to loading.
  EXPECT_TRUE(sequence.IsLoggingIn()) << "code 2 leaves the window connecting";
}

TEST_F(LoginSequenceTest, StagesRunInOrderAndHandOverWhenTheMainWindowIsReady) {
  // Timers follow this clock, so the seconds of the hand-over pass only through PumpFor and
  // without real waiting.
  qt::ManualClock clock;
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  // With all flags clear and no privileges, the optional parts of the loading drop out and the
  // list of stages is predictable.
  const int noMaps = 0;
  CSvrConfig::GetInstance()->SetFlags(&noMaps);
  CVekClientApp::GetInstance()->SetMainWndInitialised(0);
  PressLogin();
  // Code 0 means the login succeeded. From here the button is disabled, so the loading cannot be
  // cancelled by a second press.
  sequence.OnLoginMsg(0);
  ASSERT_TRUE(sequence.IsLoading());
  EXPECT_FALSE(view.buttonEnabled);
  EXPECT_EQ(CString(L"admin@127.0.0.1"), view.remembered);

  CLoadThread& loader = sequence.GetLoader();
  _GPSAppInfo info = {};
  info.nSvrBuild = 8211221;
  info.nClientVersion = 42;
  // The Do calls take the place of the library's download callbacks. Data comes with code 1, and
  // code 3 with no data ends the download. Each download opens the next one when its stage message
  // is handled, hence the pump between the steps.
  loader.DoAppInfo(1, &info);
  loader.DoAppInfo(3, nullptr);
  qt::PumpUntilIdle();
  EXPECT_TRUE(CVekClientApp::GetInstance()->IsUpgradeAvailable());
  loader.DoUserInfo(3, 0, nullptr);
  qt::PumpUntilIdle();
  loader.DoDownDevJson(3, nullptr, 0);
  qt::PumpUntilIdle();
  loader.DoArmShield(3, nullptr);
  qt::PumpUntilIdle();
  loader.DoDownDevStatusJsonCB(3, nullptr, 0);
  qt::PumpUntilIdle();

  // LOAD_MAY_MAP_SUC still appears although nothing was downloaded for it: the sequence reports
  // the skipped stage so that the next one can start.
  EXPECT_EQ((std::vector<int>{LOAD_APP_INFO_SUC, LOAD_USER_INFO_SUC, LOAD_DOWN_DEV_SUC, LOAD_DOWN_ARMSHILED_SUC,
                              LOAD_MAY_MAP_SUC, LOAD_DOWN_STATUS_SUC, LOAD_FINISHED}),
            StagesSeen())
      << "without the map capability the map tabs are skipped";
  const std::vector<std::string> opens = [this] {
    std::vector<std::string> found;
    for (const std::string& name : CallNames()) {
      if (name.find("Open") != std::string::npos) found.push_back(name);
    }
    return found;
  }();
  // WIROX_JsonOpenDown occurs three times, so the whole list is compared; looking for the name
  // alone would miss a lost or repeated download.
  EXPECT_EQ((std::vector<std::string>{"WIROX_DOWNOpenAppInfo", "WIROX_DEVOpenUserInfoDown", "WIROX_JsonOpenDown",
                                      "WIROX_DEVOpenArmShieldDown", "WIROX_JsonOpenDown", "WIROX_JsonOpenDown"}),
            opens);
  const uint32_t mask = CVekClientApp::GetInstance()->GetLoadStageMask();
  // The mask has one bit for each stage, at the position of the stage's number.
  EXPECT_TRUE(mask & (1u << LOAD_DOWN_DEV_SUC));
  EXPECT_TRUE(mask & (1u << LOAD_FINISHED));

  // Loading is complete, but for three seconds the main window is not ready, so the timer has to
  // keep checking without closing anything.
  qt::PumpFor(3000);
  EXPECT_EQ(-1, view.closedWith) << "the login window waits for the main window";
  CVekClientApp::GetInstance()->SetMainWndInitialised(1);
  qt::PumpFor(1000);
  EXPECT_EQ(IDOK, view.closedWith);
  EXPECT_EQ(1, CVekClientApp::GetInstance()->GetLoginResult());
}

TEST_F(LoginSequenceTest, AFailedLoadLogsOutAndLetsTheOperatorTryAgain) {
  PressLogin();
  sequence.OnLoginMsg(0);
  sequence.OnLoadStage(LOAD_FAILED, 0);
  EXPECT_EQ(std::vector<int>{10124}, view.tips);
  EXPECT_FALSE(sequence.IsLoggingIn());
  EXPECT_TRUE(view.inputEnabled);
  // The second failure arrives when the login is already over, as a message still waiting in the
  // queue could.
  view.tips.clear();
  sequence.OnLoadStage(LOAD_FAILED, 0);
  EXPECT_TRUE(view.tips.empty()) << "stages after the login ended are ignored";
}

// The drive-status download of a version-2 server may fail after the last
// stage armed the hand-over: the main window then never opens.
TEST_F(LoginSequenceTest, ALoadThatFailsAfterTheLastStageNeverHandsOver) {
  qt::ManualClock clock;
  CVekClientApp::GetInstance()->SetMainWndInitialised(0);
  PressLogin();
  sequence.OnLoginMsg(0);
  ASSERT_TRUE(sequence.IsLoading());
  // The finished stage arms the hand-over timer, and the failure right after it has to stop that
  // timer again.
  sequence.OnLoadStage(LOAD_FINISHED, 0);
  sequence.OnLoadStage(LOAD_FAILED, 0);
  EXPECT_EQ(std::vector<int>{10124}, view.tips);
  EXPECT_FALSE(sequence.IsLoggingIn());
  // The main window becomes ready only after the failure. A timer left running would now close the
  // login window with IDOK within these three seconds.
  CVekClientApp::GetInstance()->SetMainWndInitialised(1);
  qt::PumpFor(3000);
  EXPECT_EQ(-1, view.closedWith) << "the login window stays for another try";
  EXPECT_TRUE(view.inputEnabled);
}

}  // namespace

// The login window against qorvi-sim on a free loopback port: a login that
// loads the fleet and hands over, a wrong password and a server that is gone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgLogin.h"
#include "Fleet.h"
#include "LoginWindowTestSupport.h"
#include "SimServer.h"
#include "VMgrVehicle.h"
#include "VekClientApp.h"
#include "qt/Pump.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

namespace fs = std::filesystem;
using logintest::T;
constexpr const char* kPassword = "Tidal-Quay-42";
constexpr int kVehicles = 40;

// The real login window with only its message box replaced, so that a failing login cannot block
// the test.
class SimLogin : public CDlgLogin {
 public:
  std::vector<CString> tips;
  // A set, because several messages may leave the window on the same step; only which steps were
  // shown matters.
  std::set<int> steps;

  int ShowTip(const CString& text, int) override {
    tips.push_back(text);
    return IDOK;
  }
  // Every step the window shows, as each stage message is handled.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The base class handles the message first, so the step read afterwards is the one this
    // message led to.
    const LRESULT result = CDlgLogin::WindowProc(message, wParam, lParam);
    if (message == WM_LOGIN_MSG || message == WM_MSG_LOAD) steps.insert(GetProgressStep());
    return result;
  }
  // The user and server boxes are set through their windows and the password by its id. The server
  // is always the loopback address; the port comes from the configuration.
  void Type(const wchar_t* user, const wchar_t* password) {
    GetDlgItem(1384)->SetWindowText(user);
    SetDlgItemText(1013, password);
    GetDlgItem(1096)->SetWindowText(L"127.0.0.1");
  }
};

// Pumps until the condition holds; the far end answers over the network.
bool PumpUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    qt::PumpUntilIdle();
    std::this_thread::yield();
  }
  return true;
}

class LoginWindowSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.SetRegistryKey(L"QorviLoginTest");
    logintest::PrepareLoginTest();
    // The process id keeps test runs at the same time from sharing a folder.
    dir_ = fs::temp_directory_path() / ("login-sim-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    wiroxhook::SetPinFile((dir_ / "pins").string());
    qorvisim::SimOptions options;
    // Port 0 lets the system pick a free port, which is known only after Start. The configuration
    // therefore takes it from Port() further down.
    options.port = 0;
    options.dataDir = (dir_ / "sim").string();
    options.settings.pushIntervalMs = 0;
    options.settings.alarmPerMille = 0;
    sim_ = std::make_unique<qorvisim::SimServer>(qorvisim::Fleet::Generate(kVehicles, 11, kPassword), options);
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    WIROX_Initialize(0);
    CConfigSelvoINI::GetInstance()->SetDirPort(sim_->Port());
    // Holds the login window open after loading, so a test decides itself when the hand-over may
    // happen.
    CVekClientApp::GetInstance()->SetMainWndInitialised(0);
  }
  void TearDown() override {
    // The window goes first, while the server it may still be connected to is running. The folder
    // is removed last, when the simulator no longer uses it.
    if (login_.GetSafeHwnd()) login_.DestroyWindow();
    sim_.reset();
    fs::remove_all(dir_);
  }
  void Open() {
    ASSERT_TRUE(login_.Create(CDlgLogin::IDD, nullptr));
    login_.ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
  }

  CWinApp app_{L"QorviLoginTest"};
  fs::path dir_;
  std::unique_ptr<qorvisim::SimServer> sim_;
  SimLogin login_;
};

TEST_F(LoginWindowSimTest, LogsInShowsTheStagesAndHandsOver) {
  Open();
  login_.Type(L"admin", CString(kPassword));
  login_.SendMessage(WM_COMMAND, IDOK, 0);
  // A tip ends the wait too, so a refused login is reported at once with its text instead of after
  // 30 seconds.
  ASSERT_TRUE(PumpUntil(
      [&] { return login_.GetProgressStep() == CDlgLogin::kProgressSteps || !login_.tips.empty(); }));
  EXPECT_TRUE(login_.tips.empty()) << (login_.tips.empty() ? "" : CStringA(login_.tips[0]).GetString());
  // At least 40 vehicles and not exactly 40, since vehicles loaded by an earlier test in the same
  // process are still counted.
  EXPECT_GE(CVMgrVehicle::GetInstance()->GetCount(), kVehicles) << "the registries of a process only grow";
  // Reaching the last step is not enough: a skipped stage would leave a gap in this set.
  EXPECT_EQ(login_.steps, (std::set<int>{2, 3, 4, 5, 6, 7, CDlgLogin::kProgressSteps})) << "every stage was shown";

  // Only now may the window close, which shows that the hand-over waited for the main window.
  CVekClientApp::GetInstance()->SetMainWndInitialised(1);
  ASSERT_TRUE(PumpUntil([&] { return !login_.IsWindowVisible(); }));
  EXPECT_EQ(CVekClientApp::GetInstance()->GetLoginResult(), 1);
  EXPECT_EQ(CVekClientApp::GetInstance()->GetLoginUserName(), L"admin");
}

TEST_F(LoginWindowSimTest, AWrongPasswordAndAnUnknownUserAreToldApart) {
  const struct {
    const wchar_t* user;
    int text;
  } cases[] = {{L"admin", 10119}, {L"nobody", 10118}};
  Open();
  // Both cases use the same window, so the second also shows that a login can be tried again after
  // a refusal.
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.user).GetString());
    login_.tips.clear();
    login_.Type(c.user, L"not-the-password");
    login_.SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !login_.tips.empty(); }));
    EXPECT_EQ(login_.tips, std::vector<CString>{T(c.text)});
    EXPECT_FALSE(login_.GetSequence().IsLoggingIn());
    // The progress display must be back at its start, not left at the step where the login failed.
    EXPECT_EQ(login_.GetProgressStep(), 0);
  }
}

TEST_F(LoginWindowSimTest, AStoppedServerGivesTheNetworkText) {
  // Stopped after SetUp stored its port, so the login goes to an address where nothing answers any
  // more.
  sim_->Stop();
  Open();
  login_.Type(L"admin", CString(kPassword));
  login_.SendMessage(WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(PumpUntil([&] { return !login_.tips.empty(); }));
  EXPECT_EQ(login_.tips, std::vector<CString>{T(10120)});
  EXPECT_EQ(login_.GetSequence().IsLoggingIn(), false);
}

}  // namespace

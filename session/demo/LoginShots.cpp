// Shows the login window on an empty desktop and writes a screenshot, idle
// with a remembered user or while it loads a large fleet from an in-process
// qorvi-sim, or the small windows around it (settings, password change and
// prompt, countdown notice) side by side:
// QORVI_LOGIN_SHOT=<english|chinese>,<idle|loading|popups> qorvi-login-shots <out.png>
#include <afxwin.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ConfigSelvoINI.h"
#include "DlgExpiredTip.h"
#include "DlgInputPwd.h"
#include "DlgLogin.h"
#include "DlgLoginSet.h"
#include "DlgModifyUsrPsw.h"
#include "Fleet.h"
#include "Language.h"
#include "LogUtility.h"
#include "LoginRecord.h"
#include "PathManager.h"
#include "SimServer.h"
#include "UIManager.h"
#include "VMgrVehicle.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

namespace fs = std::filesystem;
// The program sets up a throwaway profile in a temporary directory, starts the simulator on it and
// stores a remembered login, all before the first window exists, because the windows read these
// settings while they are created. It then takes one of two paths: ShootPopups, or the login
// window with an optional real login. Both let the message loop run until the windows have
// painted, save the virtual desktop as a PNG, then stop the simulator and delete the directory.
// The exit code tells whether the picture was written.
constexpr const char* kPassword = "Shot-Harbour-9";
constexpr int kDesktopWidth = 560;
constexpr int kDesktopHeight = 420;

// A tip is printed and answered with OK at once, because nobody is there to close a message box
// and the run would wait on it.
class ShotLogin : public CDlgLogin {
 protected:
  int ShowTip(const CString& text, int) override {
    fprintf(stderr, "login tip: %s\n", CStringA(text).GetString());
    return IDOK;
  }
};

// Draining the queue once is not enough: timers and results from other threads arrive later, so it
// is drained again about every 10 ms until the span is over. The wait can overrun by the last
// pass.
void PumpFor(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    qt::PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void RememberAdmin(const CString& server) {
  // The lists go through the profile of the current CWinApp, so the app object and its registry
  // key must be set up first. Add changes only the list in memory; WriteList stores it. Nothing is
  // read beforehand, so each list is written with this single entry.
  CString entry;
  LoginRecordText::Make(L"admin", CString(kPassword), server, entry);
  CRecentFileList remembered(1, CMRUComboBox::ProfileSectionOf(kRememberedLoginSection), L"#%d", 30, 30);
  remembered.Add(entry);
  remembered.WriteList();
  CRecentFileList users(1, CMRUComboBox::ProfileSectionOf(L"user"), L"#%d", 30, 30);
  users.Add(L"admin");
  users.WriteList();
  CRecentFileList servers(1, CMRUComboBox::ProfileSectionOf(L"ip"), L"#%d", 30, 30);
  servers.Add(server);
  servers.WriteList();
}

// Places a created pop-up at (x, y) and shows it.
void ShowAt(CWnd& popup, int x, int y) {
  CRect rect;
  popup.GetWindowRect(&rect);
  popup.MoveWindow(x, y, rect.Width(), rect.Height());
  popup.ShowWindow(SW_SHOW);
}

// The four pop-ups around the login on one desktop.
bool ShootPopups(const char* path) {
  // Replaces the smaller desktop set in main; the frame alone reaches to 460 + 420 = 880 across
  // and 230 + 270 = 500 down.
  qw::SetVirtualDesktopSize(900, 520);
  CDlgLoginSet settings;
  // Server, title, mode and reason are set before Create, since a dialog runs its initialisation
  // inside that call.
  settings.SetServer(L"127.0.0.1");
  CDlgInputPwd prompt;
  prompt.SetTitle(L"Qorvi");
  CDlgExpiredTip tip;
  tip.SetMode(CDlgExpiredTip::MODE_SESSION_ENDED);
  tip.SetReason(7);
  CWnd frame;
  CDlgModifyUsrPsw change;
  // The chain stops at the first failure. The frame has to exist before the password dialog, which
  // is created with it as parent.
  if (!settings.Create(CDlgLoginSet::IDD, nullptr) || !prompt.Create(CDlgInputPwd::IDD, nullptr) ||
      !tip.Create(CDlgExpiredTip::IDD, nullptr) ||
      !frame.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, 460, 230, 420, 270, nullptr, nullptr) ||
      !change.Create(CDlgModifyUsrPsw::IDD, &frame)) {
    return false;
  }
  ShowAt(settings, 20, 20);
  ShowAt(prompt, 460, 20);
  ShowAt(tip, 20, 300);
  change.ShowWindow(SW_SHOW);
  PumpFor(std::chrono::milliseconds(300));
  const bool written = qw::ScreenshotDesktopPng(path);
  // The password dialog goes before its frame: destroying a parent first would take the dialog's
  // window along with it.
  for (CWnd* window : {static_cast<CWnd*>(&change), &frame, static_cast<CWnd*>(&tip), static_cast<CWnd*>(&prompt),
                       static_cast<CWnd*>(&settings)}) {
    window->DestroyWindow();
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* shot = getenv("QORVI_LOGIN_SHOT");
  const std::string kind = shot != nullptr ? shot : "english,idle";
  // The language counts only at the start of the text, the kind of shot anywhere in it:
  // "chinese,loading" gives both. Other words fall back to English and the idle window.
  const bool chinese = kind.rfind("chinese", 0) == 0;
  const bool loading = kind.find("loading") != std::string::npos;

  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/login-shots-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  setenv("XDG_CONFIG_HOME", (dir / "appdata").c_str(), 1);
  const CString folder((dir.string() + "/").c_str());
  CConfigSelvoINI::GetInstance()->SetFolder(folder, folder);
  CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\" + (chinese ? L"chinese" : L"english"));
  CUIManager::Instance().SetThemeFolder(GetCurThemeFolder());
  qw::SetVirtualDesktopSize(kDesktopWidth, kDesktopHeight);
  CWinApp app(L"QorviLoginShots");
  app.SetRegistryKey(L"QorviLoginShots");
  wiroxhook::SetPinFile((dir / "pins").string());

  qorvisim::SimOptions options;
  // Port 0 lets the system pick a free port. The real one is known only after Start, which is why
  // it is stored in the configuration further down.
  options.port = 0;
  options.dataDir = (dir / "sim").string();
  options.settings.pushIntervalMs = 0;
  qorvisim::SimServer sim(qorvisim::Fleet::Generate(loading ? 60000 : 10, 5, kPassword), options);
  std::string error;
  if (!sim.Start(&error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  WIROX_Initialize(0);
  CConfigSelvoINI::GetInstance()->SetDirPort(sim.Port());
  RememberAdmin(L"127.0.0.1");

  if (kind.find("popups") != std::string::npos) {
    const bool popups = ShootPopups(argv[1]);
    sim.Stop();
    // With an error code remove_all reports a failure instead of throwing, so a leftover directory
    // does not change the exit code.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return popups ? 0 : 1;
  }
  ShotLogin login;
  if (!login.Create(CDlgLogin::IDD, nullptr)) return 1;
  CRect window;
  login.GetWindowRect(&window);
  // Centres the window: one 400 pixels wide would get x = (560 - 400) / 2 = 80.
  login.MoveWindow((kDesktopWidth - window.Width()) / 2, (kDesktopHeight - window.Height()) / 2, window.Width(),
                   window.Height());
  login.ShowWindow(SW_SHOW);
  PumpFor(std::chrono::milliseconds(300));
  if (loading) {
    // Has the effect of pressing the login button. The login goes on after this call returns, so
    // the loop below must keep the messages flowing.
    login.SendMessage(WM_COMMAND, IDOK, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Both conditions are needed: the progress has reached step 4 and vehicles have begun to
    // arrive. After 60 seconds the shot is taken anyway, and the line on stderr shows how far the
    // login came.
    while (!(login.GetProgressStep() >= 4 && CVMgrVehicle::GetInstance()->GetCount() > 0) &&
           std::chrono::steady_clock::now() < deadline) {
      qt::PumpUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    PumpFor(std::chrono::milliseconds(600));
    fprintf(stderr, "progress step %d, %d vehicles\n", login.GetProgressStep(), CVMgrVehicle::GetInstance()->GetCount());
  }
  // Repaints the window and all its children at once, so the picture does not catch a half-drawn
  // state.
  login.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  qt::PumpUntilIdle();
  const bool written = qw::ScreenshotDesktopPng(argv[1]);
  login.DestroyWindow();
  sim.Stop();
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return written ? 0 : 1;
}

// qorvi-client-e2e <screenshot.png>: runs the client against an in-process
// qorvi-sim on a free loopback port. A scripted operator fills the login
// window and logs in; once the main window shows its panes, the device tree
// is checked to show every company and vehicle of the fleet, a screenshot of
// the window is written and the window is closed, which shuts the client down
// in order. Before the screenshot a vehicle of the tree is taken offline in
// the sim and must turn grey after the status push that says so. Exits
// non-zero when any of that does not happen.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "ConfigSelvoINI.h"
#include "DevCtrlMgr.h"
#include "DlgPaneDev.h"
#include "LoginWindowRunner.h"
#include "ScriptedLogin.h"
#include "SimServer.h"
#include "TrakonDlg.h"
#include "UiThreadCall.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VekClientApp.h"
#include "qw/Presenter.h"
#include "jobhive.h"
#include "wirox_testhook.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "Amber-Quay-41";
constexpr int kVehicles = 60;
constexpr int kWaitSeconds = 120;

uint16_t g_port = 0;
int g_previousPort = -1;
std::atomic<bool> g_shot{false};

// What the device tree shows, counted on the UI thread.
struct TreeCount {
  int companies = 0;
  int vehicles = 0;
  std::atomic<bool> done{false};
};
TreeCount g_tree;
int g_expectedCompanies = 0;
int g_expectedVehicles = 0;

void CountItems(CWndTree& tree, HTREEITEM parent) {
  for (HTREEITEM item = tree.GetChildItem(parent); item != nullptr; item = tree.GetNextSiblingItem(item)) {
    if (tree.GetItemType(item) == 3) ++g_tree.vehicles;
    CountItems(tree, item);
  }
}

void CountTree(void*) {
  if (CDlgPaneDev* pane = CDlgPaneDev::GetInstance()) {
    CWndTree& tree = pane->GetTree();
    for (HTREEITEM item = tree.GetChildItem(tree.GetRootItem()); item != nullptr; item = tree.GetNextSiblingItem(item)) {
      if (tree.GetItemType(item) == 2) ++g_tree.companies;
    }
    CountItems(tree, tree.GetRootItem());
  }
  g_tree.done = true;
}

bool TreeShowsTheFleet() {
  JOBHIVE_AddMainThreadTaskCB(nullptr, &CountTree, 127);
  for (int tenth = 0; tenth < 100 && !g_tree.done; ++tenth) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (g_tree.companies == g_expectedCompanies && g_tree.vehicles == g_expectedVehicles) return true;
  std::fprintf(stderr, "qorvi-client-e2e: the device tree shows %d companies and %d vehicles, not %d and %d\n",
               g_tree.companies, g_tree.vehicles, g_expectedCompanies, g_expectedVehicles);
  return false;
}

qorvisim::SimServer* g_sim = nullptr;

// The tree's first online vehicle, made visible as an operator would.
CVehicleBase* ShowAnOnlineVehicle() {
  CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
  if (pane == nullptr) return nullptr;
  CWndTree& tree = pane->GetTree();
  std::vector<HTREEITEM> pending{tree.GetRootItem()};
  while (!pending.empty()) {
    const HTREEITEM parent = pending.back();
    pending.pop_back();
    for (HTREEITEM item = tree.GetChildItem(parent); item != nullptr; item = tree.GetNextSiblingItem(item)) {
      auto* vehicle = tree.GetItemType(item) == 3 ? reinterpret_cast<CVehicleBase*>(tree.GetItemData(item)) : nullptr;
      if (vehicle != nullptr && vehicle->IsOnline()) {
        tree.EnsureVisible(item);
        return vehicle;
      }
      pending.push_back(item);
    }
  }
  return nullptr;
}

// Whether the tree's refresh has given the vehicle's row an offline image.
bool ShowsGrey(const std::string& idno, int vehicleId) {
  CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
  if (pane == nullptr || vehicle == nullptr || vehicle->IsOnline()) return false;
  CDevCtrlMgr* manager = CDevCtrlMgr::GetInstance();
  const HTREEITEM item = manager->FindTreeItem(&pane->GetTree(), vehicleId);
  int image = -1, selected = -1;
  if (item == nullptr || !pane->GetTree().GetItemImage(item, image, selected)) return false;
  return CDevCtrlMgr::IsOfflineImage(image);
}

// The sim takes a vehicle that the tree shows online offline: its row must
// turn grey once that status push has come through (the tree refreshes
// its visible rows every few seconds).
bool OfflineVehicleTurnsGrey() {
  int vehicleId = -1;
  std::string idno;
  OnUiThread([&] {
    if (CVehicleBase* vehicle = ShowAnOnlineVehicle()) {
      vehicleId = vehicle->GetId();
      idno = vehicle->GetMainDevIdno();
    }
  });
  if (vehicleId < 0) {
    std::fprintf(stderr, "qorvi-client-e2e: the device tree shows no online vehicle\n");
    return false;
  }
  g_sim->SetOnline(idno, false);
  bool grey = false;
  int waited = 0;
  for (; waited < 300 && !grey; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    OnUiThread([&] { grey = ShowsGrey(idno, vehicleId); });
  }
  if (!grey) {
    std::fprintf(stderr, "qorvi-client-e2e: vehicle %s did not turn grey within 30 s offline\n", idno.c_str());
    return false;
  }
  std::printf("qorvi-client-e2e: vehicle %s shows grey after %.1f s offline\n", idno.c_str(), waited / 10.0);
  // Long enough for the group counters' delayed recount and a repaint
  // before the screenshot.
  std::this_thread::sleep_for(std::chrono::seconds(4));
  return true;
}

// The operator's login, remembering the port the settings held before it.
class CPortKeepingLogin : public CScriptedLogin {
 public:
  using CScriptedLogin::CScriptedLogin;

 protected:
  BOOL OnInitDialog() override {
    g_previousPort = CConfigSelvoINI::GetInstance()->GetDirPort();
    return CScriptedLogin::OnInitDialog();
  }
};

void RunScriptedLogin() {
  CPortKeepingLogin dialog(g_port, kPassword);
  RunLoginDialog(dialog);
}

// Waits (real time: this drives a real program) for the main window to be up
// and logged in, lets it paint, screenshots it and closes it.
void WatchMainWindow(std::string path) {
  for (int tenth = 0; tenth < kWaitSeconds * 10; ++tenth) {
    CTrakonDlg* main = CTrakonDlg::GetMainDlg();
    HWND hwnd = main != nullptr ? main->GetSafeHwnd() : nullptr;
    if (hwnd != nullptr && CVekClientApp::GetInstance()->GetLoginResult() != 0 && IsWindowVisible(hwnd)) {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      qw::SyncPresenter();
      const bool treeShown = TreeShowsTheFleet();
      const bool offlineShown = OfflineVehicleTurnsGrey();
      qw::SyncPresenter();
      g_shot = qw::ScreenshotWindow(hwnd, path.c_str()) && treeShown && offlineShown;
      PostMessageW(hwnd, WM_CLOSE, 0, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::fprintf(stderr, "qorvi-client-e2e: the main window did not come up\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qorvi-client-e2e <screenshot.png>\n");
    return 2;
  }
  qw::StartPresenter();
  const fs::path dir = fs::temp_directory_path() / ("qorvi-client-e2e-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  wiroxhook::SetPinFile((dir / "pins").string());
  qorvisim::SimOptions options;
  options.port = 0;
  options.dataDir = (dir / "sim").string();
  // The vehicle-status channel: its pushes carry each device's online state.
  options.settings.build = 8211220;
  qorvisim::Fleet fleet = qorvisim::Fleet::Generate(kVehicles, 7, kPassword);
  qorvisim::SimServer sim(fleet, options);
  std::string error;
  if (!sim.Start(&error)) {
    std::fprintf(stderr, "qorvi-client-e2e: qorvi-sim did not start: %s\n", error.c_str());
    return 1;
  }
  g_port = sim.Port();
  g_sim = &sim;
  g_expectedVehicles = static_cast<int>(fleet.vehicles.size());
  for (const qorvisim::SimGroup& group : fleet.groups) g_expectedCompanies += group.parent == 0 ? 1 : 0;

  CVekClientApp* app = CVekClientApp::GetInstance();
  app->SetLoginRunner(&RunScriptedLogin);
  std::thread watcher(WatchMainWindow, std::string(argv[1]));
  AfxWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
  watcher.join();
  if (g_previousPort >= 0) CConfigSelvoINI::GetInstance()->SetDirPort(g_previousPort);
  qw::StopPresenter();
  sim.Stop();
  fs::remove_all(dir);
  if (!g_shot) {
    std::fprintf(stderr, "qorvi-client-e2e: no screenshot\n");
    return 1;
  }
  std::printf("qorvi-client-e2e: logged in, screenshot %s, shut down\n", argv[1]);
  return 0;
}

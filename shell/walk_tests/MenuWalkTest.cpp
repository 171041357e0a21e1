// The running client logged in to an in-process qorvi-sim over the default
// fleet, every menu the operator opens walked item by item: the device tree's
// menus of a vehicle of each kind, of a company and of a channel, an alarm
// row's menu, a live video cell's menu and the top bar's menus. Each item chosen
// must open a window, ask the operator, send a request through the client
// library, start a program, change the settings or change what the main window
// shows; the few that have nothing of that kind to show are named below with
// the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <unistd.h>

#include "CellWindows.h"
#include "ConfigSelvoINI.h"
#include "CxMenuButton.h"
#include "DevCtrlMgr.h"
#include "DlgPaneDev.h"
#include "DlgPaneEvent.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "DlgTopTag.h"
#include "DlgVoIP.h"
#include "Fleet.h"
#include "LayoutMgr.h"
#include "LoginWindowRunner.h"
#include "MenuCommandIds.h"
#include "PVFrameWnd.h"
#include "PVPlay.h"
#include "PVRealPlay.h"
#include "ScriptedLogin.h"
#include "SimServer.h"
#include "TestDataDir.h"
#include "TrakonDlg.h"
#include "UiThreadCall.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VekClientApp.h"
#include "VideoRecord.h"
#include "jobhive.h"
#include "qt/ProcessRecorder.h"
#include "qw/ModalAnswers.h"
#include "qw/Paths.h"
#include "qw/Presenter.h"
#include "qw/Profile.h"
#include "wirox_testhook.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "Slate-Wharf-27";
constexpr auto kLoginWait = std::chrono::seconds(120);
// An alarm type the alarm plug-in of the program folder lists.
constexpr int kWalkAlarmType = 2;

// Items that, chosen in this walk, leave nothing the walk can see, by the
// menu's owner, and why.
const std::map<std::pair<std::string, UINT>, const char*> kQuietItems = {
    {{"video", 32913}, "the display mode the cells already have"},
    {{"video", 32910}, "the display ratio the cells already have"},
};

uint16_t g_port = 0;

void RunScriptedLogin() {
  CScriptedLogin dialog(g_port, kPassword);
  RunLoginDialog(dialog);
}

struct MenuItem {
  UINT id;
  std::wstring text;
};

// Lists the enabled commands of a menu, its sub-menus' included.
void ListItems(HMENU menu, const std::wstring& prefix, std::vector<MenuItem>* items) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 255, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
    if (state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) continue;
    if (HMENU sub = GetSubMenu(menu, position)) {
      ListItems(sub, prefix + text + L" > ", items);
    } else {
      items->push_back({GetMenuItemID(menu, position), prefix + text});
    }
  }
}

// Answers the operator's choices while the walk runs: the first menu that
// opens is listed and closed, or answered with the item to try; any other
// choice (a message box, a file dialog, a further menu) is counted and
// cancelled. The menu itself is the one its owner is told of as it opens.
class Operator {
 public:
  void ListNextMenu() { Reset(0); }
  void ChooseInNextMenu(UINT id) { Reset(id); }
  const std::vector<MenuItem>& Listed() const { return listed_; }
  bool MenuOpened() const { return menuTaken_; }
  int Choices() const { return choices_; }
  const std::vector<std::wstring>& Dialogs() const { return dialogs_; }

  void Opening(HMENU menu) {
    if (opening_ == nullptr) opening_ = menu;
  }
  // A window of the program's own that the item opened, told to close as
  // its Cancel button would (once a modal one's loop runs).
  void DialogStarting(HWND dialog) {
    if ((GetWindowLongPtrW(dialog, GWL_STYLE) & WS_CHILD) != 0) return;
    wchar_t title[128] = {};
    GetWindowTextW(dialog, title, 127);
    if (closing_) {
      // A question of a window being closed: the operator says yes.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return;
    }
    dialogs_.push_back(title);
    opened_.insert(dialog);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
  // From the close on, what the window asks (keep changes, stop a transfer)
  // is answered as an operator who wants it closed answers.
  void Closing(HWND dialog) {
    if (opened_.count(dialog) != 0) closing_ = true;
  }

  std::optional<qw::ModalAnswer> Answer(const qw::ModalRequest& request) {
    qw::ModalAnswer cancel;
    cancel.cancel = true;
    if (request.kind == qw::ModalKind::Menu && !menuTaken_) {
      menuTaken_ = true;
      if (choose_ == 0) {
        if (opening_ != nullptr) ListItems(opening_, L"", &listed_);
        return cancel;
      }
      qw::ModalAnswer chosen;
      chosen.result = static_cast<int>(choose_);
      return chosen;
    }
    ++choices_;
    if (closing_ && request.kind == qw::ModalKind::MessageBox) {
      qw::ModalAnswer yes;
      const UINT buttons = request.style & 0xF;
      yes.result = buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
      return yes;
    }
    return cancel;
  }

 private:
  void Reset(UINT id) {
    choose_ = id;
    menuTaken_ = false;
    opening_ = nullptr;
    choices_ = 0;
    listed_.clear();
    dialogs_.clear();
    opened_.clear();
    closing_ = false;
  }
  UINT choose_ = 0;
  bool menuTaken_ = false;
  HMENU opening_ = nullptr;
  int choices_ = 0;
  std::vector<MenuItem> listed_;
  std::vector<std::wstring> dialogs_;
  std::set<HWND> opened_;
  bool closing_ = false;
};

Operator g_operator;
HHOOK g_menuHook = nullptr;
HHOOK g_closeHook = nullptr;

LRESULT CALLBACK WatchCloses(int code, WPARAM wParam, LPARAM lParam) {
  const auto* taken = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && taken != nullptr && taken->message == WM_COMMAND && LOWORD(taken->wParam) == IDCANCEL) {
    g_operator.Closing(taken->hwnd);
  }
  return CallNextHookEx(g_closeHook, code, wParam, lParam);
}

LRESULT CALLBACK WatchMenus(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent != nullptr && sent->message == WM_INITMENUPOPUP) {
    g_operator.Opening(reinterpret_cast<HMENU>(sent->wParam));
  }
  if (code == HC_ACTION && sent != nullptr && sent->message == WM_INITDIALOG) g_operator.DialogStarting(sent->hwnd);
  return CallNextHookEx(g_menuHook, code, wParam, lParam);
}

// What the operator can see or the far end can receive, taken before and
// after an item is chosen.
struct Scene {
  std::set<HWND> windows;   // visible top-level windows
  std::string layout;       // visible windows of the main window and their places
  size_t calls = 0;         // calls of the client library
  std::string settings;     // the configuration file
  std::string video;        // what the video cells play, and the local recordings
  size_t files = 0;         // files the client keeps (recordings, pictures, folders)
  int alarms = 0;           // rows of the alarm list
};

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> found;
  EnumWindows(
      [](HWND hwnd, LPARAM user) -> BOOL {
        if (IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(user)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string LayoutOf(HWND main) {
  std::ostringstream out;
  EnumChildWindows(
      main,
      [](HWND hwnd, LPARAM user) -> BOOL {
        if (!IsWindowVisible(hwnd)) return TRUE;
        if (auto* voice = dynamic_cast<CDlgVoIP*>(CWnd::FromHandlePermanent(hwnd))) {
          *reinterpret_cast<std::ostringstream*>(user) << "voice " << voice->IsRunning() << ',' << voice->GetMode()
                                                       << ',' << voice->GetCurDevId() << ';';
        }
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        *reinterpret_cast<std::ostringstream*>(user) << hwnd << ' ' << rect.left << ',' << rect.top << ','
                                                     << rect.right << ',' << rect.bottom << ';';
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out.str();
}

std::string ReadFile(const CString& path) {
  std::ifstream in(qw::WideToUtf8(std::wstring(path.GetString())));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string VideoState() {
  std::ostringstream out;
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  CDlgPaneView* view = preview != nullptr ? preview->GetCurrentPane() : nullptr;
  for (int i = 0; view != nullptr && i < CDlgPaneView::kMaxCells; ++i) {
    CPVFrameWnd* cell = view->GetCell(i);
    if (cell == nullptr) continue;
    out << cell->GetMode();
    if (CPVPlay* player = cell->GetCurrentPlayer()) {
      out << ':' << player->GetDevId() << ',' << player->GetChannelNo() << ',' << player->GetStreamType() << ','
          << player->IsSoundOpen();
    }
    out << ';';
  }
  out << CVideoRecord::GetInstance()->GetCount();
  return out.str();
}

fs::path g_storage;

size_t FileCount() {
  size_t count = 0;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(g_storage, error); !error && it != fs::end(it); it.increment(error)) {
    ++count;
  }
  return count;
}

Scene TakeScene() {
  Scene scene;
  for (HWND hwnd : TopLevelWindows()) scene.windows.insert(hwnd);
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) scene.layout = LayoutOf(main->GetSafeHwnd());
  scene.calls = wiroxhook::Calls().size();
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  scene.settings = ReadFile(config->GetConfigIniPath()) + std::to_string(config->GetViewMode()) +
                   std::to_string(config->GetViewSize()) + std::to_string(config->GetShowRealRun()) +
                   std::to_string(CLayoutMgr::GetInstance()->IsTrackBottomShown());
  scene.video = VideoState();
  scene.files = FileCount();
  scene.alarms = CDlgPaneEvent::GetInstance() != nullptr ? CDlgPaneEvent::GetInstance()->GetAlarmCount() : 0;
  return scene;
}

// The library calls made since `from`, by name.
std::set<std::string> CallsSince(size_t from) {
  const std::vector<std::string> calls = wiroxhook::Calls();
  std::set<std::string> names;
  for (size_t i = from; i < calls.size(); ++i) names.insert(calls[i].substr(0, calls[i].find(' ')));
  return names;
}

struct Outcome {
  std::string menu;
  MenuItem item;
  std::vector<std::string> seen;  // what the item did, empty for nothing
};

// A menu and the operator's way of opening it (on the UI thread).
struct Menu {
  std::string name;
  std::function<bool()> open;
  std::function<void()> prepare = [] {};  // puts back what the menu is about
  std::function<bool()> ready = [] { return true; };  // whether that is back
  // Items tried later the higher their rank: those that end the subject
  // (close the video, delete the alarm) come last, so it is prepared again
  // only for them.
  std::function<int(UINT)> rank = [](UINT) { return 0; };
};

// Prepares the menu's subject and waits (bounded) until it is ready.
void Prepare(const Menu& menu) {
  OnUiThread(menu.prepare);
  bool ready = false;
  for (int tenth = 0; tenth < 100 && !ready; ++tenth) {
    OnUiThread([&] { ready = menu.ready(); });
    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

class Walker {
 public:
  explicit Walker(std::vector<std::string>* failures) : failures_(failures) {}

  void Walk(const Menu& menu) {
    std::vector<MenuItem> items;
    std::set<std::string> openingCalls;
    bool opened = false;
    Prepare(menu);
    OnUiThread([&] {
      g_operator.ListNextMenu();
      const size_t before = wiroxhook::Calls().size();
      opened = menu.open() && g_operator.MenuOpened();
      items = g_operator.Listed();
      openingCalls = CallsSince(before);
    });
    if (!opened || items.empty()) {
      failures_->push_back(menu.name + ": no menu opened");
      return;
    }
    // A command tried from an earlier menu of the same owner is not tried
    // again: the menus of the kinds of vehicle differ in which commands they
    // offer.
    const std::string owner = menu.name.substr(0, menu.name.find(' '));
    std::stable_sort(items.begin(), items.end(),
                     [&](const MenuItem& a, const MenuItem& b) { return menu.rank(a.id) < menu.rank(b.id); });
    for (const MenuItem& item : items) {
      if (tried_.insert({owner, item.id}).second) Try(menu, item, openingCalls);
    }
  }

  const std::vector<Outcome>& Outcomes() const { return outcomes_; }

 private:
  void Try(const Menu& menu, const MenuItem& item, const std::set<std::string>& openingCalls) {
    Outcome outcome{menu.name, item, {}};
    std::fprintf(stderr, "menu walk:   %u %s\n", item.id, qw::WideToUtf8(item.text).c_str());
    Scene before;
    bool opened = false;
    Prepare(menu);
    const bool chosen = OnUiThread([&] {
      before = TakeScene();
      g_operator.ChooseInNextMenu(item.id);
      opened = menu.open() && g_operator.MenuOpened();
    });
    if (chosen && !opened) outcome.seen.push_back("its menu did not open again");
    // The command posted by the menu runs before the next task.
    const bool looked = chosen && OnUiThread([&] { Look(before, openingCalls, &outcome); });
    if (!looked) outcome.seen.push_back("the client stopped answering");
    CloseNewWindows(before.windows);
    if (item.id == ID_VIEW_FULL_SCREEN) {
      OnUiThread([] {
        if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ToggleMaximize();
      });
    }
    if (!opened) failures_->push_back(menu.name + ": the menu did not open again for \"" + qw::WideToUtf8(item.text) + "\"");
    outcomes_.push_back(outcome);
  }

  void Look(const Scene& before, const std::set<std::string>& openingCalls, Outcome* outcome) {
    const Scene after = TakeScene();
    for (HWND hwnd : after.windows) {
      if (before.windows.count(hwnd) == 0) {
        wchar_t title[128] = {};
        GetWindowTextW(hwnd, title, 127);
        outcome->seen.push_back("window \"" + qw::WideToUtf8(title) + "\"");
      }
    }
    for (const std::wstring& title : g_operator.Dialogs()) outcome->seen.push_back("dialog \"" + qw::WideToUtf8(title) + "\"");
    if (g_operator.Choices() > 0) outcome->seen.push_back("asked the operator");
    for (const std::string& call : CallsSince(before.calls)) {
      if (openingCalls.count(call) == 0 && background_.count(call) == 0) outcome->seen.push_back("call " + call);
    }
    if (after.settings != before.settings) outcome->seen.push_back("settings changed");
    if (after.layout != before.layout) outcome->seen.push_back("main window changed");
    if (after.video != before.video) outcome->seen.push_back("video changed");
    if (after.files != before.files) outcome->seen.push_back("files changed");
    if (after.alarms != before.alarms) outcome->seen.push_back("alarm list changed");
    if (launches_.Launches().size() > launched_) outcome->seen.push_back("program started");
    launched_ = launches_.Launches().size();
  }

  // Windows the item opened are closed as the operator would, and destroyed
  // when they stay.
  static void CloseNewWindows(const std::set<HWND>& before) {
    OnUiThread([&] {
      for (HWND hwnd : TopLevelWindows()) {
        if (before.count(hwnd) == 0) PostMessageW(hwnd, WM_CLOSE, 0, 0);
      }
    });
    OnUiThread([&] {
      for (HWND hwnd : TopLevelWindows()) {
        if (before.count(hwnd) == 0) DestroyWindow(hwnd);
      }
    });
  }

 public:
  // Calls the idle client makes on its own.
  void LearnBackground() {
    size_t from = 0;
    OnUiThread([&] { from = wiroxhook::Calls().size(); });
    std::this_thread::sleep_for(std::chrono::seconds(3));
    OnUiThread([&] { background_ = CallsSince(from); });
  }

 private:
  std::vector<std::string>* failures_;
  std::vector<Outcome> outcomes_;
  std::set<std::pair<std::string, UINT>> tried_;
  std::set<std::string> background_;
  qt::ProcessRecorder launches_;
  size_t launched_ = 0;
};

// ---- Opening the menus as the operator does ----------------------------------------------------

bool RightClickTreeItem(HTREEITEM item) {
  CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
  if (pane == nullptr || item == nullptr) return false;
  pane->GetTree().SelectItem(item);
  NMHDR click{pane->GetTree().GetSafeHwnd(), CDlgPaneDev::IDC_TREE, static_cast<UINT>(NM_RCLICK)};
  pane->SendMessage(WM_NOTIFY, CDlgPaneDev::IDC_TREE, reinterpret_cast<LPARAM>(&click));
  return true;
}

HTREEITEM VehicleItem(int vehicleId) {
  CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
  return pane != nullptr ? pane->FindVehicleItem(vehicleId) : nullptr;
}

HTREEITEM FirstChannelItem(int vehicleId) {
  CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
  const HTREEITEM vehicle = VehicleItem(vehicleId);
  if (pane == nullptr || vehicle == nullptr) return nullptr;
  CWndTree& tree = pane->GetTree();
  tree.Expand(vehicle, TVE_EXPAND);
  for (HTREEITEM child = tree.GetChildItem(vehicle); child != nullptr; child = tree.GetNextSiblingItem(child)) {
    int image = -1, selected = -1;
    tree.GetItemImage(child, image, selected);
    if (CDevCtrlMgr::IsChannelImage(image)) return child;
  }
  return nullptr;
}

HTREEITEM FirstCompanyItem() {
  CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
  if (pane == nullptr) return nullptr;
  CWndTree& tree = pane->GetTree();
  for (HTREEITEM item = tree.GetChildItem(tree.GetRootItem()); item != nullptr; item = tree.GetNextSiblingItem(item)) {
    if (tree.GetItemType(item) == 2) return item;
  }
  return nullptr;
}

bool OpenTopBarMenu(int button) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgTopTag* bar = main != nullptr ? main->GetTopTag() : nullptr;
  if (bar == nullptr || bar->GetDlgItem(button) == nullptr || !bar->GetDlgItem(button)->IsWindowVisible()) return false;
  bar->SendMessage(WM_MENU_BUTTON_HOVER, button, 0);
  return true;
}

CPVFrameWnd* SelectedCell() {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  CDlgPaneView* view = preview != nullptr ? preview->GetCurrentPane() : nullptr;
  return view != nullptr ? view->GetSelectedCell() : nullptr;
}

// The selected cell plays the vehicle's first channel live (opened, not
// waited for: the items act on a stream that is still connecting too).
bool SelectedCellPlays() {
  CPVFrameWnd* cell = SelectedCell();
  return cell != nullptr && cell->GetLivePlayer() != nullptr && cell->GetCurrentPlayer() == cell->GetLivePlayer() &&
         cell->GetLivePlayer()->IsPlaying();
}

void PlayInSelectedCell(int vehicleId) {
  CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
  if (SelectedCellPlays() || pane == nullptr) return;
  pane->GetTree().SelectItem(FirstChannelItem(vehicleId));
  pane->PreviewSelected(1, 0);
}

bool RightClickSelectedCell() {
  CPVFrameWnd* cell = SelectedCell();
  if (cell == nullptr) return false;
  CellRightClicked(cell);
  return true;
}

// Items of the cell's menu that change or end what it plays.
int CellItemRank(UINT id) {
  switch (id) {
    case 32836:  // open the vehicle's channels
      return 1;
    case 32818:  // close
    case 32837:  // close the device's views
      return 2;
    default:
      return id >= 32972 && id <= 32987 ? 1 : 0;  // another channel
  }
}

// The alarm list's first row, selected, right-clicked.
bool RightClickFirstAlarm() {
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (events == nullptr || events->GetAlarmCount() == 0) return false;
  CXListCtrl& list = events->GetList(CDlgPaneEvent::LIST_ALARM);
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(0);
  NMITEMACTIVATE click{};
  click.hdr = {list.GetSafeHwnd(), CDlgPaneEvent::IDC_LIST_ALARM, static_cast<UINT>(NM_RCLICK)};
  click.iItem = 0;
  events->SendMessage(WM_NOTIFY, CDlgPaneEvent::IDC_LIST_ALARM, reinterpret_cast<LPARAM>(&click));
  return true;
}

// Items of the alarm row's menu that take the row away.
int AlarmItemRank(UINT id) {
  return id == CDlgPaneEvent::ID_DELETE_ALARM ? 1 : id == CDlgPaneEvent::ID_CLEAR_ALARMS ? 2 : 0;
}

bool AlarmListed() {
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  return events != nullptr && events->GetAlarmCount() > 0;
}

// One vehicle of each kind of terminal set in the fleet.
std::vector<const qorvisim::SimVehicle*> OneVehicleOfEachKind(const qorvisim::Fleet& fleet) {
  std::set<std::vector<std::tuple<int, int, int, int, int, int, bool>>> kinds;
  std::vector<const qorvisim::SimVehicle*> chosen;
  for (const qorvisim::SimVehicle& vehicle : fleet.vehicles) {
    std::vector<std::tuple<int, int, int, int, int, int, bool>> kind;
    for (const qorvisim::SimDevice& d : vehicle.devices) {
      kind.emplace_back(d.type, d.flags, d.protocol, d.factoryType, d.factoryDevType, d.diskType, d.sim.empty());
    }
    if (kinds.insert(kind).second) chosen.push_back(&vehicle);
  }
  return chosen;
}

int ClientVehicleId(const qorvisim::SimVehicle& vehicle) {
  CVehicleBase* known = CVMgrVehicle::GetInstance()->FindByDevIdno(vehicle.devices.front().idno.c_str());
  return known != nullptr ? known->GetId() : -1;
}

bool WaitForLogin() {
  const auto deadline = std::chrono::steady_clock::now() + kLoginWait;
  while (std::chrono::steady_clock::now() < deadline) {
    // The main window is made and shown on the UI thread: it is looked at there.
    bool loaded = false;
    OnUiThread([&] {
      CTrakonDlg* main = CTrakonDlg::GetMainDlg();
      HWND hwnd = main != nullptr ? main->GetSafeHwnd() : nullptr;
      loaded = hwnd != nullptr && CVekClientApp::GetInstance()->GetLoginResult() != 0 && IsWindowVisible(hwnd) &&
               CDlgPaneDev::GetInstance() != nullptr && CDlgPaneDev::GetInstance()->IsLoadDone();
    });
    if (loaded) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

struct WalkResult {
  std::vector<std::string> failures;
  std::vector<Outcome> outcomes;
};

void WalkTheClient(const qorvisim::Fleet& fleet, qorvisim::SimServer* sim, WalkResult* result) {
  if (!WaitForLogin()) {
    result->failures.push_back("the client did not log in and load the fleet");
  } else {
    Walker walker(&result->failures);
    OnUiThread([] {
      g_menuHook = SetWindowsHookExW(WH_CALLWNDPROC, &WatchMenus, nullptr, GetCurrentThreadId());
      g_closeHook = SetWindowsHookExW(WH_GETMESSAGE, &WatchCloses, nullptr, GetCurrentThreadId());
    });
    walker.LearnBackground();
    std::vector<Menu> menus;
    int firstVehicle = -1;
    for (const qorvisim::SimVehicle* vehicle : OneVehicleOfEachKind(fleet)) {
      int id = -1;
      OnUiThread([&] { id = ClientVehicleId(*vehicle); });
      if (firstVehicle < 0) firstVehicle = id;
      menus.push_back({"vehicle " + vehicle->plate, [id] { return RightClickTreeItem(VehicleItem(id)); }});
    }
    menus.push_back({"company", [] { return RightClickTreeItem(FirstCompanyItem()); }});
    menus.push_back({"channel", [firstVehicle] { return RightClickTreeItem(FirstChannelItem(firstVehicle)); }});
    // An alarm of the first vehicle raised by the platform: raised again
    // when an item has taken it off the list.
    const std::string alarmed = fleet.vehicles.front().devices.front().idno;
    menus.push_back({"alarm", &RightClickFirstAlarm,
                     [sim, alarmed] {
                       if (!AlarmListed()) sim->RaiseAlarm(alarmed, kWalkAlarmType, 0);
                     },
                     &AlarmListed, &AlarmItemRank});
    menus.push_back({"video cell", &RightClickSelectedCell, [firstVehicle] { PlayInSelectedCell(firstVehicle); },
                     &SelectedCellPlays, &CellItemRank});
    for (const Menu& menu : menus) walker.Walk(menu);
    for (const int button : {CDlgTopTag::IDC_MENU_SYSTEM, CDlgTopTag::IDC_MENU_VIEW, CDlgTopTag::IDC_MENU_SETTINGS,
                             CDlgTopTag::IDC_MENU_HELP, CDlgTopTag::IDC_MENU_PLATFORM}) {
      bool shown = false;
      OnUiThread([&] {
        CTrakonDlg* main = CTrakonDlg::GetMainDlg();
        CWnd* item = main != nullptr && main->GetTopTag() != nullptr ? main->GetTopTag()->GetDlgItem(button) : nullptr;
        shown = item != nullptr && item->IsWindowVisible();
      });
      if (shown) walker.Walk({"top bar " + std::to_string(button), [button] { return OpenTopBarMenu(button); }});
    }
    result->outcomes = walker.Outcomes();
    OnUiThread([] {
      UnhookWindowsHookEx(g_menuHook);
      UnhookWindowsHookEx(g_closeHook);
    });
  }
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) PostMessageW(main->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

TEST(MenuWalk, EveryItemOfEveryMenuOfTheDefaultFleetDoesWhatItSays) {
  const fs::path dir = fs::temp_directory_path() / ("menu-walk-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The settings, recordings and downloads the walk makes stay in its folder.
  setenv("XDG_CONFIG_HOME", (dir / "appdata").c_str(), 1);
  g_storage = dir / "drives";
  setenv("QORVI_STORAGE_ROOT", g_storage.c_str(), 1);
  // A silent speaker and microphone: the voice and sound items start their sessions
  // instead of telling the operator that the test machine has no audio device.
  setenv("QORVI_SOUND_DEVICE", "null", 1);
  std::string error;
  auto fleet = qorvisim::Fleet::Load(std::string(QORVI_TEST_DATA_DIR) + "/../../sim/fleets/default.json", &error);
  ASSERT_TRUE(fleet) << error;
  fleet->users = qorvisim::Fleet::Generate(0, 1, kPassword).users;
  wiroxhook::SetPinFile((dir / "pins").string());
  qorvisim::SimOptions options;
  options.port = 0;
  options.dataDir = (dir / "sim").string();
  options.settings.pushIntervalMs = 0;
  options.settings.alarmPerMille = 0;
  options.settings.offlineSpells = false;
  options.settings.webPort = 0;
  qorvisim::SimServer sim(*fleet, options);
  ASSERT_TRUE(sim.Start(&error)) << error;
  g_port = sim.Port();

  qw::StartPresenter();
  qw::SetModalAnswerProvider([](const qw::ModalRequest& request) { return g_operator.Answer(request); });
  WalkResult result;
  CVekClientApp::GetInstance()->SetLoginRunner(&RunScriptedLogin);
  std::thread walker(WalkTheClient, std::cref(*fleet), &sim, &result);
  AfxWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
  walker.join();
  qw::SetModalAnswerProvider({});
  qw::StopPresenter();
  sim.Stop();
  // Settings written behind reach the folder before it goes.
  qw::FlushProfileFiles();
  fs::remove_all(dir);

  for (const std::string& failure : result.failures) ADD_FAILURE() << failure;
  for (const Outcome& outcome : result.outcomes) {
    std::string seen;
    for (const std::string& what : outcome.seen) seen += what + "; ";
    std::printf("%-22s %5u %-48s %s\n", outcome.menu.c_str(), outcome.item.id,
                qw::WideToUtf8(outcome.item.text).c_str(), seen.c_str());
    const std::string owner = outcome.menu.substr(0, outcome.menu.find(' '));
    if (outcome.seen.empty() && kQuietItems.count({owner, outcome.item.id}) == 0) {
      ADD_FAILURE() << outcome.menu << ": \"" << qw::WideToUtf8(outcome.item.text) << "\" (" << outcome.item.id
                    << ") did nothing";
    }
  }
}

}  // namespace

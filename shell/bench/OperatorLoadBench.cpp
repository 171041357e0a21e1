// The whole client against qorvi-sim and its media server, with a scripted
// operator, on the real clock. The sim runs in a child process of its own, so
// the resident memory counted is the client's alone. One client session a process (the
// application object is one per process), so run one benchmark at a time
// with --benchmark_filter.
//
// BM_ReturnToUsable/N: N vehicles; from Return in the login window to the
// main window shown and painted, the device tree loaded, the map loaded and
// the tree, map and navigation buttons enabled with the waiting window gone
// (usable). Three timers of the client are part of that time: the login
// window's hand-over tick (1 s after the load), the map's start timer (3 s)
// and the main window's map check (every second). `other_ms` is usable less
// the time spent waiting on them. `work_ms` is Return to the tree filled less
// the hand-over wait only: the fill runs inside the map's start timer, so
// `other_ms` never counts it (the main window enables the tree, and takes the
// waiting window away, with the map).
//
// BM_TickWholeFleet/N: N vehicles; from the device tree's root ticked to
// every vehicle monitored with the waiting window and the progress line gone
// (`tick_ms`); the time the waiting window was seen shown (`waiting_ms`) and
// the UI thread's CPU meanwhile (`ui_cpu_ms`).
//
// BM_OperatorUnderLoad: 10,000 vehicles reporting every 10 s, all ticked
// (monitored); 16 live D1 streams; a burst of 1,000 alarms in one second in
// the middle. Meanwhile the operator's actions, each timed from its input to
// the end of the paint it causes: a keystroke in the tree's search box, a
// click on a vehicle of the tree (it is selected and located on the map),
// a right-click that opens its menu, and a page tab's click notice (the video
// page, then the map page). A probe posts
// to the UI thread every 10 ms and counts the waits over 50 ms (stalls), and
// those with the UI thread busy for most of the wait (`stalls_ui_busy`); every
// message that held the UI thread over 50 ms is listed on stderr with its
// window's class, its parameters, the thread's CPU time and its stack.
// Memory: the resident growth while the fleet is ticked, a vehicle, and while
// the streams open, a stream.
//
// BM_MonitoredFleet/N: N vehicles, all ticked, reporting at the sim's own push
// rate; over 20 s of that steady state, the UI thread's CPU time as a share of
// a core, and the main map's paints a second. The fleet stays monitored until
// --minutes=M (2) from the tick; then the age of every monitored row as the
// list shows it, three times over, from the start of the sim's tick that
// pushed the report it shows: max, p99 and p50 in seconds, the share older
// than a push period and a second, and max and p50 by the kind of the
// vehicle's device; max and p50 also from the end of the tick's queueing (a
// push's own time lies between the two). The same from what the list paints:
// the rows of each paint of the monitored list over those looks, aged at the
// paint, a painted row without a time counted as a failure. Memory:
// the client's resident growth from Return, a vehicle, when usable and after
// the M minutes monitored.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "DlgPaneDev.h"
#include "DlgPaneEvent.h"
#include "DlgPaneMap.h"
#include "DlgPaneNav.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "DlgTopTag.h"
#include "DlgWaiting.h"
#include "Fleet.h"
#include "LayoutMgr.h"
#include "LoadThread.h"
#include "LoginWindowRunner.h"
#include "ScriptedLogin.h"
#include "MediaServer.h"
#include "PVFrameWnd.h"
#include "PVRealPlay.h"
#include "SimServer.h"
#include "TrakonDlg.h"
#include "VekClientApp.h"
#include "VehicleBase.h"
#include "WndTree.h"
#include "AutoCompleteComboBox.h"
#include "DlgDevCombobox.h"
#include "jobhive.h"
#include "qt/WindowLookup.h"
#include "qw/Input.h"
#include "qw/Presenter.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"
#include "win/dialogs.h"
#include "wirox_testhook.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kPassword = "Amber-Quay-41";
constexpr int kLoadVehicles = 10000;
constexpr int kReportPeriodMs = 10000;
constexpr int kStartReportPeriodMs = 1000;
constexpr int kStreams = 16;
constexpr int kAlarmBurst = 1000;
constexpr int kAlarmType = 2;
constexpr auto kLoadPhase = std::chrono::seconds(40);
constexpr auto kSteadyPhase = std::chrono::seconds(20);
// After the steady phase, every monitored row's age is read this many times,
// this far apart (a whole push period between looks).
constexpr int kRowAgeLooks = 3;
constexpr auto kRowAgeLookGap = std::chrono::milliseconds(1300);
constexpr double kStallMs = 50;
// The main window's layouts: the video page, and the map with its video column.
constexpr int kVideoLayout = 2;
constexpr int kMapVideoLayout = 3;
constexpr UINT kProbe = WM_APP + 71;
constexpr UINT kRun = WM_APP + 72;

double MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// --- the session ------------------------------------------------------------

uint16_t g_port = 0;
Clock::time_point g_returnPressed;
std::atomic<bool> g_returned{false};
double g_residentBeforeLogin = 0;

// The operator's login, noting when Return was pressed.
class CTimedLogin : public CScriptedLogin {
 public:
  using CScriptedLogin::CScriptedLogin;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && !g_returned) {
      g_residentBeforeLogin = ResidentKb();
      g_returnPressed = Clock::now();
      g_returned = true;
    }
    return CScriptedLogin::WindowProc(message, wParam, lParam);
  }
};

void RunScriptedLogin() {
  CTimedLogin dialog(g_port, kPassword);
  RunLoginDialog(dialog);
}

// A window of the UI thread that runs what another thread sends it and
// answers the probe's posts.
HWND g_agent = nullptr;
clockid_t g_uiClock{};
std::atomic<long> g_probeAnswered{0};

void StartNotingMessages();

LRESULT CALLBACK AgentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRun) {
    (*reinterpret_cast<std::function<void()>*>(lParam))();
    return 0;
  }
  if (message == kProbe) {
    g_probeAnswered = static_cast<long>(wParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void MakeAgent(void* done) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = AgentProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QorviBenchAgent";
  RegisterClassW(&wc);
  g_agent = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
  pthread_getcpuclockid(pthread_self(), &g_uiClock);
  StartNotingMessages();
  static_cast<std::atomic<bool>*>(done)->store(true);
}

// --- what ran in a stall ------------------------------------------------------
//
// Every message a loop of the UI thread takes is noted by a WH_GETMESSAGE hook;
// one that held the thread over 50 ms (until the loop took the next) is kept
// with its window's class, its parameters and the thread's CPU time meanwhile:
// a stall with little CPU is the machine (the thread off its core), one with
// CPU is our code. Once a message has run 50 ms, a watchdog has the thread
// note its own stack, which names the handler.

constexpr int kStackDepth = 40;
const int kStackSignal = SIGRTMIN + 3;

struct LongMessage {
  double wallMs = 0, cpuMs = 0;
  UINT message = 0;
  std::wstring windowClass;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::vector<void*> stack;
};

pthread_t g_uiThread{};
std::atomic<bool> g_tracing{false};
std::atomic<long> g_runSequence{0};
std::atomic<int64_t> g_runStartNs{0};
// Written by the UI thread's signal handler, read by the UI thread itself.
long g_stackSequence = -1;
void* g_stack[kStackDepth];
int g_stackDepth = 0;

struct Running {
  Clock::time_point start;
  double cpuStart = 0;
  MSG msg{};
  bool valid = false;
} g_running;

std::mutex g_longMutex;
std::vector<LongMessage> g_longMessages;

double UiCpuMs();

void NoteStack(int) {
  g_stackDepth = ::backtrace(g_stack, kStackDepth);
  g_stackSequence = g_runSequence.load();
}

void EndRunningMessage(Clock::time_point now) {
  if (!g_running.valid || !g_tracing) return;
  const double wall = MsBetween(g_running.start, now);
  if (wall <= kStallMs) return;
  LongMessage entry;
  entry.wallMs = wall;
  entry.cpuMs = UiCpuMs() - g_running.cpuStart;
  entry.message = g_running.msg.message;
  wchar_t name[64] = L"";
  if (g_running.msg.hwnd != nullptr && IsWindow(g_running.msg.hwnd)) GetClassNameW(g_running.msg.hwnd, name, 64);
  entry.windowClass = name;
  entry.wParam = g_running.msg.wParam;
  entry.lParam = g_running.msg.lParam;
  if (g_stackSequence == g_runSequence.load()) entry.stack.assign(g_stack, g_stack + g_stackDepth);
  std::lock_guard lock(g_longMutex);
  g_longMessages.push_back(std::move(entry));
}

LRESULT CALLBACK NoteTakenMessage(int code, WPARAM removed, LPARAM lParam) {
  if (code == HC_ACTION && removed != 0) {
    const auto now = Clock::now();
    EndRunningMessage(now);
    g_running = Running{now, UiCpuMs(), *reinterpret_cast<MSG*>(lParam), true};
    g_runStartNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    ++g_runSequence;
  }
  return CallNextHookEx(nullptr, code, removed, lParam);
}

void WatchLongMessages(const std::atomic<bool>& stop) {
  long sampled = -1;
  while (!stop) {
    const long sequence = g_runSequence.load();
    const auto started = Clock::time_point(std::chrono::nanoseconds(g_runStartNs.load()));
    if (g_tracing && sequence != sampled && MsBetween(started, Clock::now()) > kStallMs) {
      sampled = sequence;
      pthread_kill(g_uiThread, kStackSignal);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void StartNotingMessages() {
  void* warm[1];
  ::backtrace(warm, 1);  // loads the unwinder outside the signal handler
  struct sigaction action {};
  action.sa_handler = &NoteStack;
  action.sa_flags = SA_RESTART;
  ::sigaction(kStackSignal, &action, nullptr);
  g_uiThread = pthread_self();
  SetWindowsHookExW(WH_GETMESSAGE, &NoteTakenMessage, nullptr, 0);
}

std::string FrameName(void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0) return "?";
  std::string module = info.dli_fname != nullptr ? fs::path(info.dli_fname).filename().string() : "?";
  if (info.dli_sname == nullptr) {
    char offset[32];
    std::snprintf(offset, sizeof offset, "+0x%lx",
                  static_cast<unsigned long>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)));
    return module + offset;
  }
  int status = 0;
  char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
  std::string name = status == 0 ? demangled : info.dli_sname;
  std::free(demangled);
  if (name.size() > 160) name.resize(160);
  return name + " (" + module + ")";
}

// The long messages of the timed phase, on stderr.
void PrintLongMessages() {
  std::lock_guard lock(g_longMutex);
  for (const LongMessage& entry : g_longMessages) {
    std::fprintf(stderr, "long message: %.1f ms wall, %.1f ms UI CPU, message 0x%x to '%ls', wParam %lu, lParam %s\n",
                 entry.wallMs, entry.cpuMs, entry.message, entry.windowClass.c_str(),
                 static_cast<unsigned long>(entry.wParam), FrameName(reinterpret_cast<void*>(entry.lParam)).c_str());
    for (size_t frame = 2; frame < entry.stack.size(); ++frame) {
      std::fprintf(stderr, "    %s\n", FrameName(entry.stack[frame]).c_str());
    }
  }
}

// Runs `fn` on the UI thread and waits for it.
void OnUi(const std::function<void()>& fn) {
  std::function<void()> call = fn;
  SendMessageW(g_agent, kRun, 0, reinterpret_cast<LPARAM>(&call));
}

template <class T>
T AskUi(const std::function<T()>& fn) {
  T answer{};
  OnUi([&] { answer = fn(); });
  return answer;
}

// Polls `done` on the UI thread until it holds or the time is up.
bool WaitOnUi(const std::function<bool()>& done, std::chrono::milliseconds limit, int pollMs = 10) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (AskUi<bool>(done)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
  return false;
}

// Whether a visible window of the tree under `root` still waits for its paint.
BOOL CALLBACK NoteUnpainted(HWND hwnd, LPARAM pending) {
  if (IsWindowVisible(hwnd) && GetUpdateRect(hwnd, nullptr, FALSE)) *reinterpret_cast<bool*>(pending) = true;
  return TRUE;
}
bool PaintPending(HWND root) {
  if (root == nullptr || !IsWindowVisible(root)) return false;
  bool pending = GetUpdateRect(root, nullptr, FALSE) != FALSE;
  EnumChildWindows(root, NoteUnpainted, reinterpret_cast<LPARAM>(&pending));
  return pending;
}

// From the input to the end of the paint that shows it: `done` and then the
// windows `shown` names (each with its children) painted by the UI thread's
// own message loop, polled every half millisecond. Nothing is painted for the
// benchmark: the operator meets the loop's own order of work.
double UiCpuMs() {
  timespec now{};
  clock_gettime(g_uiClock, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The last action's CPU time on the UI thread (with whatever else it ran meanwhile).
double g_actionCpuMs = 0;

double TimeAction(const std::function<void()>& input, const std::function<bool()>& done,
                  const std::function<std::vector<HWND>()>& shown) {
  const double cpuBefore = UiCpuMs();
  const auto start = Clock::now();
  input();
  const auto deadline = start + std::chrono::seconds(10);
  bool changed = false;
  while (Clock::now() < deadline) {
    bool finished = false;
    OnUi([&] {
      changed = changed || done();
      if (!changed) return;
      finished = true;
      for (HWND window : shown()) finished = finished && !PaintPending(window);
    });
    if (finished) {
      g_actionCpuMs = UiCpuMs() - cpuBefore;
      return MsBetween(start, Clock::now());
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return -1;
}

// --- input ------------------------------------------------------------------

POINT ScreenPoint(HWND hwnd, const RECT& client) {
  POINT point{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  ClientToScreen(hwnd, &point);
  return point;
}

void InjectClick(POINT at, bool right = false) {
  qw::InjectMouse(qw::MouseKind::Move, at.x, at.y);
  qw::InjectMouse(right ? qw::MouseKind::RightDown : qw::MouseKind::LeftDown, at.x, at.y);
  qw::InjectMouse(right ? qw::MouseKind::RightUp : qw::MouseKind::LeftUp, at.x, at.y);
}

void InjectKey(UINT vk, wchar_t character = 0) {
  qw::InjectKey(vk, true, 0, false, character);
  qw::InjectKey(vk, false);
}

// --- what the operator sees -------------------------------------------------

bool ControlsEnabled() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgPaneDev* devices = CDlgPaneDev::GetInstance();
  if (main == nullptr || main->GetMainMapPane() == nullptr || main->GetPaneNav() == nullptr || devices == nullptr) {
    return false;
  }
  bool enabled = main->GetMainMapPane()->IsWindowEnabled() != FALSE;
  for (int button : {1004, 1005, 1006}) {
    CWnd* item = main->GetPaneNav()->GetDlgItem(button);
    enabled = enabled && item != nullptr && item->IsWindowEnabled();
  }
  return enabled && devices->GetTree().IsWindowEnabled();
}

bool TreeLoaded() {
  CDlgPaneDev* devices = CDlgPaneDev::GetInstance();
  return devices != nullptr && devices->IsLoadDone();
}

bool MapLoaded() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  return main != nullptr && main->GetMainMapPane() != nullptr &&
         MAP_IsLoadComplete(main->GetMainMapPane()->GetMapHandle()) == 0;
}

struct StartStages {
  double loadFinished = -1, handedOver = -1, mainWindow = -1, mainPainted = -1, treeLoaded = -1, mapLoaded = -1,
         usable = -1;
};

// The client's own timers on the way to usable, as they are set.
constexpr double kHandOverTickMs = 1000;
constexpr double kMapStartTimerMs = 3000;
constexpr double kMapCheckTickMs = 1000;

// The time usable waited on those timers: the hand-over's first tick after
// the load, the map's start timer, and the map check's next tick after the
// tree and the map were ready. A tick that comes later than its timer gives
// is late for work of ours, which is not counted here.
double HandOverWaitMs(const StartStages& stages) {
  return std::min(stages.handedOver - stages.loadFinished, kHandOverTickMs);
}

double TimerWaitMs(const StartStages& stages) {
  const double check = std::min(stages.usable - std::max(stages.treeLoaded, stages.mapLoaded), kMapCheckTickMs);
  return HandOverWaitMs(stages) + kMapStartTimerMs + check;
}

bool WaitingShown();

// Waits (real time, bounded) for the main window, makes the agent on its
// thread and times the stages from Return to usable.
bool WaitUntilUsable(StartStages* stages) {
  const auto deadline = Clock::now() + std::chrono::minutes(3);
  CVekClientApp* app = CVekClientApp::GetInstance();
  for (;;) {
    CTrakonDlg* main = CTrakonDlg::GetMainDlg();
    HWND hwnd = main != nullptr ? main->GetSafeHwnd() : nullptr;
    if (g_returned) {
      const double now = MsBetween(g_returnPressed, Clock::now());
      if (stages->loadFinished < 0 && (app->GetLoadStageMask() & (1u << LOAD_FINISHED)) != 0) {
        stages->loadFinished = now;
      }
      if (stages->handedOver < 0 && app->GetLoginResult() != 0) stages->handedOver = now;
      if (hwnd != nullptr && IsWindowVisible(hwnd)) break;
    }
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stages->mainWindow = MsBetween(g_returnPressed, Clock::now());
  std::atomic<bool> made{false};
  JOBHIVE_AddMainThreadTaskCB(&made, &MakeAgent, 127);
  while (!made) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  while (stages->usable < 0) {
    if (Clock::now() > deadline) {
      std::fprintf(stderr, "not usable: agent %p, main window %.0f ms, tree %.0f ms, map %.0f ms\n",
                   static_cast<void*>(g_agent), stages->mainWindow, stages->treeLoaded, stages->mapLoaded);
      return false;
    }
    bool painted = false, tree = false, map = false, usable = false;
    OnUi([&] {
      painted = !PaintPending(CTrakonDlg::GetMainDlg()->GetSafeHwnd());
      tree = TreeLoaded();
      map = MapLoaded();
      usable = tree && ControlsEnabled();
    });
    usable = usable && !WaitingShown();
    const double now = MsBetween(g_returnPressed, Clock::now());
    if (painted && stages->mainPainted < 0) stages->mainPainted = now;
    if (tree && stages->treeLoaded < 0) stages->treeLoaded = now;
    if (map && stages->mapLoaded < 0) stages->mapLoaded = now;
    if (usable) stages->usable = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Closes the main window while the sim's reports still arrive, as an
// operator does.
void CloseMainWindow() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main != nullptr && main->GetSafeHwnd() != nullptr) PostMessageW(main->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

// The sim's ticks as seen from beside it: each tick's simulated time and when
// its pushes were all queued, polled often enough to see every tick. From
// them, when each tick began: ticks run one after the other on the sim's
// network thread, each due one period after the last was due (or one period
// after a tick that ended past its successor's due time, as the sim re-arms
// its ticker), so a tick began when it was due or when the one before it
// ended, whichever was later.
class TickLog {
 public:
  TickLog(const qorvisim::SimServer& sim, std::time_t startTime, Clock::time_point armed, int periodMs)
      : sim_(sim),
        startTime_(startTime),
        armed_(armed),
        period_(std::chrono::milliseconds(periodMs)),
        periodSeconds_(periodMs / 1000) {}

  void Start() {
    thread_ = std::thread([this] {
      while (!stop_) {
        Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~TickLog() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // When the tick that moved the sim's clock `ticks` periods on began and
  // when it had queued all its pushes (the epoch when no such tick was seen);
  // the reports from before the first tick count from the ticker's arming.
  std::pair<Clock::time_point, Clock::time_point> Span(int64_t ticks) {
    Update();
    std::lock_guard lock(mutex_);
    Clock::time_point due = armed_ + period_, previousEnd = armed_;
    if (ticks <= 0) return {armed_, armed_};
    int64_t tick = 1;
    for (const auto& [stamped, queued] : ticks_) {
      // A tick the poll missed was due on schedule and ended by its due time.
      for (; tick < stamped; ++tick) {
        previousEnd = due;
        due += period_;
      }
      const Clock::time_point began = std::max(due, previousEnd);
      if (tick == ticks) return {began, queued};
      longestQueue_ = std::max(longestQueue_, queued - began);
      due = due + period_ < queued ? queued + period_ : due + period_;
      previousEnd = queued;
      ++tick;
    }
    return {};
  }

  // The longest a tick took to queue its pushes, of those looked up so far.
  double LongestQueueMs() {
    std::lock_guard lock(mutex_);
    return std::chrono::duration<double, std::milli>(longestQueue_).count();
  }

 private:
  void Update() {
    const qorvisim::PushedTick last = sim_.LastTick();
    std::lock_guard lock(mutex_);
    if (last.simTime == 0 || (!ticks_.empty() && ticks_.back().second == last.queuedAt)) return;
    ticks_.emplace_back((last.simTime - static_cast<int64_t>(startTime_)) / periodSeconds_, last.queuedAt);
  }

  const qorvisim::SimServer& sim_;
  const std::time_t startTime_;  // the clock's time before its first tick
  const Clock::time_point armed_;
  const Clock::duration period_;
  const int64_t periodSeconds_;
  std::vector<std::pair<int64_t, Clock::time_point>> ticks_;  // tick number, when queued
  Clock::duration longestQueue_{};
  std::mutex mutex_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The sim and its media server in a child process of their own, so that this
// process's resident memory is the client's alone. The child is forked before
// the client starts a thread; it answers the requests below on a pipe and ends
// when the pipe closes.
class SimProcess {
 public:
  enum Request : int64_t { kAlarmBurst, kOpenStreams, kTickBegan, kTickQueued, kLongestTickQueue };

  SimProcess(int vehicles, int reportPeriodMs, const fs::path& dataDir) : reportPeriodMs_(reportPeriodMs) {
    int toParent[2], toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0) return;
    // Whole seconds, so the clock's ticks carry whole seconds too.
    startTime_ = std::time(nullptr);
    child_ = fork();
    if (child_ == 0) {
      close(toParent[0]);
      close(toChild[1]);
      Serve(vehicles, dataDir, toChild[0], toParent[1]);
      _exit(0);
    }
    close(toParent[1]);
    close(toChild[0]);
    toChild_ = toChild[1];
    fromChild_ = toParent[0];
    if (child_ < 0 || !ReadAll(fromChild_, &port_, sizeof(port_))) port_ = 0;
  }
  ~SimProcess() {
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  unsigned short Port() const { return port_; }

  // `count` alarms of `type` at once; how many alarm pushes were queued.
  int AlarmBurst(int count, int type) { return static_cast<int>(Ask(kAlarmBurst, count, type)); }
  // The live streams the media server sends now.
  int OpenStreams() { return static_cast<int>(Ask(kOpenStreams, 0, 0)); }

  // When the sim began the tick whose reports carry `simTime`, and when it
  // had queued them all: every push of a tick carries the tick's time, so its
  // own time lies between the two (the tick's queueing, LongestTickQueueMs).
  // The epoch when the tick is not known.
  Clock::time_point TickBegan(int64_t simTime) { return AskTime(kTickBegan, simTime); }
  Clock::time_point TickQueued(int64_t simTime) { return AskTime(kTickQueued, simTime); }
  double LongestTickQueueMs() { return static_cast<double>(Ask(kLongestTickQueue, 0, 0)) / 1e6; }

 private:
  static bool ReadAll(int fd, void* data, size_t size) {
    return read(fd, data, size) == static_cast<ssize_t>(size);
  }

  Clock::time_point AskTime(Request what, int64_t simTime) {
    const int64_t ticks = (simTime - static_cast<int64_t>(startTime_)) / (reportPeriodMs_ / 1000);
    return Clock::time_point(std::chrono::nanoseconds(Ask(what, ticks, 0)));
  }

  int64_t Ask(int64_t what, int64_t a, int64_t b) {
    std::lock_guard lock(mutex_);
    const int64_t request[3] = {what, a, b};
    int64_t answer = -1;
    if (write(toChild_, request, sizeof(request)) != static_cast<ssize_t>(sizeof(request)) ||
        !ReadAll(fromChild_, &answer, sizeof(answer))) {
      return -1;
    }
    return answer;
  }

  void Serve(int vehicles, const fs::path& dataDir, int in, int out) {
    const qorvisim::Fleet fleet = qorvisim::Fleet::Generate(vehicles, 7, kPassword);
    qorvisim::MediaSettings media;
    media.dataDir = dataDir.string();
    qorvisim::MediaServer mediaServer(fleet, media);
    qorvisim::SimOptions options;
    options.port = 0;
    options.dataDir = media.dataDir;
    options.mediaPasses = mediaServer.Passes();
    options.startTime = startTime_;
    options.settings.build = 8211220;
    options.settings.pushIntervalMs = reportPeriodMs_;
    options.settings.offlineSpells = false;
    qorvisim::SimServer sim(fleet, options);
    std::string error;
    unsigned short port = 0;
    // The sim arms its ticker at the end of its start (after it prepares the
    // login's lists, long for a large fleet).
    const bool started = mediaServer.Start(&error) && sim.Start(&error);
    const auto armed = Clock::now();
    TickLog ticks(sim, startTime_, armed, reportPeriodMs_);
    if (started) {
      const unsigned short mediaPort = mediaServer.Port();
      sim.Update([mediaPort](qorvisim::SimSettings& s) { s.mediaPort = mediaPort; });
      port = sim.Port();
      ticks.Start();
    } else {
      std::fprintf(stderr, "the sim did not start: %s\n", error.c_str());
    }
    (void)!write(out, &port, sizeof(port));
    int64_t request[3];
    while (ReadAll(in, request, sizeof(request))) {
      int64_t answer = -1;
      switch (request[0]) {
        case kAlarmBurst:
          answer = sim.AlarmBurst(static_cast<int>(request[1]), static_cast<int>(request[2]));
          break;
        case kOpenStreams:
          answer = mediaServer.OpenStreams();
          break;
        case kTickBegan:
        case kTickQueued: {
          const auto [began, queued] = ticks.Span(request[1]);
          answer = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       (request[0] == kTickBegan ? began : queued).time_since_epoch()).count();
          break;
        }
        case kLongestTickQueue:
          answer = static_cast<int64_t>(ticks.LongestQueueMs() * 1e6);
          break;
      }
      (void)!write(out, &answer, sizeof(answer));
    }
    sim.Stop();
    mediaServer.Stop();
  }

  int reportPeriodMs_;
  std::time_t startTime_ = 0;
  pid_t child_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  unsigned short port_ = 0;
  std::mutex mutex_;
};

// The sim in its process, and the client here, once for the process.
class Session {
 public:
  explicit Session(int vehicles, int reportPeriodMs)
      : dir_(MakeDir()), sim_(vehicles, reportPeriodMs, dir_ / "sim") {
    wiroxhook::SetPinFile((dir_ / "pins").string());
  }
  ~Session() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Runs the client until `operatorScript` (on a thread of its own) closes it.
  bool Run(const std::function<void()>& operatorScript, std::string* error) {
    if (sim_.Port() == 0) {
      *error = "the sim did not start";
      return false;
    }
    g_port = sim_.Port();
    qw::StartPresenter();
    CVekClientApp::GetInstance()->SetLoginRunner(&RunScriptedLogin);
    std::thread script(operatorScript);
    AfxWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
    script.join();
    qw::StopPresenter();
    return true;
  }

  SimProcess& Sim() { return sim_; }

 private:
  static fs::path MakeDir() {
    fs::path dir = fs::temp_directory_path() / ("qorvi-operator-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
  }

  fs::path dir_;
  SimProcess sim_;
};

bool g_sessionUsed = false;

bool ClaimSession(benchmark::State& state) {
  if (!g_sessionUsed) return g_sessionUsed = true;
  state.SkipWithError("one client session a process: choose one benchmark with --benchmark_filter");
  return false;
}

void BM_ReturnToUsable(benchmark::State& state) {
  if (!ClaimSession(state)) return;
  const int vehicles = static_cast<int>(state.range(0));
  Session session(vehicles, kStartReportPeriodMs);
  StartStages stages;
  bool usable = false;
  double loadedKb = 0;
  std::string error;
  for (auto _ : state) {
    const bool ran = session.Run(
        [&] {
          usable = WaitUntilUsable(&stages);
          loadedKb = ResidentKb() - g_residentBeforeLogin;
          CloseMainWindow();
        },
        &error);
    if (!ran) state.SkipWithError(error.c_str());
    state.SetIterationTime(stages.usable / 1000);
  }
  if (!usable) state.SkipWithError("the client did not become usable within 3 minutes");
  state.counters["load_finished_ms"] = stages.loadFinished;
  state.counters["handed_over_ms"] = stages.handedOver;
  state.counters["main_window_ms"] = stages.mainWindow;
  state.counters["main_painted_ms"] = stages.mainPainted;
  state.counters["tree_loaded_ms"] = stages.treeLoaded;
  state.counters["map_loaded_ms"] = stages.mapLoaded;
  state.counters["usable_ms"] = stages.usable;
  state.counters["timer_wait_ms"] = TimerWaitMs(stages);
  state.counters["other_ms"] = stages.usable - TimerWaitMs(stages);
  state.counters["work_ms"] = stages.treeLoaded - HandOverWaitMs(stages);
  state.counters["kb_per_vehicle_loaded"] = loadedKb / vehicles;
}
BENCHMARK(BM_ReturnToUsable)->Arg(2000)->Arg(50000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct TickFigures {
  double tickMs = -1, waitingMs = 0, uiCpuMs = 0;
};

bool WaitingShown() {
  CDlgWaiting* waiting = CDlgWaiting::GetInstance();
  return waiting != nullptr && waiting->GetSafeHwnd() != nullptr && IsWindowVisible(waiting->GetSafeHwnd());
}

// The tree's root ticked; polled until the whole fleet is monitored and
// nothing waits any more. The tick's work runs inside the UI thread's message
// handling, so the polls are answered where it pumps; the waiting window has
// a thread of its own and is looked at from here.
bool TickWholeFleet(int vehicles, TickFigures* figures) {
  const auto started = Clock::now();
  const double cpuBefore = AskUi<double>([] { return ThreadCpuMs(); });
  static std::function<void()> tickRoot = [] {
    CWndTree& tree = CDlgPaneDev::GetInstance()->GetTree();
    tree.SetItemState(tree.GetRootItem(), 0x2000, TVIS_STATEIMAGEMASK);
  };
  PostMessageW(g_agent, kRun, 0, reinterpret_cast<LPARAM>(&tickRoot));
  Clock::time_point firstWaiting{}, lastWaiting{};
  const auto deadline = started + std::chrono::minutes(5);
  while (Clock::now() < deadline) {
    const bool waiting = WaitingShown();
    const auto now = Clock::now();
    const bool done = !waiting && AskUi<bool>([vehicles] {
      CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
      return events != nullptr && events->GetMonitorCount() >= vehicles && !events->IsMonitorListBusy();
    });
    if (waiting) {
      if (firstWaiting == Clock::time_point{}) firstWaiting = now;
      lastWaiting = now;
    }
    if (done) {
      figures->tickMs = MsBetween(started, now);
      figures->waitingMs = firstWaiting == Clock::time_point{} ? 0 : MsBetween(firstWaiting, lastWaiting);
      figures->uiCpuMs = AskUi<double>([] { return ThreadCpuMs(); }) - cpuBefore;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void BM_TickWholeFleet(benchmark::State& state) {
  if (!ClaimSession(state)) return;
  const int vehicles = static_cast<int>(state.range(0));
  Session session(vehicles, kReportPeriodMs);
  TickFigures figures;
  bool ticked = false;
  double kbPerVehicle = 0;
  std::string error;
  for (auto _ : state) {
    const bool ran = session.Run(
        [&] {
          StartStages stages;
          if (WaitUntilUsable(&stages)) {
            const double before = ResidentKb();
            ticked = TickWholeFleet(vehicles, &figures);
            kbPerVehicle = (ResidentKb() - before) / vehicles;
          }
          CloseMainWindow();
        },
        &error);
    if (!ran) state.SkipWithError(error.c_str());
    state.SetIterationTime(figures.tickMs / 1000);
  }
  if (!ticked) state.SkipWithError("the fleet was not all monitored within 5 minutes");
  state.counters["tick_ms"] = figures.tickMs;
  state.counters["waiting_ms"] = figures.waitingMs;
  state.counters["ui_cpu_ms"] = figures.uiCpuMs;
  state.counters["kb_per_vehicle_ticked"] = kbPerVehicle;
}
BENCHMARK(BM_TickWholeFleet)->Arg(2000)->Arg(50000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- under load -------------------------------------------------------------

// Posts to the agent every 10 ms and times each answer.
class StallProbe {
 public:
  void Start() {
    thread_ = std::thread([this] {
      long sequence = 0;
      while (!stop_) {
        const auto posted = Clock::now();
        const double cpuPosted = UiCpuMs();
        PostMessageW(g_agent, kProbe, static_cast<WPARAM>(++sequence), 0);
        while (g_probeAnswered.load() < sequence && !stop_) std::this_thread::sleep_for(std::chrono::microseconds(200));
        const double waited = MsBetween(posted, Clock::now());
        longest_ = std::max(longest_.load(), waited);
        if (waited > kStallMs) {
          ++stalls_;
          // The UI thread busy for most of the wait: our code, not the machine.
          if (UiCpuMs() - cpuPosted > waited / 2) ++busyStalls_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int Stalls() const { return stalls_; }
  int BusyStalls() const { return busyStalls_; }
  double Longest() const { return longest_; }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> stalls_{0};
  std::atomic<int> busyStalls_{0};
  std::atomic<double> longest_{0};
};

struct Target {
  int vehicleId = 0;
  HTREEITEM item = nullptr;
  CString digits;
};

// Two vehicles of the tree, shown, with three digits of each plate.
std::vector<Target> PickTargets() {
  std::vector<Target> targets;
  OnUi([&] {
    CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
    CWndTree& tree = pane->GetTree();
    std::vector<HTREEITEM> pending{tree.GetRootItem()};
    while (!pending.empty() && targets.size() < 2) {
      const HTREEITEM parent = pending.back();
      pending.pop_back();
      for (HTREEITEM item = tree.GetChildItem(parent); item != nullptr && targets.size() < 2;
           item = tree.GetNextSiblingItem(item)) {
        if (tree.GetItemType(item) != 3) {
          pending.push_back(item);
          continue;
        }
        auto* vehicle = reinterpret_cast<CVehicleBase*>(tree.GetItemData(item));
        const CString name = vehicle->GetName();
        targets.push_back({vehicle->GetId(), item, name.Right(3)});
      }
    }
    for (const Target& target : targets) tree.EnsureVisible(target.item);
  });
  return targets;
}

POINT TreeItemPoint(HTREEITEM item) {
  return AskUi<POINT>([item] {
    CWndTree& tree = CDlgPaneDev::GetInstance()->GetTree();
    tree.EnsureVisible(item);
    RECT rect{};
    tree.GetItemRect(item, &rect, TRUE);
    return ScreenPoint(tree.GetSafeHwnd(), rect);
  });
}

bool MenuShown() {
  HWND menu = qt::FindWindowByClass(POPUPMENU_CLASS_NAME);
  return menu != nullptr && IsWindowVisible(menu);
}

class Operator {
 public:
  explicit Operator(SimProcess& sim) : sim_(sim) {}

  bool Prepare(std::string* failure) {
    StartStages stages;
    if (!WaitUntilUsable(&stages)) return Fail(failure, "the client did not become usable");
    const double before = ResidentKb();
    const auto tickStarted = Clock::now();
    OnUi([] {
      CWndTree& tree = CDlgPaneDev::GetInstance()->GetTree();
      tree.SetItemState(tree.GetRootItem(), 0x2000, TVIS_STATEIMAGEMASK);
    });
    const auto monitored = [] {
      CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
      return events != nullptr && events->GetMonitorCount() >= kLoadVehicles;
    };
    if (!WaitOnUi(monitored, std::chrono::minutes(3), 50)) return Fail(failure, "the fleet was not all monitored");
    tickedMs_ = MsBetween(tickStarted, Clock::now());
    // A report period for every vehicle's first report on the map.
    std::this_thread::sleep_for(std::chrono::milliseconds(kReportPeriodMs));
    kbPerVehicle_ = (ResidentKb() - before) / kLoadVehicles;
    if (!OpenStreams()) return Fail(failure, "the 16 live streams did not all play");
    targets_ = PickTargets();
    if (targets_.size() < 2) return Fail(failure, "the tree shows fewer than two vehicles");
    return true;
  }

  void Act() {
    probe_.Start();
    std::atomic<bool> stopWatching{false};
    std::thread watchdog([&stopWatching] { WatchLongMessages(stopWatching); });
    g_tracing = true;
    const double cpuBefore = AskUi<double>([] { return ThreadCpuMs(); });
    const auto start = Clock::now();
    bool burstDone = false;
    std::thread burst;
    for (int round = 0; Clock::now() - start < kLoadPhase; ++round) {
      if (!burstDone && Clock::now() - start > kLoadPhase / 2) {
        burst = std::thread([this] { AlarmBurst(); });
        burstDone = true;
      }
      const Target& target = targets_[static_cast<size_t>(round % 2)];
      Search(target);
      Locate(target);
      OpenMenu(target);
      SwitchPages();
    }
    if (burst.joinable()) burst.join();
    probe_.Stop();
    g_tracing = false;
    stopWatching = true;
    watchdog.join();
    uiCpuShare_ = (AskUi<double>([] { return ThreadCpuMs(); }) - cpuBefore) / MsBetween(start, Clock::now());
  }

  void Report(benchmark::State& state) const {
    std::vector<double> all;
    for (const auto& [name, cpu] : cpuTimes_) state.counters[name + "_ui_cpu_p50_ms"] = Percentile(cpu, 0.5);
    for (const auto& [name, times] : times_) {
      state.counters[name + "_p50_ms"] = Percentile(times, 0.5);
      state.counters[name + "_p99_ms"] = Percentile(times, 0.99);
      all.insert(all.end(), times.begin(), times.end());
    }
    state.counters["p50_ms"] = Percentile(all, 0.5);
    state.counters["p99_ms"] = Percentile(all, 0.99);
    state.counters["max_ms"] = Percentile(all, 1.0);
    state.counters["actions"] = static_cast<double>(all.size());
    state.counters["unfinished_actions"] = unfinished_;
    state.counters["stalls_over_50ms"] = probe_.Stalls();
    state.counters["stalls_ui_busy"] = probe_.BusyStalls();
    {
      std::lock_guard lock(g_longMutex);
      state.counters["long_messages"] = static_cast<double>(g_longMessages.size());
      state.counters["long_messages_ui_busy"] = static_cast<double>(std::count_if(
          g_longMessages.begin(), g_longMessages.end(), [](const LongMessage& m) { return m.cpuMs > m.wallMs / 2; }));
    }
    PrintLongMessages();
    state.counters["longest_wait_ms"] = probe_.Longest();
    state.counters["kb_per_vehicle"] = kbPerVehicle_;
    state.counters["kb_per_stream"] = kbPerStream_;
    state.counters["tick_all_ms"] = tickedMs_;
    state.counters["alarms_queued"] = alarmsQueued_.load();
    state.counters["ui_thread_core_share"] = uiCpuShare_;
  }

 private:
  static bool Fail(std::string* failure, const char* what) {
    *failure = what;
    return false;
  }

  void Record(const std::string& name, double ms) {
    if (ms < 0) {
      ++unfinished_;
      return;
    }
    times_[name].push_back(ms);
    cpuTimes_[name].push_back(g_actionCpuMs);
  }

  // Sixteen vehicles' first channels, main streams, in a 4x4 grid of the
  // video page; a cell whose device does not answer takes the next vehicle.
  bool OpenStreams() {
    const double before = ResidentKb();
    TabClick(CDlgTopTag::IDC_TAB_VIDEO)();
    if (!WaitOnUi([] { return PageShown(kVideoLayout); }, std::chrono::seconds(10))) return false;
    std::vector<int> candidates = AskUi<std::vector<int>>([] {
      CDlgPanePreview::GetInstance()->GetCurrentPane()->SetLayoutMode(4);
      std::vector<int> online;
      CWndTree& tree = CDlgPaneDev::GetInstance()->GetTree();
      std::vector<HTREEITEM> pending{tree.GetRootItem()};
      while (!pending.empty() && online.size() < 4 * kStreams) {
        const HTREEITEM parent = pending.back();
        pending.pop_back();
        for (HTREEITEM item = tree.GetChildItem(parent); item != nullptr; item = tree.GetNextSiblingItem(item)) {
          auto* vehicle = tree.GetItemType(item) == 3 ? reinterpret_cast<CVehicleBase*>(tree.GetItemData(item)) : nullptr;
          if (vehicle == nullptr) {
            pending.push_back(item);
          } else if (vehicle->IsOnline()) {
            online.push_back(vehicle->GetId());
          }
        }
      }
      return online;
    });
    size_t next = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(40);
    bool ok = false;
    for (int pass = 0; !ok && Clock::now() < deadline; ++pass) {
      OnUi([&] {
        CDlgPaneView* view = CDlgPanePreview::GetInstance()->GetCurrentPane();
        for (int cell = 0; cell < kStreams && next < candidates.size(); ++cell) {
          CPVFrameWnd* frame = view->GetCell(cell);
          const bool idle = frame->GetMode() != CELL_MODE_LIVE;
          const bool refused = !idle && pass > 0 && !frame->GetLivePlayer()->IsDrawn();
          if (refused) frame->OnMenuPreviewView();
          if (idle || refused) frame->PreviewVideo(candidates[next++], 1, true, 0);
        }
      });
      ok = WaitOnUi([this] { return StreamsDrawn() == kStreams && sim_.OpenStreams() == kStreams; },
                    std::chrono::seconds(8), 50);
    }
    if (!ok) {
      const int drawn = AskUi<int>([] { return StreamsDrawn(); });
      std::fprintf(stderr, "streams drawn %d, sent %d\n", drawn, sim_.OpenStreams());
    }
    kbPerStream_ = (ResidentKb() - before) / kStreams;
    TabClick(CDlgTopTag::IDC_TAB_MAP)();
    return ok;
  }

  static int StreamsDrawn() {
    CDlgPaneView* view = CDlgPanePreview::GetInstance()->GetCurrentPane();
    int drawn = 0;
    for (int cell = 0; cell < kStreams; ++cell) {
      CPVFrameWnd* frame = view->GetCell(cell);
      drawn += frame->GetMode() == CELL_MODE_LIVE && frame->GetLivePlayer()->IsDrawn() ? 1 : 0;
    }
    return drawn;
  }

  // A click on the tab's button as the bar hears it: the button's notice
  // posted to the bar that holds it.
  static std::function<void()> TabClick(int id) {
    const auto [bar, button] = AskUi<std::pair<HWND, HWND>>([id] {
      CTrakonDlg* main = CTrakonDlg::GetMainDlg();
      for (CDlgTopTag* tags : {main->GetTopTag(), main->GetSideBar()}) {
        CWnd* item = tags != nullptr ? tags->GetDlgItem(id) : nullptr;
        if (item != nullptr) return std::make_pair(tags->GetSafeHwnd(), item->GetSafeHwnd());
      }
      return std::make_pair(HWND{}, HWND{});
    });
    return [bar, button, id] {
      PostMessageW(bar, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    };
  }

  // The page of that layout is the one shown.
  static bool PageShown(int layout) {
    CWnd* page = CTrakonDlg::GetMainDlg()->GetMainPage(layout);
    return CLayoutMgr::GetInstance()->GetLayout() == layout && page != nullptr && page->IsWindowVisible();
  }

  // A thousand alarms within a second, in ten steps.
  void AlarmBurst() {
    for (int step = 0; step < 10; ++step) {
      alarmsQueued_ += sim_.AlarmBurst(kAlarmBurst / 10, kAlarmType);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // Three digits of the plate typed into the search box, each keystroke timed
  // to its drop-down painted.
  void Search(const Target& target) {
    OnUi([] {
      CAutoCompleteComboBox& combo = CDlgPaneDev::GetInstance()->GetSearchBox()->GetCombo();
      combo.SetWindowTextW(L"");
      combo.SetFocus();
    });
    for (int typed = 1; typed <= target.digits.GetLength(); ++typed) {
      const CString prefix = target.digits.Left(typed);
      const wchar_t digit = target.digits[typed - 1];
      Record("search", TimeAction([digit] { InjectKey(static_cast<UINT>(digit), digit); },
                                  [prefix] {
                                    CAutoCompleteComboBox& combo =
                                        CDlgPaneDev::GetInstance()->GetSearchBox()->GetCombo();
                                    CString text;
                                    combo.GetWindowTextW(text);
                                    return text == prefix && combo.GetDroppedState();
                                  },
                                  [] {
                                    CAutoCompleteComboBox& combo =
                                        CDlgPaneDev::GetInstance()->GetSearchBox()->GetCombo();
                                    return std::vector<HWND>{combo.GetSafeHwnd(),
                                                             combo.GetListWindow()->GetSafeHwnd()};
                                  }));
    }
    InjectKey(VK_ESCAPE);
    WaitOnUi([] { return !CDlgPaneDev::GetInstance()->GetSearchBox()->GetCombo().GetDroppedState(); },
             std::chrono::seconds(5), 1);
  }

  // A click on the vehicle in the tree: selected and located.
  void Locate(const Target& target) {
    const POINT at = TreeItemPoint(target.item);
    const int actions = AskUi<int>([] { return CDlgPaneDev::GetInstance()->GetSelectionActionCount(); });
    Record("locate", TimeAction([at] { InjectClick(at); },
                                [&target, actions] {
                                  CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
                                  return pane->GetTree().GetSelectedItem() == target.item &&
                                         pane->GetSelectionActionCount() > actions;
                                },
                                [] {
                                  return std::vector<HWND>{CDlgPaneDev::GetInstance()->GetTree().GetSafeHwnd(),
                                                           CTrakonDlg::GetMainDlg()->GetMainMapPane()->GetSafeHwnd()};
                                }));
  }

  // A right-click on the vehicle opens its menu; Escape closes it.
  void OpenMenu(const Target& target) {
    const POINT at = TreeItemPoint(target.item);
    Record("menu", TimeAction([at] { InjectClick(at, true); }, [] { return MenuShown(); },
                            [] { return std::vector<HWND>{qt::FindWindowByClass(POPUPMENU_CLASS_NAME)}; }));
    InjectKey(VK_ESCAPE);
    WaitOnUi([] { return !MenuShown(); }, std::chrono::seconds(5), 1);
  }

  // The video page, then the map page, from the tabs of the top bar.
  void SwitchPages() {
    Record("page", TimeAction(TabClick(CDlgTopTag::IDC_TAB_VIDEO), [] { return PageShown(kVideoLayout); },
                              [] { return PageAndTabs(kVideoLayout); }));
    Record("page", TimeAction(TabClick(CDlgTopTag::IDC_TAB_MAP), [] { return PageShown(kMapVideoLayout); },
                              [] { return PageAndTabs(kMapVideoLayout); }));
  }

  // What a page switch changes: the page and the bar whose tab it latches.
  static std::vector<HWND> PageAndTabs(int layout) {
    CTrakonDlg* main = CTrakonDlg::GetMainDlg();
    return {main->GetMainPage(layout)->GetSafeHwnd(), main->GetTopTag()->GetSafeHwnd()};
  }

  SimProcess& sim_;
  StallProbe probe_;
  std::vector<Target> targets_;
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, std::vector<double>> cpuTimes_;
  int unfinished_ = 0;
  double kbPerVehicle_ = 0;
  double kbPerStream_ = 0;
  double tickedMs_ = 0;
  double uiCpuShare_ = 0;
  std::atomic<int> alarmsQueued_{0};
};

void BM_OperatorUnderLoad(benchmark::State& state) {
  if (!ClaimSession(state)) return;
  Session session(kLoadVehicles, kReportPeriodMs);
  Operator op(session.Sim());
  std::string failure, error;
  for (auto _ : state) {
    const bool ran = session.Run(
        [&] {
          if (op.Prepare(&failure)) op.Act();
          CloseMainWindow();
        },
        &error);
    if (!ran) failure = error;
  }
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  op.Report(state);
}
BENCHMARK(BM_OperatorUnderLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- a fleet monitored ------------------------------------------------------

// Ticks the tree's root and waits until every vehicle is monitored.
bool MonitorWholeFleet(int vehicles) {
  OnUi([] {
    CWndTree& tree = CDlgPaneDev::GetInstance()->GetTree();
    tree.SetItemState(tree.GetRootItem(), 0x2000, TVIS_STATEIMAGEMASK);
  });
  return WaitOnUi(
      [vehicles] {
        CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
        return events != nullptr && events->GetMonitorCount() >= vehicles;
      },
      std::chrono::minutes(5), 100);
}

double ThreadCpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Counts the paints of the main map's window.
WNDPROC g_mapProc = nullptr;
std::atomic<long> g_mapPaints{0};

LRESULT CALLBACK CountMapPaints(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) ++g_mapPaints;
  return CallWindowProcW(g_mapProc, hwnd, message, wParam, lParam);
}

// The rows of the monitored list as each of its paints drew them, while
// recording: the paint's time, and each row's time text and plate.
struct PaintedRows {
  Clock::time_point at;
  std::vector<std::pair<CString, CString>> rows;
};
WNDPROC g_monitorListProc = nullptr;
std::atomic<bool> g_recordPaints{false};
std::mutex g_paintedLock;
std::vector<PaintedRows> g_painted;

LRESULT CALLBACK RecordMonitorPaints(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcW(g_monitorListProc, hwnd, message, wParam, lParam);
  if (message != WM_PAINT || !g_recordPaints) return result;
  PaintedRows paint{Clock::now(), {}};
  CListCtrl& list = CDlgPaneEvent::GetInstance()->GetList(CDlgPaneEvent::LIST_MONITOR);
  const int last = std::min(list.GetItemCount(), list.GetTopIndex() + list.GetCountPerPage() + 1);
  for (int row = std::max(0, list.GetTopIndex()); row < last; ++row) {
    paint.rows.emplace_back(list.GetItemText(row, 1), list.GetItemText(row, 0));
  }
  std::lock_guard guard(g_paintedLock);
  g_painted.push_back(std::move(paint));
  return result;
}

// The simulated time a monitored row shows ("YYYY-MM-DD hh:mm:ss", local
// time as the sim writes it), or -1 when it shows none.
int64_t ShownTime(const CString& text) {
  std::tm parts{};
  if (std::swscanf(text.GetString(), L"%d-%d-%d %d:%d:%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                   &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6) {
    return -1;
  }
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  parts.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&parts));
}

// The generated fleet's plates end in the vehicle's id, five digits.
int VehicleIdOfPlate(const CString& plate) {
  return plate.GetLength() < 5 ? 0 : static_cast<int>(std::wcstol(plate.Right(5).GetString(), nullptr, 10));
}

// The age in seconds of what each monitored row shows, over every row and by
// the kind of its vehicle's device.
struct RowAges {
  std::vector<double> all;
  std::vector<double> sinceQueued;  // the same from the end of the tick's queueing: none is younger
  std::vector<double> byKind[qorvisim::kDeviceKindCount];
  int unshown = 0;  // rows that show no time, or one of no tick seen
};

// Each monitored row read through the list control as a test reads it; its
// age is the time since the sim began the tick that pushed the report it
// shows (no push of the tick is older), taken as the read ends (the list does
// not change while the UI thread reads it); and the time since the tick had
// queued all its pushes (none is younger).
void ReadRowAges(SimProcess& sim, RowAges* ages) {
  std::vector<std::pair<int64_t, int>> shown;  // the time each row shows, its vehicle
  OnUi([&] {
    CListCtrl& list = CDlgPaneEvent::GetInstance()->GetList(CDlgPaneEvent::LIST_MONITOR);
    const int rows = list.GetItemCount();
    for (int row = 0; row < rows; ++row) {
      shown.emplace_back(ShownTime(list.GetItemText(row, 1)), VehicleIdOfPlate(list.GetItemText(row, 0)));
    }
  });
  const auto now = Clock::now();
  std::map<int64_t, std::pair<Clock::time_point, Clock::time_point>> ticks;
  for (const auto& [time, vehicleId] : shown) {
    if (time >= 0 && ticks.count(time) == 0) ticks[time] = {sim.TickBegan(time), sim.TickQueued(time)};
    if (time < 0 || ticks[time].first == Clock::time_point{}) {
      ++ages->unshown;
      continue;
    }
    const double age = std::chrono::duration<double>(now - ticks[time].first).count();
    ages->all.push_back(age);
    ages->sinceQueued.push_back(std::chrono::duration<double>(now - ticks[time].second).count());
    if (vehicleId > 0) ages->byKind[static_cast<int>(qorvisim::DeviceKindOfVehicle(vehicleId))].push_back(age);
  }
}

// The age of every row each recorded paint drew, at the paint: what the
// operator saw, however the list batches its repaints. A painted row without
// a time, or of no tick seen, is a failure, and so is a look with no paint.
struct PaintedAges {
  std::vector<double> ages;
  int failed = 0;
};

PaintedAges AgesOfPaints(SimProcess& sim, const std::vector<PaintedRows>& paints) {
  PaintedAges result;
  if (paints.empty()) ++result.failed;
  std::map<int64_t, Clock::time_point> began;
  for (const PaintedRows& paint : paints) {
    for (const auto& [timeText, plate] : paint.rows) {
      const int64_t time = ShownTime(timeText);
      if (time >= 0 && began.count(time) == 0) began[time] = sim.TickBegan(time);
      if (time < 0 || began[time] == Clock::time_point{}) {
        ++result.failed;
        continue;
      }
      result.ages.push_back(std::chrono::duration<double>(paint.at - began[time]).count());
    }
  }
  return result;
}

// How long the fleet stays monitored before the memory is read (--minutes).
int g_monitoredMinutes = 2;

void BM_MonitoredFleet(benchmark::State& state) {
  if (!ClaimSession(state)) return;
  const int vehicles = static_cast<int>(state.range(0));
  Session session(vehicles, qorvisim::SimSettings{}.pushIntervalMs);
  std::string failure, error;
  double uiShare = 0, mapPaintsPerSecond = 0, tickedMs = 0, kbUsable = 0, kbMonitored = 0;
  RowAges rowAges;
  PaintedAges paintedAges;
  for (auto _ : state) {
    const bool ran = session.Run(
        [&] {
          StartStages stages;
          if (!WaitUntilUsable(&stages)) {
            failure = "the client did not become usable";
          } else {
            kbUsable = (ResidentKb() - g_residentBeforeLogin) / vehicles;
            const auto tickStarted = Clock::now();
            if (!MonitorWholeFleet(vehicles)) {
              failure = "the fleet was not all monitored";
            } else {
              tickedMs = MsBetween(tickStarted, Clock::now());
              const clockid_t uiClock = AskUi<clockid_t>([] {
                clockid_t clock{};
                pthread_getcpuclockid(pthread_self(), &clock);
                HWND map = vuzhook::MapWindow(CTrakonDlg::GetMainDlg()->GetMainMapPane()->GetMapHandle());
                g_mapProc = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(map, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountMapPaints)));
                return clock;
              });
              // The first reports of every vehicle settle on the map.
              std::this_thread::sleep_for(std::chrono::seconds(5));
              const long paintsBefore = g_mapPaints;
              const double cpuBefore = ThreadCpuSeconds(uiClock);
              const auto wallBefore = Clock::now();
              std::this_thread::sleep_for(kSteadyPhase);
              const double wall = MsBetween(wallBefore, Clock::now()) / 1000;
              uiShare = (ThreadCpuSeconds(uiClock) - cpuBefore) / wall;
              mapPaintsPerSecond = static_cast<double>(g_mapPaints - paintsBefore) / wall;
              std::this_thread::sleep_until(tickStarted + std::chrono::minutes(g_monitoredMinutes));
              kbMonitored = (ResidentKb() - g_residentBeforeLogin) / vehicles;
              // Shown, as an operator watching it has it: the list repaints only then.
              OnUi([] {
                CDlgPaneEvent::GetInstance()->SelectTab(CDlgPaneEvent::LIST_MONITOR);
                HWND list = CDlgPaneEvent::GetInstance()->GetList(CDlgPaneEvent::LIST_MONITOR).GetSafeHwnd();
                g_monitorListProc = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordMonitorPaints)));
              });
              g_recordPaints = true;
              for (int look = 0; look < kRowAgeLooks; ++look) {
                ReadRowAges(session.Sim(), &rowAges);
                std::this_thread::sleep_for(kRowAgeLookGap);
              }
              g_recordPaints = false;
              std::vector<PaintedRows> paints;
              {
                std::lock_guard guard(g_paintedLock);
                paints.swap(g_painted);
              }
              paintedAges = AgesOfPaints(session.Sim(), paints);
            }
          }
          CloseMainWindow();
        },
        &error);
    if (!ran) failure = error;
  }
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  state.counters["ui_thread_core_share"] = uiShare;
  state.counters["map_paints_per_s"] = mapPaintsPerSecond;
  state.counters["tick_all_ms"] = tickedMs;
  state.counters["kb_per_vehicle_usable"] = kbUsable;
  state.counters["kb_per_vehicle_monitored"] = kbMonitored;
  state.counters["monitored_minutes"] = g_monitoredMinutes;
  // The aim: no row older than one push period and a second.
  const double aim = qorvisim::SimSettings{}.pushIntervalMs / 1000.0 + 1;
  const std::vector<double>& all = rowAges.all;
  const double over = static_cast<double>(std::count_if(all.begin(), all.end(), [aim](double age) { return age > aim; }));
  state.counters["row_age_max_s"] = all.empty() ? -1 : *std::max_element(all.begin(), all.end());
  state.counters["row_age_p99_s"] = Percentile(all, 0.99);
  state.counters["row_age_p50_s"] = Percentile(all, 0.50);
  state.counters["row_age_since_queued_max_s"] = Percentile(rowAges.sinceQueued, 1.0);
  state.counters["row_age_since_queued_p50_s"] = Percentile(rowAges.sinceQueued, 0.50);
  state.counters["rows_over_aim_pct"] = all.empty() ? 0 : 100.0 * over / static_cast<double>(all.size());
  state.counters["rows_without_time"] = rowAges.unshown;
  const std::vector<double>& painted = paintedAges.ages;
  state.counters["painted_row_age_max_s"] = painted.empty() ? -1 : *std::max_element(painted.begin(), painted.end());
  state.counters["painted_row_age_p50_s"] = Percentile(painted, 0.50);
  state.counters["painted_rows"] = static_cast<double>(painted.size()) + paintedAges.failed;
  // Over the aim, without a time, or no paint at all.
  state.counters["painted_rows_failed"] =
      static_cast<double>(std::count_if(painted.begin(), painted.end(), [aim](double age) { return age > aim; })) +
      paintedAges.failed;
  state.counters["longest_tick_queue_ms"] = session.Sim().LongestTickQueueMs();
  for (int kind = 0; kind < qorvisim::kDeviceKindCount; ++kind) {
    const std::vector<double>& ages = rowAges.byKind[kind];
    const std::string suffix = "_kind" + std::to_string(kind);
    state.counters["row_age_max_s" + suffix] = ages.empty() ? -1 : *std::max_element(ages.begin(), ages.end());
    state.counters["row_age_p50_s" + suffix] = Percentile(ages, 0.50);
  }
}
BENCHMARK(BM_MonitoredFleet)->Arg(2000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

// "--minutes=N": how long BM_MonitoredFleet keeps the fleet monitored, taken
// out of the arguments the benchmark library reads.
void TakeMinutesOption(int* argc, char** argv) {
  constexpr std::string_view kOption = "--minutes=";
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, kOption.size()) == kOption) {
      g_monitoredMinutes = std::max(1, std::atoi(argv[i] + kOption.size()));
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  // The client reads its resources, skins and libraries from the program folder.
  ::setenv("QORVI_PROGRAM_DIR", QORVI_BENCH_PROGRAM_DIR, 0);
  TakeMinutesOption(&argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

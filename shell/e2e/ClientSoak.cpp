// qorvi-client-soak: the client, logged in to a qorvi-sim that runs as a
// process of its own, worked for a given time by a scripted operator: live
// video in 16 cells, windows of the menus opened and closed, and the alarm
// list read every two seconds. What the platform does meanwhile (alarm
// bursts, its media side or the whole server going away) is up to whoever
// drives the sim (scripts/soak). Every ten seconds it prints the heap the
// client holds; every call the UI thread took up more than 100 ms late is
// printed as a stall. At the end it prints how many alarms of the watched
// type the list showed and how many cells still play, then closes the main
// window, which shuts the client down in order.
// Usage: qorvi-client-soak PORT PASSWORD SECONDS [ALARM-TYPE]
#include <windows.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DlgPaneEvent.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "GpsRecords.h"
#include "LoginWindowRunner.h"
#include "ScriptedLogin.h"
#include "MenuCommandIds.h"
#include "PVFrameWnd.h"
#include "PVRealPlay.h"
#include "TrakonDlg.h"
#include "UiThreadCall.h"
#include "VMgrVehicle.h"
#include "VMgrDevice.h"
#include "VehicleBase.h"
#include "VekClientApp.h"
#include "qw/Presenter.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/allocator_interface.h>
#endif

namespace {

constexpr int kStreams = 16;
constexpr int kLoginSeconds = 180;
constexpr auto kStall = std::chrono::milliseconds(100);
constexpr auto kHeapPeriod = std::chrono::seconds(10);

using Clock = std::chrono::steady_clock;

std::string g_port;
std::string g_password;
int g_alarmType = 0;

void RunScriptedLogin() {
  CScriptedLogin dialog(static_cast<uint16_t>(std::atoi(g_port.c_str())), g_password.c_str());
  RunLoginDialog(dialog);
}

HWND WaitForMainWindow() {
  for (int tenth = 0; tenth < kLoginSeconds * 10; ++tenth) {
    CTrakonDlg* main = CTrakonDlg::GetMainDlg();
    HWND hwnd = main != nullptr ? main->GetSafeHwnd() : nullptr;
    if (hwnd != nullptr && CVekClientApp::GetInstance()->GetLoginResult() != 0 && IsWindowVisible(hwnd)) return hwnd;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return nullptr;
}

CDlgPaneView* VideoPane() {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  return preview != nullptr ? preview->GetCurrentPane() : nullptr;
}

// Channel 0 of the first online vehicles, one in each of the first 16 cells
// (the main view's strip shows four of them; the others play unseen).
int OpenLiveVideo() {
  CDlgPaneView* pane = VideoPane();
  if (pane == nullptr) return 0;
  CVMgrVehicle::VehicleMap online;
  CVMgrVehicle::GetInstance()->CopyFiltered(online, FILTER_ONLINE, 0x1111, 0x111);
  int opened = 0;
  for (const auto& [name, vehicle] : online) {
    if (opened == kStreams) break;
    if (vehicle->IsOnline()) opened += pane->OpenChannelInPageCell(vehicle->GetMainDevId(), 0, opened) != 0 ? 1 : 0;
  }
  return opened;
}

int PlayingCells() {
  CDlgPaneView* pane = VideoPane();
  int playing = 0;
  for (int n = 0; pane != nullptr && n < kStreams; ++n) {
    CPVFrameWnd* cell = pane->GetCell(n);
    if (cell != nullptr && cell->GetMode() == CELL_MODE_LIVE && cell->GetLivePlayer()->GetStateText().IsEmpty()) {
      ++playing;
    }
  }
  return playing;
}

// The list keeps its newest rows only: read often enough, the union of the
// reads holds every alarm it showed.
void ReadAlarmList(std::set<std::string>& seen) {
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (events == nullptr) return;
  for (int n = 0; n < events->GetAlarmCount(); ++n) {
    const _GPSVehicleAlarm* alarm = events->GetAlarm(n);
    if (alarm != nullptr && alarm->sAlarmType == g_alarmType) {
      seen.emplace(alarm->szGuid, strnlen(alarm->szGuid, sizeof(alarm->szGuid)));
    }
  }
}

std::set<HWND> ShownTopWindows() {
  std::set<HWND> shown;
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        if (IsWindowVisible(hwnd)) reinterpret_cast<std::set<HWND>*>(param)->insert(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// One of the menu's windows opened from the main window, then closed as the
// operator closes it: every top window it brought up.
void OpenAndCloseWindow(HWND main, UINT command) {
  const std::set<HWND> before = ShownTopWindows();
  PostMessageW(main, WM_COMMAND, command, 0);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  for (HWND hwnd : ShownTopWindows()) {
    if (before.count(hwnd) == 0) PostMessageW(hwnd, WM_CLOSE, 0, 0);
  }
}

// The live blocks of the heap. A sanitizer's allocator keeps freed blocks in
// quarantine and its resident memory climbs by design; its own count of the
// blocks in use leaves them out, so memory kept per reconnect shows there too.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
#endif
}

void PrintHeap() {
  std::printf("qorvi-client-soak: heap in use %zu KiB\n", HeapInUse() / 1024);
  std::fflush(stdout);
}

// The alarm list read on the UI thread, and how late the thread took the
// call up: a late call is a window that does not answer its operator.
struct UiStalls {
  int count = 0;
  Clock::duration longest{};
};

void ReadAlarmListTimed(std::set<std::string>& alarms, UiStalls& stalls) {
  const Clock::time_point posted = Clock::now();
  Clock::time_point taken = posted;
  const bool ran = OnUiThread([&] {
    taken = Clock::now();
    ReadAlarmList(alarms);
  });
  const Clock::duration late = ran ? taken - posted : Clock::now() - posted;
  stalls.longest = std::max(stalls.longest, late);
  if (late <= kStall) return;
  ++stalls.count;
  std::printf("qorvi-client-soak: UI stall %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(late).count()));
  std::fflush(stdout);
}

void Operate(HWND main, int seconds) {
  static constexpr UINT kWindows[] = {ID_APP_ABOUT, ID_SET_SYSTEM, ID_SET_ALARM, ID_VIEW_VEHICLE_ALARM};
  const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
  std::set<std::string> alarms;
  UiStalls stalls;
  size_t next = 0;
  Clock::time_point nextWindow = Clock::now();
  Clock::time_point nextHeap = Clock::now();
  while (Clock::now() < end) {
    ReadAlarmListTimed(alarms, stalls);
    if (Clock::now() >= nextHeap) {
      PrintHeap();
      nextHeap += kHeapPeriod;
    }
    if (Clock::now() >= nextWindow) {
      OpenAndCloseWindow(main, kWindows[next++ % std::size(kWindows)]);
      nextWindow = Clock::now() + std::chrono::seconds(20);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  OnUiThread([&] { ReadAlarmList(alarms); });
  int playing = 0;
  OnUiThread([&] { playing = PlayingCells(); });
  std::printf("qorvi-client-soak: UI stalls over %lld ms %d, longest wait %lld ms\n",
              static_cast<long long>(kStall.count()), stalls.count,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(stalls.longest).count()));
  std::printf("qorvi-client-soak: alarms shown %zu\n", alarms.size());
  std::printf("qorvi-client-soak: cells playing %d of %d\n", playing, kStreams);
  std::fflush(stdout);
}

void Drive(int seconds, bool* done) {
  HWND main = WaitForMainWindow();
  if (main == nullptr) {
    std::fprintf(stderr, "qorvi-client-soak: the main window did not come up\n");
    return;
  }
  std::this_thread::sleep_for(std::chrono::seconds(5));
  int opened = 0;
  OnUiThread([&] { opened = OpenLiveVideo(); });
  std::printf("qorvi-client-soak: logged in, %d live cells opened\n", opened);
  std::fflush(stdout);
  Operate(main, seconds);
  *done = opened == kStreams;
  PostMessageW(main, WM_CLOSE, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: qorvi-client-soak PORT PASSWORD SECONDS [ALARM-TYPE]\n");
    return 2;
  }
  g_port = argv[1];
  g_password = argv[2];
  const int seconds = std::atoi(argv[3]);
  g_alarmType = argc > 4 ? std::atoi(argv[4]) : 0;
  if (qw::StartPresenter() != qw::PresenterKind::X11) {
    std::fprintf(stderr, "qorvi-client-soak: no display (set DISPLAY)\n");
    return 1;
  }
  CVekClientApp* app = CVekClientApp::GetInstance();
  app->SetLoginRunner(&RunScriptedLogin);
  bool done = false;
  std::thread driver(Drive, seconds, &done);
  AfxWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
  driver.join();
  qw::StopPresenter();
  return done ? 0 : 1;
}

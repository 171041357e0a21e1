#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "DialogFixture.h"
#include "qw/ModalLoop.h"
#include "win/dialogs.h"

namespace {

// Ends a modal window that nobody else ends, so a frozen owner fails the test
// instead of hanging it.
class Watchdog {
 public:
  Watchdog()
      : thread_([this] {
          for (int i = 0; i < 500 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (const HWND modal = g_modal.load(); !done_ && modal) PostMessageW(modal, WM_COMMAND, IDCANCEL, 0);
        }) {}
  ~Watchdog() {
    done_ = true;
    thread_.join();
  }
  static inline std::atomic<HWND> g_modal{nullptr};

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// What the owner window heard while a modal window of its thread ran.
struct Heard {
  int timers = 0;
  int posts = 0;
  int paints = 0;
  bool ownerEnabled = true;  // while the modal window ran
  HWND modal = nullptr;
};
Heard g_heard;

constexpr UINT kPosted = WM_APP + 7;

// The owner ends the modal window once it has had three timers, a post and a
// paint: the loop of a dialog or a box keeps the other windows alive.
LRESULT CALLBACK LivelyOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (const HWND active = GetActiveWindow(); !g_heard.modal && active != hwnd) {
        g_heard.modal = active;  // a box: found once its loop runs
        Watchdog::g_modal = active;
      }
      if (++g_heard.timers == 1) {
        g_heard.ownerEnabled = IsWindowEnabled(hwnd) != FALSE;
        PostMessageW(hwnd, kPosted, 0, 0);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    case kPosted: ++g_heard.posts; return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      ++g_heard.paints;
      return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (g_heard.timers >= 3 && g_heard.posts && g_heard.paints && g_heard.modal) {
    PostMessageW(g_heard.modal, WM_COMMAND, IDOK, 0);
    g_heard.modal = nullptr;
  }
  return 0;
}

INT_PTR CALLBACK ModalProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    g_heard.modal = dialog;
    Watchdog::g_modal = dialog;
    return TRUE;
  }
  if (message == WM_COMMAND) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

TEST(ModalLoopLife, TheOwnersTimersPostsAndPaintsGoOnWhileADialogOrABoxIsModal) {
  RegisterSampleDialog();
  for (const bool box : {false, true}) {
    TestWindow owner(LivelyOwnerProc);
    UpdateWindow(owner.hwnd);
    g_heard = {};
    Watchdog watchdog;
    SetTimer(owner.hwnd, 1, 10, nullptr);
    INT_PTR result = 0;
    if (box) {
      result = MessageBoxW(owner.hwnd, L"Alarm linkage", L"App", MB_OKCANCEL);
    } else {
      result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSampleDialogId), owner.hwnd, ModalProc, 0);
    }
    KillTimer(owner.hwnd, 1);
    EXPECT_EQ(result, IDOK) << (box ? "box" : "dialog") << ": timers " << g_heard.timers << ", posts "
                            << g_heard.posts << ", paints " << g_heard.paints;
    EXPECT_FALSE(g_heard.ownerEnabled) << "the owner takes no input meanwhile";
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
  }
}

// A window running a modal loop of its own (as the main window does) keeps
// getting the class library's idle message, where its queued tasks run, while
// a dialog or a box it opened is modal above it.
int g_outerIdles = 0;

LRESULT CALLBACK OuterLoopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_APP: {
      const INT_PTR result =
          wParam ? MessageBoxW(hwnd, L"Alarm linkage", L"App", MB_OKCANCEL)
                 : DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSampleDialogId), hwnd, ModalProc, 0);
      qw::EndModalLoop(hwnd, static_cast<int>(result));
      return 0;
    }
    case WM_KICKIDLE:
      if (const HWND inner = GetActiveWindow(); inner && inner != hwnd) {
        Watchdog::g_modal = inner;
        if (++g_outerIdles == 3) PostMessageW(inner, WM_COMMAND, IDOK, 0);
      }
      return 0;
    case WM_TIMER: return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

TEST(ModalLoopLife, TheOuterLoopsWindowGetsItsIdleMessageWhileADialogOrABoxIsModal) {
  RegisterSampleDialog();
  for (const WPARAM box : {0, 1}) {
    TestWindow outer(OuterLoopProc);
    g_outerIdles = 0;
    Watchdog watchdog;
    SetTimer(outer.hwnd, 1, 10, nullptr);  // something to idle after
    PostMessageW(outer.hwnd, WM_APP, box, 0);
    EXPECT_EQ(qw::RunModalLoop(outer.hwnd), IDOK) << (box ? "box" : "dialog") << ": idles " << g_outerIdles;
    KillTimer(outer.hwnd, 1);
  }
}

}  // namespace

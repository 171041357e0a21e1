// Window and thread timers. WM_TIMER is made by the queue when a timer is due.
#include <algorithm>
#include <mutex>

#include "CurrentQueue.h"
#include "WindowTable.h"
#include "qw/Clock.h"
#include "qw/WaitCore.h"

using namespace qw;
using namespace qw::user;

namespace {

// Thread timer ids, unique in the process.
UINT_PTR g_nextThreadTimerId = 0x7FFF0001;

UINT EffectivePeriod(UINT elapse) {
  return std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
}

std::vector<Timer>::iterator FindTimer(ThreadQueue& queue, HWND hwnd, UINT_PTR id) {
  return std::find_if(queue.timers.begin(), queue.timers.end(),
                      [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
}

void Schedule(ThreadQueue& queue, const Timer& timer) {
  auto existing = FindTimer(queue, timer.hwnd, timer.id);
  if (existing != queue.timers.end()) {
    *existing = timer;
  } else {
    queue.timers.push_back(timer);
  }
  queue.WakeOwner();
}

}  // namespace

WIN_EXTERN_C_BEGIN

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  std::lock_guard lock(WaitMutex());
  const UINT period = EffectivePeriod(uElapse);
  const uint64_t due = ClockNowMs() + period;
  if (hWnd) {
    Window* window = WindowTable::Instance().Find(hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    Schedule(*window->queue, Timer{hWnd, nIDEvent, period, due, lpTimerFunc});
    return nIDEvent == 0 ? 1 : nIDEvent;
  }
  ThreadQueue& queue = CurrentQueue();
  const bool replaces = nIDEvent != 0 && FindTimer(queue, nullptr, nIDEvent) != queue.timers.end();
  const UINT_PTR id = replaces ? nIDEvent : g_nextThreadTimerId++;
  Schedule(queue, Timer{nullptr, id, period, due, lpTimerFunc});
  return id;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  std::lock_guard lock(WaitMutex());
  ThreadQueue* queue = &CurrentQueue();
  if (hWnd) {
    Window* window = WindowTable::Instance().Find(hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    queue = window->queue.get();
  }
  auto timer = FindTimer(*queue, hWnd, uIDEvent);
  if (timer == queue->timers.end()) return FALSE;
  queue->timers.erase(timer);
  return TRUE;
}

WIN_EXTERN_C_END

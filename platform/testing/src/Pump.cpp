#include "qt/Pump.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "qw/Clock.h"
#include "qw/MessageQueue.h"
#include "qw/WaitCore.h"

namespace qt {
namespace {

// A handler that keeps posting to itself would never let the pump return.
constexpr int kMaxMessagesPerPump = 1000000;

}  // namespace

int PumpUntilIdle() {
  int dispatched = 0;
  MSG msg;
  while (dispatched < kMaxMessagesPerPump && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++dispatched;
  }
  return dispatched;
}

int PumpFor(uint64_t ms) {
  const uint64_t end = qw::ClockNowMs() + ms;
  int dispatched = PumpUntilIdle();
  while (qw::ClockNowMs() < end) {
    const uint64_t now = qw::ClockNowMs();
    const uint64_t next = std::min(end, qw::NextTimerDueMs());
    if (qw::ClockIsManual()) {
      qw::ClockAdvance(next - now);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(next - now), QS_ALLINPUT);
    }
    dispatched += PumpUntilIdle();
  }
  return dispatched;
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    PumpUntilIdle();
    std::this_thread::yield();
  }
  return true;
}

}  // namespace qt

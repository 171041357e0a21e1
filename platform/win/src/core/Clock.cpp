#include "qw/Clock.h"

#include "core/ClockState.h"
#include "qw/WaitCore.h"

namespace qw {

constinit ClockState g_clockState;

int64_t FixClockOrigin() {
  // Start well above zero, as a machine that has been up for a while would.
  constexpr int64_t kHourMs = 3600 * 1000;
  int64_t origin = ClockState::kNoOrigin;
  g_clockState.originMs.compare_exchange_strong(origin, MonotonicMs(CLOCK_MONOTONIC) - kHourMs);
  return g_clockState.originMs.load();
}

uint64_t ClockNowMs() { return ClockReading(CLOCK_MONOTONIC); }

void ClockSetManual(bool manual) {
  std::lock_guard lock(WaitMutex());
  if (manual && !ClockIsManual()) g_clockState.manualNow.store(ClockReading(CLOCK_MONOTONIC));
  g_clockState.manual.store(manual);
  WakeEverySleeper();
}

bool ClockIsManual() { return g_clockState.manual.load(); }

void ClockAdvance(uint64_t ms) {
  std::lock_guard lock(WaitMutex());
  g_clockState.manualNow.fetch_add(ms);
  WakeEverySleeper();
}

}  // namespace qw

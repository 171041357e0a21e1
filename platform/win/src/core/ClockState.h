// The state of the one clock, read inline by the library's hot paths: a
// posted message is stamped with one read of the system's coarse monotonic
// clock and no call into the clock's functions.
#pragma once

#include <time.h>

#include <atomic>
#include <climits>
#include <cstdint>

namespace qw {

struct ClockState {
  static constexpr int64_t kNoOrigin = INT64_MIN;

  std::atomic<bool> manual{false};
  std::atomic<uint64_t> manualNow{0};
  // Monotonic milliseconds at which the clock reads zero; fixed on first use.
  std::atomic<int64_t> originMs{kNoOrigin};
};

extern constinit ClockState g_clockState;

// Fixes the origin (once for the process) and returns it.
int64_t FixClockOrigin();

inline int64_t MonotonicMs(clockid_t source) {
  timespec now{};
  clock_gettime(source, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

inline uint64_t ClockReading(clockid_t source) {
  if (g_clockState.manual.load(std::memory_order_acquire)) return g_clockState.manualNow.load();
  int64_t origin = g_clockState.originMs.load(std::memory_order_relaxed);
  if (origin == ClockState::kNoOrigin) [[unlikely]] origin = FixClockOrigin();
  return static_cast<uint64_t>(MonotonicMs(source) - origin);
}

// The clock at the resolution of a tick (a few milliseconds), as message
// times are; never ahead of ClockNowMs().
inline uint64_t CoarseClockNowMs() { return ClockReading(CLOCK_MONOTONIC_COARSE); }

}  // namespace qw

#include "qw/Clock.h"

#include <atomic>
#include <chrono>

#include "qw/WaitCore.h"

namespace qw {
namespace {

std::atomic<bool> g_manual{false};
std::atomic<uint64_t> g_manualNow{0};

uint64_t RealNowMs() {
  using namespace std::chrono;
  // Start well above zero, as a machine that has been up for a while would.
  static const auto start = steady_clock::now() - hours(1);
  return duration_cast<milliseconds>(steady_clock::now() - start).count();
}

}  // namespace

uint64_t ClockNowMs() { return g_manual.load() ? g_manualNow.load() : RealNowMs(); }

void ClockSetManual(bool manual) {
  std::lock_guard lock(WaitMutex());
  if (manual && !g_manual.load()) g_manualNow.store(RealNowMs());
  g_manual.store(manual);
  WakeEverySleeper();
}

bool ClockIsManual() { return g_manual.load(); }

void ClockAdvance(uint64_t ms) {
  std::lock_guard lock(WaitMutex());
  g_manualNow.fetch_add(ms);
  WakeEverySleeper();
}

}  // namespace qw

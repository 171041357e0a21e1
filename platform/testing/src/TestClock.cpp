#include "qt/TestClock.h"

#include <thread>

#include "qw/Clock.h"
#include "qw/WaitCore.h"

namespace qt {

ManualClock::ManualClock() { qw::ClockSetManual(true); }
ManualClock::~ManualClock() { qw::ClockSetManual(false); }
void ManualClock::Advance(uint64_t ms) { qw::ClockAdvance(ms); }
uint64_t ManualClock::Now() const { return qw::ClockNowMs(); }
uint64_t ManualClock::TimedWaitsBegun() const { return qw::TimedSleepsBegun(); }

void ManualClock::AwaitTimedWait(uint64_t count, const std::function<bool()>& done) const {
  while (qw::TimedSleepsBegun() <= count && !(done && done())) std::this_thread::yield();
}

}  // namespace qt

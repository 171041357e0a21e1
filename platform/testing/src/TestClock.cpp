#include "qt/TestClock.h"

#include "qw/Clock.h"

namespace qt {

ManualClock::ManualClock() { qw::ClockSetManual(true); }
ManualClock::~ManualClock() { qw::ClockSetManual(false); }
void ManualClock::Advance(uint64_t ms) { qw::ClockAdvance(ms); }
uint64_t ManualClock::Now() const { return qw::ClockNowMs(); }

}  // namespace qt

// The one clock under ticks, waits and timers. Tests switch it to manual and
// advance it, so nothing waits on real time.
#pragma once

#include <cstdint>

namespace qw {

// Milliseconds since an arbitrary start; never goes backwards.
uint64_t ClockNowMs();

// Manual mode freezes the clock at its current value until ClockAdvance.
void ClockSetManual(bool manual);
bool ClockIsManual();

// Moves a manual clock forward and wakes every waiter so deadlines are re-checked.
void ClockAdvance(uint64_t ms);

}  // namespace qw

// Queue facts for the test driver.
#pragma once

#include <cstdint>

namespace qw {

// The clock time at which the calling thread's next timer falls due, or
// kNoDeadline (qw/WaitCore.h) when the thread has no timer pending.
uint64_t NextTimerDueMs();

}  // namespace qw

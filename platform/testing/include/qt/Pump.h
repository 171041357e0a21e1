// Pumping the calling thread's message queue from tests.
#pragma once

#include <cstdint>
#include <functional>

namespace qt {

// Dispatches everything that is ready on the calling thread (posted and sent
// messages, due timers, paints) without blocking. A WM_QUIT stops the pump and
// stays pending. Returns the number of messages dispatched.
int PumpUntilIdle();

// Pumps for `ms` of clock time. With the manual clock the clock is advanced
// from timer to timer, so timers fire at their periods without real waiting.
int PumpFor(uint64_t ms);

// Pumps until the condition holds, for tests whose far end answers over the
// network on real time; false when it still fails after `timeoutMs`.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

}  // namespace qt

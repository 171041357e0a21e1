// The lock and wake-up mechanism shared by every waitable object of the
// stand-in: events, mutexes, threads, processes and the message queues.
// All waitable state is guarded by WaitMutex(); a state change calls
// WakeAllWaiters() and waiters re-check their condition.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "win/base.h"

namespace qw {

constexpr uint64_t kNoDeadline = UINT64_MAX;

std::mutex& WaitMutex();
// Wakes every thread blocked in WaitUntil. Safe with or without WaitMutex held.
void WakeAllWaiters();

// Clock deadline for a Win32 time-out in milliseconds (INFINITE: none).
uint64_t DeadlineAfter(DWORD timeoutMs);

// Blocks (WaitMutex held through `lock`) until `ready()` is true or the clock
// passes `deadline`. Returns the final value of ready().
bool WaitUntil(std::unique_lock<std::mutex>& lock, uint64_t deadline, const std::function<bool()>& ready);

}  // namespace qw

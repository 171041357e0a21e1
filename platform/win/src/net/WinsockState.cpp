/*
 * Counts starts against stops in one atomic, so Winsock counts as started until each successful
 * WSAStartup has had its WSACleanup.
 */
#include "net/WinsockState.h"

#include <atomic>

#include "winsock2.h"

namespace qw::net {
namespace {

std::atomic<int>& StartCount() {
  static std::atomic<int> count{0};
  return count;
}

}  // namespace

void WinsockState::Start() { ++StartCount(); }

bool WinsockState::Stop() {
  int current = StartCount().load();
  // A failed exchange reloads current, so racing stops cannot push the count below zero.
  while (current > 0 && !StartCount().compare_exchange_weak(current, current - 1)) {
  }
  return current > 0;
}

bool WinsockState::IsStarted() { return StartCount().load() > 0; }

bool WinsockState::RequireStarted() {
  if (IsStarted()) return true;
  WSASetLastError(WSANOTINITIALISED);
  return false;
}

}  // namespace qw::net

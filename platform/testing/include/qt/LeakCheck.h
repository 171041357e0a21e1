// The leak checker of sanitizer builds, asked in the middle of a test.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QT_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QT_LEAK_CHECKER 1
#endif
#endif
#ifdef QT_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace qt {

constexpr bool kLeakCheckerPresent =
#ifdef QT_LEAK_CHECKER
    true;
#else
    false;
#endif

// True when no heap block is unreachable now (reports them otherwise); true
// in builds without the checker.
inline bool NothingLeaked() {
#ifdef QT_LEAK_CHECKER
  return __lsan_do_recoverable_leak_check() == 0;
#else
  return true;
#endif
}

}  // namespace qt

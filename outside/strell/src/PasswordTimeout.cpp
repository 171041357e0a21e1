#include "PasswordTimeout.h"

#include <atomic>

#include "strell_testhook.h"

namespace strell {
namespace {
std::atomic<int> timeoutMs{60000};
}

int PasswordTimeoutMs() { return timeoutMs.load(); }
void SetPasswordTimeoutMs(int ms) { timeoutMs = ms; }

}  // namespace strell

STRELL_API void StrellHookSetPasswordTimeout(int ms) { strell::SetPasswordTimeoutMs(ms); }

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "qw/Platform.h"
#include "win/kernel.h"

namespace {

std::atomic_ref<LONG> WordOf(LPCRITICAL_SECTION section) { return std::atomic_ref<LONG>(section->LockCount); }
std::atomic_ref<DWORD> OwnerOf(LPCRITICAL_SECTION section) { return std::atomic_ref<DWORD>(section->OwningThread); }
std::atomic_ref<ULONG_PTR> SpinOf(LPCRITICAL_SECTION section) { return std::atomic_ref<ULONG_PTR>(section->SpinCount); }

// The high bits of a spin count are flags on Windows, not part of the count.
constexpr ULONG_PTR kSpinCountMask = 0x00FFFFFF;

// With several processors a taker first spins for the section's spin count,
// so that a short hold is waited out without a system call.
bool SpinForWord(LPCRITICAL_SECTION section) {
  static const bool kSeveralProcessors = [] {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 1;
  }();
  if (!kSeveralProcessors) return false;
  auto word = WordOf(section);
  const ULONG_PTR spins = SpinOf(section).load(std::memory_order_relaxed) & kSpinCountMask;
  for (ULONG_PTR spin = 0; spin < spins; ++spin) {
    LONG seen = word.load(std::memory_order_relaxed);
    if (seen == 0 && word.compare_exchange_weak(seen, 1, std::memory_order_acquire)) return true;
    YieldProcessor();
  }
  return false;
}

void Futex(LPCRITICAL_SECTION section, int operation, LONG value) {
  syscall(SYS_futex, &section->LockCount, operation, value, nullptr, nullptr, 0);
}

// The lock word goes 0 -> 1 without a system call; a thread that finds it
// taken marks it 2, so that the holder knows to wake someone on leaving.
void LockWord(LPCRITICAL_SECTION section) {
  auto word = WordOf(section);
  LONG seen = 0;
  if (word.compare_exchange_strong(seen, 1, std::memory_order_acquire)) return;
  if (SpinForWord(section)) return;
  if (seen != 2) seen = word.exchange(2, std::memory_order_acquire);
  while (seen != 0) {
    Futex(section, FUTEX_WAIT_PRIVATE, 2);
    seen = word.exchange(2, std::memory_order_acquire);
  }
}

void UnlockWord(LPCRITICAL_SECTION section) {
  if (WordOf(section).exchange(0, std::memory_order_release) == 2) Futex(section, FUTEX_WAKE_PRIVATE, 1);
}

bool OwnedByCaller(LPCRITICAL_SECTION section, DWORD thread) {
  return OwnerOf(section).load(std::memory_order_relaxed) == thread;
}

void NoteEntered(LPCRITICAL_SECTION section, DWORD thread) {
  OwnerOf(section).store(thread, std::memory_order_relaxed);
  section->RecursionCount = 1;
}

}  // namespace

WIN_EXTERN_C_BEGIN

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  InitializeCriticalSectionAndSpinCount(lpCriticalSection, 0);
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
  lpCriticalSection->DebugInfo = nullptr;
  lpCriticalSection->LockCount = 0;
  lpCriticalSection->RecursionCount = 0;
  lpCriticalSection->OwningThread = 0;
  SpinOf(lpCriticalSection).store(dwSpinCount, std::memory_order_relaxed);
  return TRUE;
}

DWORD WINAPI SetCriticalSectionSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
  return static_cast<DWORD>(SpinOf(lpCriticalSection).exchange(dwSpinCount, std::memory_order_relaxed));
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  const DWORD thread = qw::CurrentThreadId();
  if (OwnedByCaller(lpCriticalSection, thread)) {
    ++lpCriticalSection->RecursionCount;
    return;
  }
  LockWord(lpCriticalSection);
  NoteEntered(lpCriticalSection, thread);
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (--lpCriticalSection->RecursionCount > 0) return;
  OwnerOf(lpCriticalSection).store(0, std::memory_order_relaxed);
  UnlockWord(lpCriticalSection);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  const DWORD thread = qw::CurrentThreadId();
  if (OwnedByCaller(lpCriticalSection, thread)) {
    ++lpCriticalSection->RecursionCount;
    return TRUE;
  }
  LONG expected = 0;
  if (!WordOf(lpCriticalSection).compare_exchange_strong(expected, 1, std::memory_order_acquire)) return FALSE;
  NoteEntered(lpCriticalSection, thread);
  return TRUE;
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {}

WIN_EXTERN_C_END

#include <mutex>

#include "qw/Platform.h"
#include "win/kernel.h"

namespace {

std::recursive_mutex& LockOf(LPCRITICAL_SECTION section) {
  return *static_cast<std::recursive_mutex*>(section->LockState);
}

// Called with the lock held, so the fields are guarded by it.
void NoteEntered(LPCRITICAL_SECTION section) {
  if (++section->RecursionCount == 1) section->OwningThread = qw::CurrentThreadId();
}

}  // namespace

WIN_EXTERN_C_BEGIN

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  InitializeCriticalSectionAndSpinCount(lpCriticalSection, 0);
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
  lpCriticalSection->LockState = new std::recursive_mutex;
  lpCriticalSection->RecursionCount = 0;
  lpCriticalSection->OwningThread = 0;
  lpCriticalSection->SpinCount = dwSpinCount;
  return TRUE;
}

DWORD WINAPI SetCriticalSectionSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
  std::lock_guard lock(LockOf(lpCriticalSection));
  const auto previous = static_cast<DWORD>(lpCriticalSection->SpinCount);
  lpCriticalSection->SpinCount = dwSpinCount;
  return previous;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  LockOf(lpCriticalSection).lock();
  NoteEntered(lpCriticalSection);
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (--lpCriticalSection->RecursionCount == 0) lpCriticalSection->OwningThread = 0;
  LockOf(lpCriticalSection).unlock();
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (!LockOf(lpCriticalSection).try_lock()) return FALSE;
  NoteEntered(lpCriticalSection);
  return TRUE;
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  delete static_cast<std::recursive_mutex*>(lpCriticalSection->LockState);
  lpCriticalSection->LockState = nullptr;
}

WIN_EXTERN_C_END

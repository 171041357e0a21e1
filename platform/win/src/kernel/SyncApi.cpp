#include <functional>
#include <memory>

#include "AnsiText.h"
#include "EventObject.h"
#include "MutexObject.h"
#include "NamedObjectTable.h"
#include "SemaphoreObject.h"
#include "qw/Platform.h"
#include "qw/WaitCore.h"
#include "win/kernel.h"

namespace {

using qw::KernelObject;

// Opens the object of that name when it exists, else creates it. A name in
// use by another kind of object fails with ERROR_INVALID_HANDLE.
template <class T>
HANDLE CreateNamedOrNot(LPCWSTR name, const std::function<std::shared_ptr<T>()>& make, bool& created) {
  std::shared_ptr<T> object;
  bool existed = false;
  if (name && *name) {
    auto found = qw::NamedObjectTable::Instance().FindOrAdd(name, [&] { return make(); }, existed);
    object = std::dynamic_pointer_cast<T>(found);
    if (found && !object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  } else {
    object = make();
  }
  if (!object) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  created = !existed;
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return qw::RegisterHandle(object);
}

template <class T>
HANDLE OpenNamed(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto found = qw::NamedObjectTable::Instance().Find(name);
  auto object = std::dynamic_pointer_cast<T>(found);
  if (!object) {
    SetLastError(found ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return qw::RegisterHandle(object);
}

template <class T>
std::shared_ptr<T> LookupOrFail(HANDLE handle) {
  auto object = qw::LookupHandleAs<T>(handle);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

std::shared_ptr<qw::MutexObject> MakeNamedMutex(LPCWSTR name, bool& existsElsewhere) {
  auto mutex = std::make_shared<qw::MutexObject>();
  if (name && *name) {
    auto lock = qw::NamedMutexLock::Take(name);
    existsElsewhere = lock && lock->ExistedBefore();
    mutex->KeepLock(std::move(lock));
  }
  return mutex;
}

}  // namespace

WIN_EXTERN_C_BEGIN

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCWSTR lpName) {
  bool created = false;
  return CreateNamedOrNot<qw::EventObject>(
      lpName, [&] { return std::make_shared<qw::EventObject>(bManualReset != FALSE, bInitialState != FALSE); },
      created);
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName) {
  if (!lpName) return CreateEventW(lpEventAttributes, bManualReset, bInitialState, nullptr);
  return CreateEventW(lpEventAttributes, bManualReset, bInitialState, qw::AnsiToWide(lpName).c_str());
}

HANDLE WINAPI CreateEventExW(LPSECURITY_ATTRIBUTES lpEventAttributes, LPCWSTR lpName, DWORD dwFlags,
                             DWORD dwDesiredAccess) {
  return CreateEventW(lpEventAttributes, (dwFlags & CREATE_EVENT_MANUAL_RESET) != 0,
                      (dwFlags & CREATE_EVENT_INITIAL_SET) != 0, lpName);
}

HANDLE WINAPI OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) {
  return OpenNamed<qw::EventObject>(lpName);
}

BOOL WINAPI SetEvent(HANDLE hEvent) {
  auto event = LookupOrFail<qw::EventObject>(hEvent);
  if (!event) return FALSE;
  event->Set();
  return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE hEvent) {
  auto event = LookupOrFail<qw::EventObject>(hEvent);
  if (!event) return FALSE;
  event->Reset();
  return TRUE;
}

BOOL WINAPI PulseEvent(HANDLE hEvent) {
  auto event = LookupOrFail<qw::EventObject>(hEvent);
  if (!event) return FALSE;
  event->Pulse();
  return TRUE;
}

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName) {
  bool created = false;
  bool existsElsewhere = false;
  std::shared_ptr<qw::MutexObject> made;
  HANDLE handle = CreateNamedOrNot<qw::MutexObject>(
      lpName, [&] { return made = MakeNamedMutex(lpName, existsElsewhere); }, created);
  if (!handle) return nullptr;
  if (created && bInitialOwner) {
    std::lock_guard lock(qw::WaitMutex());
    made->Acquire(qw::CurrentThreadId());
    made->OnAcquiredByCurrentThread();
  }
  if (existsElsewhere) SetLastError(ERROR_ALREADY_EXISTS);
  return handle;
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName) {
  if (!lpName) return CreateMutexW(lpMutexAttributes, bInitialOwner, nullptr);
  return CreateMutexW(lpMutexAttributes, bInitialOwner, qw::AnsiToWide(lpName).c_str());
}

// A mutex that only another process has gives this process an object of its
// own under that name; ownership does not cross processes.
HANDLE WINAPI OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) {
  if (lpName && *lpName && !qw::NamedObjectTable::Instance().Find(lpName) &&
      qw::NamedMutexLock::HeldElsewhere(lpName)) {
    HANDLE handle = CreateMutexW(nullptr, FALSE, lpName);
    if (handle) SetLastError(ERROR_SUCCESS);
    return handle;
  }
  return OpenNamed<qw::MutexObject>(lpName);
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  auto mutex = LookupOrFail<qw::MutexObject>(hMutex);
  if (!mutex) return FALSE;
  std::lock_guard lock(qw::WaitMutex());
  if (!mutex->Release(qw::CurrentThreadId())) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                               LPCWSTR lpName) {
  if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool created = false;
  return CreateNamedOrNot<qw::SemaphoreObject>(
      lpName, [&] { return std::make_shared<qw::SemaphoreObject>(lInitialCount, lMaximumCount); }, created);
}

HANDLE WINAPI OpenSemaphoreW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) {
  return OpenNamed<qw::SemaphoreObject>(lpName);
}

BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
  auto semaphore = LookupOrFail<qw::SemaphoreObject>(hSemaphore);
  if (!semaphore) return FALSE;
  if (!semaphore->Release(lReleaseCount, lpPreviousCount)) {
    SetLastError(lReleaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI SignalObjectAndWait(HANDLE hObjectToSignal, HANDLE hObjectToWaitOn, DWORD dwMilliseconds,
                                 BOOL bAlertable) {
  auto object = qw::LookupHandle(hObjectToSignal);
  BOOL signalled = FALSE;
  if (dynamic_cast<qw::EventObject*>(object.get())) {
    signalled = SetEvent(hObjectToSignal);
  } else if (dynamic_cast<qw::MutexObject*>(object.get())) {
    signalled = ReleaseMutex(hObjectToSignal);
  } else if (dynamic_cast<qw::SemaphoreObject*>(object.get())) {
    signalled = ReleaseSemaphore(hObjectToSignal, 1, nullptr);
  } else {
    SetLastError(ERROR_INVALID_HANDLE);
  }
  if (!signalled) return WAIT_FAILED;
  return WaitForSingleObject(hObjectToWaitOn, dwMilliseconds);
}

WIN_EXTERN_C_END

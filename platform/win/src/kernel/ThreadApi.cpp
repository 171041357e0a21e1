#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "ProcessObject.h"
#include "crash/CrashSignals.h"
#include "PseudoHandles.h"
#include "ThreadObject.h"
#include "process.h"
#include "qw/Platform.h"
#include "qw/ThreadNames.h"
#include "qw/WaitCore.h"
#include "win/kernel.h"

namespace {

struct ThreadStart {
  std::shared_ptr<qw::ThreadObject> thread;
  LPTHREAD_START_ROUTINE routine;
  LPVOID parameter;
};

void* ThreadEntry(void* raw) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
  const qw::ThreadSignalStack signalStack;
  qw::ThreadObject::BindCurrent(start->thread);
  qw::NameCurrentThread(qw::ThreadNameForRoutine(reinterpret_cast<const void*>(start->routine)));
  start->thread->RunWhenResumed(qw::CurrentThreadId());
  DWORD exitCode;
  try {
    exitCode = start->routine(start->parameter);
  } catch (const qw::ThreadExitRequest& request) {
    exitCode = request.exitCode;
  }
  qw::ThreadObject::FinishCurrentAtExit(exitCode);
  return nullptr;
}

bool StartPosixThread(ThreadStart* start, SIZE_T stackSize) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize > 0) pthread_attr_setstacksize(&attributes, std::max<size_t>(stackSize, PTHREAD_STACK_MIN));
  pthread_t id;
  const bool ok = pthread_create(&id, &attributes, ThreadEntry, start) == 0;
  pthread_attr_destroy(&attributes);
  return ok;
}

std::shared_ptr<qw::ThreadObject> LookupThread(HANDLE handle) {
  auto thread = std::dynamic_pointer_cast<qw::ThreadObject>(qw::ResolveHandle(handle));
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

}  // namespace

WIN_EXTERN_C_BEGIN

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                           LPDWORD lpThreadId) {
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<qw::ThreadObject>((dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0);
  auto* start = new ThreadStart{thread, lpStartAddress, lpParameter};
  if (!StartPosixThread(start, (dwCreationFlags & STACK_SIZE_PARAM_IS_A_RESERVATION) ? 0 : dwStackSize)) {
    delete start;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  thread->WaitUntilStarted();
  if (lpThreadId) *lpThreadId = thread->Id();
  return qw::RegisterHandle(thread);
}

DWORD WINAPI ResumeThread(HANDLE hThread) {
  auto thread = LookupThread(hThread);
  return thread ? thread->Resume() : static_cast<DWORD>(-1);
}

// Suspending a running thread from outside cannot be done safely here.
DWORD WINAPI SuspendThread(HANDLE hThread) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return static_cast<DWORD>(-1);
}

void WINAPI ExitThread(DWORD dwExitCode) {
  if (qw::ThreadObject::CurrentWasCreated()) throw qw::ThreadExitRequest{dwExitCode};
  pthread_exit(nullptr);
}

// Killing a thread would leave its locks and memory in an unknown state, so the
// thread is left running and must end by itself.
BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode) {
  auto thread = LookupThread(hThread);
  if (thread) {
    const std::wstring message = L"TerminateThread: thread " + std::to_wstring(thread->Id()) +
                                 L" cannot be terminated and is left running\n";
    OutputDebugStringW(message.c_str());
  }
  SetLastError(thread ? ERROR_NOT_SUPPORTED : ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  auto object = qw::ResolveHandle(hThread);
  DWORD code;
  if (auto thread = std::dynamic_pointer_cast<qw::ThreadObject>(object)) {
    code = thread->ExitCode();
  } else if (auto process = std::dynamic_pointer_cast<qw::ProcessObject>(object)) {
    code = process->ExitCode();  // the main thread of a started process
  } else {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lpExitCode) *lpExitCode = code;
  return TRUE;
}

DWORD WINAPI GetCurrentThreadId(void) { return qw::CurrentThreadId(); }
HANDLE WINAPI GetCurrentThread(void) { return qw::kCurrentThreadHandle; }
DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(::getpid()); }
HANDLE WINAPI GetCurrentProcess(void) { return qw::kCurrentProcessHandle; }

DWORD WINAPI GetThreadId(HANDLE hThread) {
  auto thread = LookupThread(hThread);
  return thread ? thread->Id() : 0;
}

BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority) { return LookupThread(hThread) ? TRUE : FALSE; }

int WINAPI GetThreadPriority(HANDLE hThread) {
  return LookupThread(hThread) ? THREAD_PRIORITY_NORMAL : THREAD_PRIORITY_ERROR_RETURN;
}

void WINAPI Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  const uint64_t deadline = qw::DeadlineAfter(dwMilliseconds);
  std::unique_lock lock(qw::WaitMutex());
  qw::WaitRecord record(false);
  while (!qw::DeadlinePassed(deadline)) qw::SleepOnce(lock, record, deadline);
}

DWORD WINAPI SleepEx(DWORD dwMilliseconds, BOOL bAlertable) {
  Sleep(dwMilliseconds);
  return 0;
}

BOOL WINAPI SwitchToThread(void) { return sched_yield() == 0 ? TRUE : FALSE; }

WIN_EXTERN_C_END

extern "C" uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned(__stdcall* startAddress)(void*),
                                    void* argList, unsigned initFlag, unsigned* threadId) {
  DWORD id = 0;
  HANDLE thread = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stackSize,
                               reinterpret_cast<LPTHREAD_START_ROUTINE>(startAddress), argList, initFlag, &id);
  if (threadId) *threadId = id;
  return reinterpret_cast<uintptr_t>(thread);
}

extern "C" void _endthreadex(unsigned returnCode) { ExitThread(returnCode); }

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "process.h"
#include "qw/DebugOutput.h"
#include "win/kernel.h"

namespace {

DWORD WINAPI ReturnParameter(LPVOID parameter) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter)); }

DWORD WINAPI WaitForEventThenReturn7(LPVOID parameter) {
  WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE);
  return 7;
}

DWORD WINAPI ExitEarly(LPVOID) {
  ExitThread(42);
  return 1;
}

unsigned __stdcall EndThroughCrt(void*) {
  _endthreadex(9);
  return 1;
}

TEST(Threads, HandleIsSignalledAtTheEndAndKeepsTheExitCode) {
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, WaitForEventThenReturn7, stop, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(GetThreadId(thread), id);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(stop);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(thread);
  CloseHandle(stop);
}

std::atomic<bool> g_perThreadStateGone{false};

// Slow to go, so that a handle signalled before it is gone is caught.
void DestroySlowly(void*) {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  g_perThreadStateGone = true;
}

struct SlowThreadLocal {
  ~SlowThreadLocal() { DestroySlowly(nullptr); }
};

DWORD WINAPI UseSlowThreadLocal(LPVOID) {
  static thread_local SlowThreadLocal object;
  (void)object;
  return 3;
}

// Per-thread state as outside libraries keep it: a key's value, freed by the
// key's destructor after the thread-local objects.
DWORD WINAPI UseSlowKeyValue(LPVOID) {
  static const pthread_key_t key = [] {
    pthread_key_t made;
    pthread_key_create(&made, DestroySlowly);
    return made;
  }();
  static int value;
  pthread_setspecific(key, &value);
  return 3;
}

TEST(Threads, HandleIsSignalledOnlyAfterTheThreadsOwnStateIsDestroyed) {
  const struct {
    const char* name;
    LPTHREAD_START_ROUTINE routine;
  } cases[] = {{"thread-local object", UseSlowThreadLocal}, {"key value", UseSlowKeyValue}};
  for (const auto& c : cases) {
    g_perThreadStateGone = false;
    HANDLE thread = CreateThread(nullptr, 0, c.routine, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr) << c.name;
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0) << c.name;
    EXPECT_TRUE(g_perThreadStateGone) << c.name;
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code)) << c.name;
    EXPECT_EQ(code, 3u) << c.name;
    CloseHandle(thread);
  }
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
  std::atomic<bool> ran{false};
  auto body = [](LPVOID flag) -> DWORD {
    static_cast<std::atomic<bool>*>(flag)->store(true);
    return 0;
  };
  HANDLE thread = CreateThread(nullptr, 0, body, &ran, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(ran.load());
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(ran.load());
  CloseHandle(thread);
}

TEST(Threads, ExitCodesFromEveryWayOfEnding) {
  struct Case {
    const char* name;
    HANDLE thread;
    DWORD expected;
  } cases[] = {
      {"return", CreateThread(nullptr, 0, ReturnParameter, reinterpret_cast<LPVOID>(5), 0, nullptr), 5},
      {"ExitThread", CreateThread(nullptr, 0, ExitEarly, nullptr, 0, nullptr), 42},
      {"_endthreadex", reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, EndThroughCrt, nullptr, 0, nullptr)), 9},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.thread, nullptr) << c.name;
    EXPECT_EQ(WaitForSingleObject(c.thread, INFINITE), WAIT_OBJECT_0) << c.name;
    DWORD code = 0;
    GetExitCodeThread(c.thread, &code);
    EXPECT_EQ(code, c.expected) << c.name;
    CloseHandle(c.thread);
  }
}

TEST(Threads, TerminateRefusesAndSaysSoOnTheDebugOutput) {
  std::mutex mutex;
  std::wstring said;
  qw::SetDebugOutputSink([&](const std::wstring& text) {
    std::lock_guard lock(mutex);
    said += text;
  });
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, WaitForEventThenReturn7, stop, 0, nullptr);
  EXPECT_FALSE(TerminateThread(thread, 0xFFFFFFFF));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  SetEvent(stop);
  WaitForSingleObject(thread, INFINITE);
  qw::SetDebugOutputSink(nullptr);
  std::lock_guard lock(mutex);
  EXPECT_NE(said.find(L"left running"), std::wstring::npos);
  CloseHandle(thread);
  CloseHandle(stop);
}

TEST(Threads, CurrentThreadPseudoHandleDuplicatesIntoARealHandle) {
  HANDLE real = nullptr;
  std::thread([&] {
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &real, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
  }).join();
  EXPECT_EQ(WaitForSingleObject(real, INFINITE), WAIT_OBJECT_0) << "signalled once that thread has ended";
  CloseHandle(real);
}

TEST(CriticalSections, ReenterableByTheOwnerExclusiveForOthers) {
  CRITICAL_SECTION section;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&section, 4000));
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  BOOL otherGotIt = TRUE;
  std::thread([&] { otherGotIt = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(otherGotIt);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  std::thread([&] {
    otherGotIt = TryEnterCriticalSection(&section);
    if (otherGotIt) LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(otherGotIt);
  DeleteCriticalSection(&section);
}

// Sleeping takers and spinning ones (which may take the lock between a
// release and a sleeper's wake-up) must both keep the counter exact.
TEST(CriticalSections, SerialiseCountersAcrossThreads) {
  for (DWORD spinCount : {0u, 4000u, 0x00FFFFFFu}) {
    CRITICAL_SECTION section;
    InitializeCriticalSectionAndSpinCount(&section, spinCount);
    long plain = 0;
    LONG volatile atomicCount = 0;
    auto work = [&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&section);
        ++plain;
        LeaveCriticalSection(&section);
        InterlockedIncrement(&atomicCount);
      }
    };
    std::thread a(work), b(work), c(work);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(plain, 60000) << spinCount;
    EXPECT_EQ(atomicCount, 60000) << spinCount;
    DeleteCriticalSection(&section);
  }
}

TEST(CriticalSections, SetSpinCountReturnsThePreviousCount) {
  CRITICAL_SECTION section;
  InitializeCriticalSectionAndSpinCount(&section, 4000);
  EXPECT_EQ(SetCriticalSectionSpinCount(&section, 100), 4000u);
  EXPECT_EQ(SetCriticalSectionSpinCount(&section, 0), 100u);
  DeleteCriticalSection(&section);
}

TEST(Interlocked, ReturnValuesFollowWin32) {
  LONG volatile value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&value, 10), 5);
  EXPECT_EQ(InterlockedExchange(&value, 1), 15);
  EXPECT_EQ(InterlockedCompareExchange(&value, 9, 2), 1) << "no exchange: comperand differs";
  EXPECT_EQ(InterlockedCompareExchange(&value, 9, 1), 1);
  EXPECT_EQ(value, 9);
  LONGLONG volatile big = 0x100000000LL;
  EXPECT_EQ(InterlockedIncrement64(&big), 0x100000001LL);
  int target = 0;
  PVOID volatile pointer = nullptr;
  EXPECT_EQ(InterlockedCompareExchangePointer(&pointer, &target, nullptr), nullptr);
  EXPECT_EQ(InterlockedExchangePointer(&pointer, nullptr), &target);
}

TEST(SystemInfo, ReportsProcessors) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  EXPECT_GT(info.dwPageSize, 0u);
}

// As under "taskset -c 0": a thread bound to one processor is told of one, so
// the pools it sizes do not crowd more threads onto it than it can run.
TEST(SystemInfo, CountsOnlyTheProcessorsTheThreadMayRunOn) {
  cpu_set_t before;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof(before), &before));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(0, sched_setaffinity(0, sizeof(one), &one));
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  sched_setaffinity(0, sizeof(before), &before);
  EXPECT_EQ(1u, info.dwNumberOfProcessors);
  EXPECT_EQ(DWORD_PTR{1}, info.dwActiveProcessorMask);
}

}  // namespace

// The only test of this program that sets a UI language: the first choice becomes the
// language of threads that never choose.
TEST(UiLanguage, ThreadsThatNeverChooseSpeakTheProgramsFirstChoice) {
  const LANGID chinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
  const LANGID english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  SetThreadUILanguage(chinese);
  LANGID unset = 0;
  LANGID chosen = 0;
  std::thread([&] { unset = GetThreadUILanguage(); }).join();
  std::thread([&] {
    SetThreadUILanguage(english);
    chosen = GetThreadUILanguage();
  }).join();
  EXPECT_EQ(unset, chinese);
  EXPECT_EQ(chosen, english);
  EXPECT_EQ(GetThreadUILanguage(), chinese);
}

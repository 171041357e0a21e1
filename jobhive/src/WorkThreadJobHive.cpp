#include "WorkThreadJobHive.h"

#include <process.h>

#include <string>

CWorkThreadJobHive::CWorkThreadJobHive() : CWorkThreadJobHive(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

CWorkThreadJobHive::CWorkThreadJobHive(HANDLE stopEvent) : CJobHiveBase(stopEvent), m_stopEvent(stopEvent) {}

CWorkThreadJobHive::~CWorkThreadJobHive() {
  Stop(-1);
  DropTasks();
  if (m_stopEvent) CloseHandle(m_stopEvent);
}

bool CWorkThreadJobHive::IsStopped() { return WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0; }

void CWorkThreadJobHive::SetStopped(bool stopped) {
  if (!m_stopEvent) return;
  if (stopped) {
    SetEvent(m_stopEvent);
  } else {
    ResetEvent(m_stopEvent);
  }
}

unsigned __stdcall CWorkThreadJobHive::WorkerMain(void* argument) {
  auto* pool = static_cast<CWorkThreadJobHive*>(argument);
  while (!pool->IsStopped()) pool->RunOne(pool, INFINITE);
  return 0;
}

int CWorkThreadJobHive::Start(int threadCount) {
  if (!IsStopped()) return 0;
  SetStopped(false);
  m_threads.clear();
  if (threadCount < 1) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    threadCount = static_cast<int>(info.dwNumberOfProcessors) * 2;
  }
  for (int i = 0; i < threadCount; ++i) {
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WorkerMain, this, 0, nullptr));
    if (thread) m_threads.push_back(thread);
  }
  if (m_threads.empty()) {
    SetStopped(true);
    return 0;
  }
  return 1;
}

void CWorkThreadJobHive::WaitForWorkers(DWORD milliseconds) {
  const ULONGLONG start = GetTickCount64();
  for (HANDLE thread : m_threads) {
    DWORD remaining = INFINITE;
    if (milliseconds != INFINITE) {
      const ULONGLONG spent = GetTickCount64() - start;
      remaining = spent >= milliseconds ? 0 : static_cast<DWORD>(milliseconds - spent);
    }
    WaitForSingleObject(thread, remaining);
  }
}

int CWorkThreadJobHive::Stop(int milliseconds) {
  SetStopped(true);
  if (m_threads.empty()) return 0;
  WaitForWorkers(milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds));
  for (size_t i = 0; i < m_threads.size(); ++i) {
    // A worker cannot be killed safely here: it is left to finish its task and
    // end on its own, since the stop event stays signalled.
    if (WaitForSingleObject(m_threads[i], 0) != WAIT_OBJECT_0) {
      OutputDebugStringW((L"CWorkThreadJobHive::Stop worker " + std::to_wstring(i) +
                          L" did not end in time and is left running")
                             .c_str());
    }
    CloseHandle(m_threads[i]);
  }
  m_threads.clear();
  ClearTasks();
  return 1;
}

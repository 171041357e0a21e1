#include "WorkThreadJobHive.h"

#include <process.h>

#include <memory>
#include <string>

// One worker thread, and the stop checker its tasks get: stopped while the
// pool is stopped, and for good once the generation it was started in ended.
class CWorkThreadJobHive::Worker : public ITask::IStopChecker {
 public:
  Worker(CWorkThreadJobHive& pool, uint32_t generation) : m_pool(pool), m_generation(generation) {}

  bool IsStopped() override { return Outlived() || m_pool.IsStopped(); }

  void Run() {
    while (!IsStopped()) {
      uint8_t priority = 0;
      ITask* task = m_pool.TakeTask(INFINITE, &priority);
      if (!task) continue;
      // Started again while this worker was on its way to the queue: the
      // task belongs to the workers of the new run.
      if (Outlived() && !m_pool.IsStopped()) {
        m_pool.ReturnTask(task, priority);
        return;
      }
      m_pool.RunTaken(task, this);
    }
  }

 private:
  bool Outlived() const { return m_pool.m_generation.load() != m_generation; }

  CWorkThreadJobHive& m_pool;
  const uint32_t m_generation;
};

CWorkThreadJobHive::CWorkThreadJobHive() : CWorkThreadJobHive(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

CWorkThreadJobHive::CWorkThreadJobHive(HANDLE stopEvent) : CJobHiveBase(stopEvent), m_stopEvent(stopEvent) {}

// At unload the owners of queued tasks may be gone already: those tasks are
// dropped, never released.
CWorkThreadJobHive::~CWorkThreadJobHive() {
  SetStopped(true);
  DropTasks();
  EndWorkers(-1);
  DropTasks();
  if (m_stopEvent) CloseHandle(m_stopEvent);
}

bool CWorkThreadJobHive::IsStopped() { return m_stopped.load(std::memory_order_acquire); }

void CWorkThreadJobHive::SetStopped(bool stopped) {
  if (!m_stopEvent) return;
  m_stopped.store(stopped, std::memory_order_release);
  if (stopped) {
    SetEvent(m_stopEvent);
  } else {
    ResetEvent(m_stopEvent);
  }
}

unsigned __stdcall CWorkThreadJobHive::WorkerMain(void* argument) {
  std::unique_ptr<Worker> worker(static_cast<Worker*>(argument));
  worker->Run();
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
  const uint32_t generation = m_generation.load();
  for (int i = 0; i < threadCount; ++i) {
    auto* worker = new Worker(*this, generation);
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WorkerMain, worker, 0, nullptr));
    if (thread) {
      m_threads.push_back(thread);
    } else {
      delete worker;
    }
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
  if (!EndWorkers(milliseconds)) return 0;
  ClearTasks();
  return 1;
}

bool CWorkThreadJobHive::EndWorkers(int milliseconds) {
  ++m_generation;
  SetStopped(true);
  if (m_threads.empty()) return false;
  WaitForWorkers(milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds));
  for (size_t i = 0; i < m_threads.size(); ++i) {
    // A worker cannot be killed safely here: it is left to finish its task and
    // end on its own, since its generation has ended.
    if (WaitForSingleObject(m_threads[i], 0) != WAIT_OBJECT_0) {
      OutputDebugStringW((L"CWorkThreadJobHive::Stop worker " + std::to_wstring(i) +
                          L" did not end in time and is left running")
                             .c_str());
    }
    CloseHandle(m_threads[i]);
  }
  m_threads.clear();
  return true;
}

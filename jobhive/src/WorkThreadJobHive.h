#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "JobHiveBase.h"
#include "Singleton.h"

// The worker pool. Its manual-reset stop event is signalled while the pool is
// stopped, which also wakes every waiting worker at once. Every stop starts a
// new generation: a worker that outlived its stop time-out belongs to an
// earlier one and ends after its task, even when the pool runs again.
class CWorkThreadJobHive : public CJobHiveBase, public ITask::IStopChecker, public TSingleton<CWorkThreadJobHive> {
 public:
  CWorkThreadJobHive();
  ~CWorkThreadJobHive() override;

  bool IsStopped() override;
  virtual void SetStopped(bool stopped);

  int Start(int threadCount);
  int Stop(int milliseconds);

 private:
  class Worker;

  explicit CWorkThreadJobHive(HANDLE stopEvent);
  static unsigned __stdcall WorkerMain(void* pool);
  void WaitForWorkers(DWORD milliseconds);
  // Stops and ends the workers; false when none were running.
  bool EndWorkers(int milliseconds);

  HANDLE m_stopEvent;
  // Follows the stop event, so the checks a worker makes around every task
  // cost no wait. On a cache line of its own: the queue's bookkeeping, which
  // every added task writes, would otherwise turn these checks into misses.
  alignas(64) std::atomic<bool> m_stopped{true};
  std::atomic<uint32_t> m_generation{0};
  std::vector<HANDLE> m_threads;
};

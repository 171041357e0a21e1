#pragma once

#include <vector>

#include "JobHiveBase.h"
#include "Singleton.h"

// The worker pool. Its manual-reset stop event is signalled while the pool is
// stopped, which also wakes every waiting worker at once.
class CWorkThreadJobHive : public CJobHiveBase, public ITask::IStopChecker, public TSingleton<CWorkThreadJobHive> {
 public:
  CWorkThreadJobHive();
  ~CWorkThreadJobHive() override;

  bool IsStopped() override;
  virtual void SetStopped(bool stopped);

  int Start(int threadCount);
  int Stop(int milliseconds);

 private:
  explicit CWorkThreadJobHive(HANDLE stopEvent);
  static unsigned __stdcall WorkerMain(void* pool);
  void WaitForWorkers(DWORD milliseconds);

  HANDLE m_stopEvent;
  std::vector<HANDLE> m_threads;
};

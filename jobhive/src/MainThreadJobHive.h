#pragma once

#include <atomic>

#include "JobHiveBase.h"
#include "Singleton.h"

#define WM_JOBHIVE_FLUSH 31288

// The main-thread pool: runs queued tasks inside the message handling of one
// window, when its thread goes idle or on WM_JOBHIVE_FLUSH.
class CMainThreadJobHive : public CJobHiveBase, public ITask::IStopChecker, public TSingleton<CMainThreadJobHive> {
 public:
  static constexpr UINT kIdleMessage = 0x036A;
  static constexpr uint32_t kBacklogLimit = 1000;

  CMainThreadJobHive();
  ~CMainThreadJobHive() override;

  bool AddTask(ITask* task, uint8_t priority) override;
  virtual int RunIdleTasks();
  virtual bool RunOne(uint32_t milliseconds);
  using CJobHiveBase::RunOne;

  bool IsStopped() override;

  int Bind(HWND hWnd);
  int Unbind();

 private:
  static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  static bool IsUiMessageWaiting();
  void FlushBacklog();
  void ReleaseFlushingWorkers();

  std::atomic<bool> m_unbound{true};
  std::atomic<HWND> m_window{nullptr};
  std::atomic<LONG_PTR> m_previousProc{0};
  // Threads inside FlushBacklog, and the signal of one leaving it.
  std::atomic<int> m_flushingWorkers{0};
  HANDLE m_flushLeft;
};

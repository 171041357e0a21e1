// Worker-thread object of the utility family with overridable steps, a stop
// flag, a "finished" event and a heartbeat.
#pragma once

#include <windows.h>

#include <cstdint>

#include "xCriticalSection.h"

class xThread : public xObject {
 public:
  typedef void (*RunFunction)(xThread* thread, xThread* owner, void* user);

  xThread();
  ~xThread() override;
  xThread(const xThread&) = delete;
  xThread& operator=(const xThread&) = delete;

  virtual void RequestStop();
  virtual void Wait(DWORD milliseconds);
  virtual bool WaitForEnd(DWORD milliseconds);
  virtual void Run();
  virtual void OnAfterRun() {}
  virtual void OnAfterFinish() {}
  virtual int KeepObject() { return 0; }
  virtual void OnSpare() {}

  bool Start();
  // Records the heartbeat and answers whether the thread should stop.
  bool IsStopRequested();
  void SetRunFunction(RunFunction function, void* user);
  bool IsAutoDelete() const { return m_nAutoDelete != 0; }
  void SetAutoDelete(bool autoDelete) { m_nAutoDelete = autoDelete ? 1 : 0; }
  void Detach();
  uint64_t GetHeartbeat();

 protected:
  xCriticalSection m_lock2;

 private:
  static DWORD WINAPI ThreadRoutine(LPVOID object);
  bool HasThread();

  HANDLE m_hThread = nullptr;
  bool m_bStop = true;
  xCriticalSection m_lock;
  DWORD m_dwThreadId = 0;
  HANDLE m_hFinished = nullptr;
  RunFunction m_pfnRun = nullptr;
  void* m_pUser = nullptr;
  uint64_t m_ullHeartbeat = 0;
  int32_t m_nAutoDelete = 0;
  [[maybe_unused]] int32_t m_nSpare = 0;
};

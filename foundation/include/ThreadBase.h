// Holder of one worker thread with a stop event. The thread runs the function
// given to StartThread, or the virtual Run.
#pragma once

#include <windows.h>

class CThreadBase {
 public:
  typedef unsigned (*ThreadFunction)(void* user);

  CThreadBase();
  // Does not stop the thread: the owner stops it first.
  virtual ~CThreadBase();
  CThreadBase(const CThreadBase&) = delete;
  CThreadBase& operator=(const CThreadBase&) = delete;

  virtual unsigned Run();

  BOOL StartThread(ThreadFunction function, void* user);
  // Signals the stop event and waits up to `milliseconds` for the thread. A
  // thread that has not ended by then cannot be killed safely: it is logged
  // as left running and let go.
  BOOL StopThread(DWORD milliseconds);

  HANDLE GetStopEvent() const { return m_hStopEvent; }
  bool IsRunning() const { return m_hThread != nullptr; }

 private:
  static DWORD WINAPI ThreadProc(LPVOID start);

  HANDLE m_hThread = nullptr;
  DWORD m_dwThreadId = 0;
  HANDLE m_hStopEvent = nullptr;
  ThreadFunction m_pfnThread = nullptr;
  void* m_pUser = nullptr;
};

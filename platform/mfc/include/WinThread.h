// CWinThread: a thread of the class library. A worker thread runs its
// AFX_THREADPROC; a thread without one runs InitInstance, the message loop
// in Run and ExitInstance.
#pragma once

#include "Object.h"
#include "RuntimeClass.h"

#include <windows.h>

class CWnd;

typedef UINT (*AFX_THREADPROC)(LPVOID);

class CWinThread : public CObject {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  CWinThread(AFX_THREADPROC proc, LPVOID param);
  ~CWinThread() override;

  BOOL CreateThread(DWORD createFlags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);
  DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
  DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
  BOOL SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
  int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
  }
  operator HANDLE() const { return m_hThread; }

  virtual BOOL InitInstance() { return FALSE; }
  virtual int Run();
  virtual int ExitInstance() { return 0; }
  // Offers the message to the CWnd objects from its window up to the main
  // window; true when one of them ate it.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Frees the temporary wrappers made since the last idle time.
  virtual BOOL OnIdle(LONG count);
  virtual BOOL PumpMessage();
  virtual void Delete();
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }

  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  BOOL m_bAutoDelete = TRUE;
  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  MSG m_msgCur = {};

 protected:
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;

 private:
  static DWORD WINAPI ThreadEntry(LPVOID self);
  UINT RunOnThisThread();
};

// Starts a thread that runs a new object of `threadClass` (a CWinThread made
// with IMPLEMENT_DYNCREATE): InitInstance, Run, ExitInstance.
CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD createFlags = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);
// Ends the calling class-library thread with `exitCode`, deleting its
// CWinThread when `deleteThread` and the thread auto-deletes.
[[noreturn]] void AfxEndThread(UINT exitCode, BOOL deleteThread = TRUE);
CWinThread* AfxGetThread();
// Makes `thread` the calling thread's class-library thread (the application
// object on the main thread).
void AfxSetThread(CWinThread* thread);
// The calling thread's main window (its CWinThread's m_pMainWnd).
CWnd* AfxGetMainWnd();

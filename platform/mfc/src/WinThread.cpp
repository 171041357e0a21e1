#include "WinThread.h"

#include "DC.h"
#include "GdiObject.h"
#include "ImageList.h"
#include "Menu.h"
#include "Wnd.h"
#include "qw/ThreadNames.h"

#include <typeinfo>

namespace {

thread_local CWinThread* t_currentThread = nullptr;

// Unwinds the thread's stack back to its entry for AfxEndThread.
struct EndThreadRequest {
  UINT exitCode;
  BOOL deleteThread;
};

}  // namespace

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}

CWinThread::~CWinThread() {
  if (m_hThread) CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES attributes) {
  DWORD threadId = 0;
  // Started suspended so m_hThread and m_nThreadID are set before the
  // thread can read them or delete this object.
  HANDLE thread = ::CreateThread(attributes, stackSize, ThreadEntry, this, createFlags | CREATE_SUSPENDED, &threadId);
  if (thread == nullptr) return FALSE;
  m_hThread = thread;
  m_nThreadID = threadId;
  if ((createFlags & CREATE_SUSPENDED) == 0) ::ResumeThread(thread);
  return TRUE;
}

DWORD WINAPI CWinThread::ThreadEntry(LPVOID self) {
  CWinThread* thread = static_cast<CWinThread*>(self);
  t_currentThread = thread;
  // A worker is named after its procedure, a user-interface thread after its class.
  qw::NameCurrentThread(thread->m_pfnThreadProc
                            ? qw::ThreadNameForRoutine(reinterpret_cast<const void*>(thread->m_pfnThreadProc))
                            : qw::ThreadNameFromSymbol(typeid(*thread).name()));
  UINT exitCode = 0;
  BOOL deleteThread = TRUE;
  try {
    exitCode = thread->RunOnThisThread();
  } catch (const EndThreadRequest& request) {
    exitCode = request.exitCode;
    deleteThread = request.deleteThread;
  }
  t_currentThread = nullptr;
  if (deleteThread) thread->Delete();
  return exitCode;
}

UINT CWinThread::RunOnThisThread() {
  if (m_pfnThreadProc) return m_pfnThreadProc(m_pThreadParams);
  if (!InitInstance()) return static_cast<UINT>(ExitInstance());
  return static_cast<UINT>(Run());
}

BOOL CWinThread::PumpMessage() {
  if (!GetMessageW(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (!PreTranslateMessage(&m_msgCur)) {
    TranslateMessage(&m_msgCur);
    DispatchMessageW(&m_msgCur);
  }
  return TRUE;
}

int CWinThread::Run() {
  LONG idleCount = 0;
  for (;;) {
    MSG peek;
    while (!PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idleCount++)) {
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      idleCount = 0;
    } while (PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  HWND mainWnd = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
  if (CWnd::WalkPreTranslateTree(mainWnd, msg)) return TRUE;
  // A window outside the main window (a pop-up of another owner) lets the main window see the message too.
  CWnd* main = mainWnd ? CWnd::FromHandlePermanent(mainWnd) : nullptr;
  if (main == nullptr || msg->hwnd == nullptr) return FALSE;
  for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
    if (hwnd == mainWnd) return FALSE;
  }
  return main->PreTranslateMessage(msg);
}

BOOL CWinThread::OnIdle(LONG count) {
  if (count == 0) {
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CMenu::DeleteTempMap();
    CImageList::DeleteTempMap();
  }
  return FALSE;
}

void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES attributes) {
  CWinThread* thread = new CWinThread(proc, param);
  if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, attributes)) {
    delete thread;
    return nullptr;
  }
  thread->SetThreadPriority(priority);
  if ((createFlags & CREATE_SUSPENDED) == 0) thread->ResumeThread();
  return thread;
}

CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int priority, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES attributes) {
  CWinThread* thread = static_cast<CWinThread*>(threadClass->CreateObject());
  if (thread == nullptr) return nullptr;
  if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, attributes)) {
    delete thread;
    return nullptr;
  }
  thread->SetThreadPriority(priority);
  if ((createFlags & CREATE_SUSPENDED) == 0) thread->ResumeThread();
  return thread;
}

void AfxEndThread(UINT exitCode, BOOL deleteThread) { throw EndThreadRequest{exitCode, deleteThread}; }

CWinThread* AfxGetThread() { return t_currentThread; }

void AfxSetThread(CWinThread* thread) { t_currentThread = thread; }

CWnd* AfxGetMainWnd() { return t_currentThread ? t_currentThread->GetMainWnd() : nullptr; }

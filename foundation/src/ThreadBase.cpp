/*
 * Runs one worker thread per object. StartThread passes the owner, function and argument in a heap
 * block, which ThreadProc copies and frees before it calls the function or, when that is null, the
 * owner's Run. StopThread sets an event and waits up to the given time; nothing here interrupts
 * the thread, so its code has to watch the event itself.
 */
#include "ThreadBase.h"

#include "LogWriter.h"

namespace {

// What the new thread runs, handed over at creation so that the owner may
// clear its own fields while the thread still runs.
struct ThreadStart {
  CThreadBase* owner;
  CThreadBase::ThreadFunction function;
  void* user;
};

}  // namespace

CThreadBase::CThreadBase() { m_hStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }

CThreadBase::~CThreadBase() {
  if (m_hStopEvent) CloseHandle(m_hStopEvent);
}

unsigned CThreadBase::Run() { return 0; }

BOOL CThreadBase::StartThread(ThreadFunction function, void* user) {
  if (m_hThread) return FALSE;
  m_pfnThread = function;
  m_pUser = user;
  // The event is manual-reset and stays set after a stop; uncleared, it would show the new thread
  // a stop request from the start.
  ResetEvent(m_hStopEvent);
  auto* start = new ThreadStart{this, function, user};
  m_hThread = CreateThread(nullptr, 0, ThreadProc, start, 0, &m_dwThreadId);
  if (!m_hThread) {
    // No thread took the block over, so it is freed here.
    delete start;
    m_dwThreadId = 0;
    return FALSE;
  }
  return TRUE;
}

BOOL CThreadBase::StopThread(DWORD milliseconds) {
  if (!m_hThread) return FALSE;
  SetEvent(m_hStopEvent);
  if (WaitForSingleObject(m_hThread, milliseconds) != WAIT_OBJECT_0) {
    CLogWriter::GetInstance()->Log(2, L"CThreadBase::StopThread thread %u did not end within %u ms; left running",
                                   m_dwThreadId, milliseconds);
  }
  CloseHandle(m_hThread);
  m_hThread = nullptr;
  m_dwThreadId = 0;
  m_pfnThread = nullptr;
  m_pUser = nullptr;
  return TRUE;
}

DWORD WINAPI CThreadBase::ThreadProc(LPVOID parameter) {
  const ThreadStart start = *static_cast<ThreadStart*>(parameter);
  delete static_cast<ThreadStart*>(parameter);
  return start.function ? start.function(start.user) : start.owner->Run();
}

#include "xThread.h"

#include "LogUtility.h"
#include "xAutoLock.h"

namespace {
constexpr DWORD kSettleMs = 10;
}

xThread::xThread() { m_hFinished = CreateEventW(nullptr, TRUE, TRUE, nullptr); }

xThread::~xThread() {
  if (m_hFinished) CloseHandle(m_hFinished);
  Detach();
}

void xThread::RequestStop() {
  xAutoLock guard(&m_lock);
  m_bStop = true;
}

// The finished event, not the thread handle, tells the end: the routine drops
// the handle before it sets the event and must not be deleted in between.
void xThread::Wait(DWORD milliseconds) {
  const bool started = HasThread();
  WaitForSingleObject(m_hFinished, milliseconds);
  if (started) Sleep(kSettleMs);
}

bool xThread::WaitForEnd(DWORD milliseconds) {
  const bool started = HasThread();
  if (WaitForSingleObject(m_hFinished, milliseconds) != WAIT_OBJECT_0) return false;
  if (started) Sleep(kSettleMs);
  return true;
}

void xThread::Run() {
  if (m_pfnRun) m_pfnRun(this, this, m_pUser);
}

bool xThread::Start() {
  ResetEvent(m_hFinished);
  xAutoLock guard(&m_lock);
  m_bStop = false;
  if (m_hThread) CloseHandle(m_hThread);
  m_hThread = nullptr;
  m_dwThreadId = 0;
  m_ullHeartbeat = xGetTickCount64();
  m_hThread = CreateThread(nullptr, 0, ThreadRoutine, this, 0, &m_dwThreadId);
  if (!m_hThread) {
    m_bStop = true;
    SetEvent(m_hFinished);
    return false;
  }
  return true;
}

bool xThread::IsStopRequested() {
  xAutoLock guard(&m_lock);
  m_ullHeartbeat = xGetTickCount64();
  return m_bStop;
}

void xThread::SetRunFunction(RunFunction function, void* user) {
  m_pfnRun = function;
  m_pUser = user;
}

void xThread::Detach() {
  xAutoLock guard(&m_lock);
  if (m_hThread) CloseHandle(m_hThread);
  m_hThread = nullptr;
  m_dwThreadId = 0;
}

uint64_t xThread::GetHeartbeat() {
  xAutoLock guard(&m_lock);
  return m_ullHeartbeat;
}

bool xThread::HasThread() {
  xAutoLock guard(&m_lock);
  return m_hThread != nullptr;
}

// The object is left alone once its finished event is set: the owner may
// delete it as soon as a wait returns.
DWORD WINAPI xThread::ThreadRoutine(LPVOID object) {
  auto* thread = static_cast<xThread*>(object);
  thread->Run();
  thread->RequestStop();
  thread->OnAfterRun();
  thread->OnAfterFinish();
  thread->Detach();
  if (thread->KeepObject() == 0 && thread->m_nAutoDelete != 0) {
    delete thread;
    return 0;
  }
  SetEvent(thread->m_hFinished);
  return 0;
}

/*
 * Passes values to a window from a thread of its own: AddValue queues a value under the lock and
 * signals, and the woken thread posts the value at the front.
 */
#include "xMapUpdateThread.h"

#include "xAutoLock.h"

namespace {
constexpr DWORD kWakeUpWaitMs = 1000;
}

xMapUpdateThread::xMapUpdateThread(HWND target, UINT message) : m_hTarget(target), m_uMessage(message) {
  m_hWakeUp = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

xMapUpdateThread::~xMapUpdateThread() {
  // The request comes before the signal, so the woken thread finds it at its loop test; the event
  // is closed only after the thread has ended.
  RequestStop();
  SetEvent(m_hWakeUp);
  WaitForEnd(INFINITE);
  CloseHandle(m_hWakeUp);
}

void xMapUpdateThread::AddValue(UINT_PTR value) {
  {
    xAutoLock guard(&m_queueLock);
    m_queue.push_back(value);
    ++m_nCount;
  }
  SetEvent(m_hWakeUp);
}

void xMapUpdateThread::Run() {
  while (!IsStopRequested()) {
    if (WaitForSingleObject(m_hWakeUp, kWakeUpWaitMs) == WAIT_OBJECT_0) DeliverOne();
  }
}

void xMapUpdateThread::DeliverOne() {
  xAutoLock guard(&m_queueLock);
  if (m_queue.empty()) return;
  PostMessageW(m_hTarget, m_uMessage, m_queue.front(), 1);
  m_queue.pop_front();
  --m_nCount;
}

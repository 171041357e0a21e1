#include "MainThreadJobHive.h"

namespace {
const wchar_t kPropertyName[] = L"CMainThreadJobHive";
// The flush requests this thread is inside: the window's own thread may reach
// Unbind from a task its request runs.
thread_local int t_flushDepth = 0;
}

CMainThreadJobHive::CMainThreadJobHive()
    : CJobHiveBase(nullptr), m_flushLeft(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

// At unload the owners of queued tasks may be gone already: those tasks are
// dropped, never released.
CMainThreadJobHive::~CMainThreadJobHive() {
  DropTasks();
  if (!m_unbound.load()) Unbind();
  if (m_flushLeft) CloseHandle(m_flushLeft);
}

bool CMainThreadJobHive::IsStopped() { return m_unbound.load(); }

bool CMainThreadJobHive::AddTask(ITask* task, uint8_t priority) {
  if (GetTaskCount() > kBacklogLimit) FlushBacklog();
  return QueueTask(task, priority);
}

// A worker counts itself in before it looks at the binding, and Unbind marks
// the pool unbound before it counts the workers: either the worker sees the
// pool unbound and sends nothing, or Unbind sees the worker and delivers its
// request before the window's thread goes on to wait for anything.
void CMainThreadJobHive::FlushBacklog() {
  m_flushingWorkers.fetch_add(1);
  ++t_flushDepth;
  HWND window = m_window.load();
  if (!m_unbound.load() && IsWindow(window)) SendMessageW(window, WM_JOBHIVE_FLUSH, 0, 0);
  --t_flushDepth;
  m_flushingWorkers.fetch_sub(1);
  SetEvent(m_flushLeft);
}

// The window's thread unbinds as it shuts down, and then waits for the
// workers that feed the pool: one blocked in a flush request it never
// delivers would never finish.
void CMainThreadJobHive::ReleaseFlushingWorkers() {
  while (m_flushingWorkers.load() > t_flushDepth) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    if (m_flushingWorkers.load() == t_flushDepth) break;
    MsgWaitForMultipleObjects(1, &m_flushLeft, FALSE, INFINITE, QS_SENDMESSAGE);
  }
}

bool CMainThreadJobHive::RunOne(uint32_t milliseconds) { return CJobHiveBase::RunOne(this, milliseconds); }

bool CMainThreadJobHive::IsUiMessageWaiting() {
  MSG msg;
  return PeekMessageW(&msg, nullptr, 0, 0x400, PM_NOREMOVE) != FALSE;
}

int CMainThreadJobHive::RunIdleTasks() {
  int count = 0;
  while (!IsUiMessageWaiting() && RunOne(0)) ++count;
  return count;
}

int CMainThreadJobHive::Bind(HWND hWnd) {
  if (!m_unbound.load()) return 0;
  m_unbound.store(false);
  m_window.store(hWnd);
  SetPropW(hWnd, kPropertyName, static_cast<HANDLE>(this));
  const LONG_PTR previous =
      SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CMainThreadJobHive::WindowProc));
  m_previousProc.store(previous);
  return previous ? 1 : 0;
}

int CMainThreadJobHive::Unbind() {
  if (m_unbound.load()) return 0;
  m_unbound.store(true);
  ReleaseFlushingWorkers();
  const LONG_PTR previous = m_previousProc.exchange(0);
  if (!previous) return 0;
  SetWindowLongPtrW(m_window.load(), GWLP_WNDPROC, previous);
  ClearTasks();
  return 1;
}

LRESULT CALLBACK CMainThreadJobHive::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* pool = static_cast<CMainThreadJobHive*>(GetPropW(hWnd, kPropertyName));
  if (!pool) return DefWindowProcW(hWnd, message, wParam, lParam);
  if (message == kIdleMessage) {
    pool->RunIdleTasks();
    return 0;
  }
  if (message == WM_JOBHIVE_FLUSH) {
    pool->RunOne(0);
    return 1;
  }
  return CallWindowProcW(reinterpret_cast<WNDPROC>(pool->m_previousProc.load()), pool->m_window.load(), message,
                         wParam, lParam);
}

#include "JobHiveBase.h"

#include <climits>
#include <new>

namespace {

// Tens of microseconds: several times what a producer takes to queue the next
// task, a fraction of what a sleep and a wake-up cost.
constexpr int kSpinChecks = 1000;

bool SeveralProcessors() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 1;
}

}  // namespace

// A semaphore rather than an auto-reset event: two wake-ups in a row must
// release two takers.
CJobHiveBase::CJobHiveBase(HANDLE stopEvent)
    : m_queueSemaphore(CreateSemaphoreW(nullptr, 0, INT_MAX, nullptr)), m_spinAllowed(SeveralProcessors()) {
  m_waitHandles.push_back(m_queueSemaphore);
  if (stopEvent) m_waitHandles.push_back(stopEvent);
}

CJobHiveBase::~CJobHiveBase() {
  if (m_queueSemaphore) CloseHandle(m_queueSemaphore);
}

bool CJobHiveBase::AddTask(ITask* task, uint8_t priority) { return QueueTask(task, priority); }

bool CJobHiveBase::QueueTask(ITask* task, uint8_t priority) {
  if (!task) return false;
  bool wake;
  {
    LockGuard guard(m_lock);
    m_queue.PushBack(task, priority);
    NoteQueueSize();
    wake = ClaimWakeUp();
  }
  WakeTaker(wake);
  return true;
}

void CJobHiveBase::ReturnTask(ITask* task, uint8_t priority) {
  bool wake;
  {
    LockGuard guard(m_lock);
    m_queue.PushFront(task, priority);
    NoteQueueSize();
    wake = ClaimWakeUp();
  }
  WakeTaker(wake);
}

// Lock held. One sleeping taker is woken at a time, and none while a spinning
// taker is bound to find the task first: the woken taker wakes the next once
// it has its task and finds more waiting. So a producer queuing a burst pays
// for one wake-up, not one for each sleeper, and the takers join one by one
// as long as work is left for them instead of all at once.
bool CJobHiveBase::ClaimWakeUp() {
  if (m_spinners > 0 || m_wakesPending > 0 || m_sleepers == 0) return false;
  ++m_wakesPending;
  return true;
}

// Lock released: a taker woken while the lock is held would only block on it.
void CJobHiveBase::WakeTaker(bool wake) {
  if (wake) ReleaseSemaphore(m_queueSemaphore, 1, nullptr);
}

void CJobHiveBase::NoteQueueSize() { m_queued.store(m_queue.Size(), std::memory_order_relaxed); }

// Lock held, queue not empty.
ITask* CJobHiveBase::Pop(uint8_t* priority, bool* wake) {
  ITask* task = m_queue.PopFirst(priority);
  NoteQueueSize();
  *wake = !m_queue.Empty() && ClaimWakeUp();
  return task;
}

bool CJobHiveBase::AddTaskCB(void* user, JOBHIVE_TASK_CALLBACK callback, uint8_t priority) {
  struct MyTask : ITask {
    void* user = nullptr;
    JOBHIVE_TASK_CALLBACK callback = nullptr;
    void Run() override {
      if (callback) callback(user);
    }
  };
  MyTask* task = new (std::nothrow) MyTask;
  if (task) {
    task->user = user;
    task->callback = callback;
  }
  return AddTask(task, priority);
}

void CJobHiveBase::ClearTasks() {
  while (ITask* task = TakeTask(0, nullptr)) task->Release();
}

void CJobHiveBase::DropTasks() {
  LockGuard guard(m_lock);
  m_queue.Clear();
  NoteQueueSize();
}

uint32_t CJobHiveBase::GetTaskCount() {
  LockGuard guard(m_lock);
  return m_queue.Size();
}

// A queued task is taken before a stop is noticed: the queue comes first, and
// the semaphore is the first handle of the wait.
ITask* CJobHiveBase::TakeTask(uint32_t milliseconds, uint8_t* priority) {
  ITask* task = nullptr;
  bool wake = false;
  bool spin = false;
  {
    LockGuard guard(m_lock);
    if (!m_queue.Empty()) {
      task = Pop(priority, &wake);
    } else {
      if (milliseconds == 0) return nullptr;
      spin = StartSpinning();
    }
  }
  if (!task && spin) task = SpinForTask(priority, &wake);
  if (!task) task = SleepForTask(milliseconds, priority, &wake);
  WakeTaker(wake);
  return task;
}

bool CJobHiveBase::StartSpinning() {
  if (m_spinAllowed && m_spinners == 0) {
    ++m_spinners;
    return true;
  }
  ++m_sleepers;
  return false;
}

ITask* CJobHiveBase::SpinForTask(uint8_t* priority, bool* wake) {
  for (int i = 0; i < kSpinChecks && m_queued.load(std::memory_order_relaxed) == 0; ++i) YieldProcessor();
  LockGuard guard(m_lock);
  --m_spinners;
  if (!m_queue.Empty()) return Pop(priority, wake);
  ++m_sleepers;
  return nullptr;
}

ITask* CJobHiveBase::SleepForTask(uint32_t milliseconds, uint8_t* priority, bool* wake) {
  const DWORD wait =
      WaitForMultipleObjects(static_cast<DWORD>(m_waitHandles.size()), m_waitHandles.data(), FALSE, milliseconds);
  LockGuard guard(m_lock);
  --m_sleepers;
  if (wait == WAIT_OBJECT_0) --m_wakesPending;
  if (wait != WAIT_OBJECT_0 || m_queue.Empty()) return nullptr;
  return Pop(priority, wake);
}

bool CJobHiveBase::RunOne(ITask::IStopChecker* checker, uint32_t milliseconds) {
  if (checker->IsStopped()) return false;
  ITask* task = TakeTask(milliseconds, nullptr);
  if (!task) return false;
  return RunTaken(task, checker);
}

bool CJobHiveBase::RunTaken(ITask* task, ITask::IStopChecker* checker) {
  if (!checker->IsStopped() && task->Execute(checker) && !checker->IsStopped()) {
    return AddTask(task, kRequeuePriority);
  }
  task->Release();
  return true;
}

#include "JobHiveBase.h"

#include <climits>
#include <new>

// A semaphore rather than an auto-reset event: two wake-ups in a row must
// release two takers.
CJobHiveBase::CJobHiveBase(HANDLE stopEvent) : m_queueSemaphore(CreateSemaphoreW(nullptr, 0, INT_MAX, nullptr)) {
  m_waitHandles.push_back(m_queueSemaphore);
  if (stopEvent) m_waitHandles.push_back(stopEvent);
}

CJobHiveBase::~CJobHiveBase() {
  if (m_queueSemaphore) CloseHandle(m_queueSemaphore);
}

bool CJobHiveBase::AddTask(ITask* task, uint8_t priority) { return QueueTask(task, priority); }

bool CJobHiveBase::QueueTask(ITask* task, uint8_t priority) {
  if (!task) return false;
  LockGuard guard(m_lock);
  m_queue.PushBack(task, priority);
  WakeSleepingTaker();
  return true;
}

void CJobHiveBase::ReturnTask(ITask* task, uint8_t priority) {
  LockGuard guard(m_lock);
  m_queue.PushFront(task, priority);
  WakeSleepingTaker();
}

// Lock held.
void CJobHiveBase::WakeSleepingTaker() {
  if (m_sleepers <= m_wakesPending) return;
  ++m_wakesPending;
  ReleaseSemaphore(m_queueSemaphore, 1, nullptr);
}

// Lock held, queue not empty.
ITask* CJobHiveBase::Pop(uint8_t* priority) {
  ITask* task = m_queue.PopFirst(priority);
  if (!m_queue.Empty()) WakeSleepingTaker();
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
}

uint32_t CJobHiveBase::GetTaskCount() {
  LockGuard guard(m_lock);
  return m_queue.Size();
}

// A queued task is taken before a stop is noticed: the queue comes first, and
// the semaphore is the first handle of the wait.
ITask* CJobHiveBase::TakeTask(uint32_t milliseconds, uint8_t* priority) {
  {
    LockGuard guard(m_lock);
    if (!m_queue.Empty()) return Pop(priority);
    if (milliseconds == 0) return nullptr;
    ++m_sleepers;
  }
  const DWORD wait = WaitForMultipleObjects(static_cast<DWORD>(m_waitHandles.size()), m_waitHandles.data(), FALSE,
                                            milliseconds);
  LockGuard guard(m_lock);
  --m_sleepers;
  if (wait == WAIT_OBJECT_0) --m_wakesPending;
  if (wait != WAIT_OBJECT_0 || m_queue.Empty()) return nullptr;
  return Pop(priority);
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

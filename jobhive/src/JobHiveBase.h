#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "ITask.h"
#include "LockImpl.h"
#include "TaskQueue.h"

typedef void (*JOBHIVE_TASK_CALLBACK)(void* user);

class IJobHive {
 public:
  virtual ~IJobHive() = default;
  virtual bool AddTask(ITask* task, uint8_t priority) = 0;
  virtual void ClearTasks() = 0;
  virtual uint32_t GetTaskCount() = 0;
  virtual bool RunOne(ITask::IStopChecker* checker, uint32_t milliseconds) = 0;
  virtual ITask* TakeTask(uint32_t milliseconds, uint8_t* priority) = 0;
};

// The priority queue shared by both pools: tasks ordered by priority, then by
// arrival. A taker that finds a task takes it at once; one that finds none
// sleeps on the queue semaphore (and the stop event). Sleeping takers are
// woken one at a time, each for one task: a queued task wakes one when no
// wake-up is under way, and the woken taker wakes the next when tasks remain
// after its take. None is woken while every taker is busy. Before it sleeps,
// one taker at a time watches the queue for a few microseconds: a producer
// adding tasks in a row then hands the next one over without waking anyone.
class CJobHiveBase : public IJobHive {
 public:
  static constexpr uint8_t kRequeuePriority = 127;

  explicit CJobHiveBase(HANDLE stopEvent);
  ~CJobHiveBase() override;

  bool AddTask(ITask* task, uint8_t priority) override;
  void ClearTasks() override;
  uint32_t GetTaskCount() override;
  bool RunOne(ITask::IStopChecker* checker, uint32_t milliseconds) override;
  ITask* TakeTask(uint32_t milliseconds, uint8_t* priority) override;
  virtual bool AddTaskCB(void* user, JOBHIVE_TASK_CALLBACK callback, uint8_t priority);

  // Releases every queued task unrun; used when the library unloads.
  void DropTasks();

 protected:
  bool QueueTask(ITask* task, uint8_t priority);
  // Puts a taken task back in front of the tasks of its priority.
  void ReturnTask(ITask* task, uint8_t priority);
  // Runs a taken task; one that asks to run again is queued again unless the
  // pool is stopping, else it is released.
  bool RunTaken(ITask* task, ITask::IStopChecker* checker);

 private:
  // Lock held. Take the task, and claim a wake-up for another taker when
  // tasks remain; the caller wakes it once the lock is released.
  ITask* Pop(uint8_t* priority, bool* wake);
  bool ClaimWakeUp();
  void WakeTaker(bool wake);
  // Lock held, queue empty: the taker spins when no other does, else sleeps.
  bool StartSpinning();
  // Lock not held, after StartSpinning. Takes a task queued meanwhile, else
  // counts the taker among the sleepers.
  ITask* SpinForTask(uint8_t* priority, bool* wake);
  ITask* SleepForTask(uint32_t milliseconds, uint8_t* priority, bool* wake);
  void NoteQueueSize();

  // What every task's hand-over touches shares one cache line: the lock, the
  // counts beside it, then the queue's count and front ring.
  alignas(64) LockImpl m_lock;
  int m_sleepers = 0;      // takers waiting, or about to wait, on the queue semaphore
  int m_wakesPending = 0;  // releases of the semaphore no taker has consumed yet (0 or 1)
  int m_spinners = 0;      // takers watching the queue before they sleep (0 or 1)
  // The queue length as of the last change, read by the spinning taker
  // without the lock.
  std::atomic<uint32_t> m_queued{0};
  CTaskQueue m_queue;
  HANDLE m_queueSemaphore;
  std::vector<HANDLE> m_waitHandles;
  const bool m_spinAllowed;  // only where another processor can queue meanwhile
};

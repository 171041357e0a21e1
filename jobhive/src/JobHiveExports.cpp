/*
 * Exposes the two global pools, one of worker threads and one tied to a window, as plain
 * functions. Each call reaches its pool through the singleton base, and the adding calls cut the
 * priority to a byte before the pool sees it. Tasks may be added before a pool is started or
 * bound; they wait in its queue. Results are 1 for success and 0 for refusal.
 */
#include "jobhive.h"
#include "MainThreadJobHive.h"
#include "WorkThreadJobHive.h"

namespace {

// Both pools are made when the library loads and destroyed when it unloads;
// the main-thread pool is declared last so it is released first.
CWorkThreadJobHive g_workThreadJobHive;
CMainThreadJobHive g_mainThreadJobHive;

// Only the low byte is kept, and 0 runs first: 300 becomes 44, while -1 becomes 255 and so runs
// last.
uint8_t ToPriority(int priority) { return static_cast<uint8_t>(priority & 0xFF); }

int StoreCount(IJobHive& pool, int* count) {
  if (!count) return 0;
  *count = static_cast<int>(pool.GetTaskCount());
  return 1;
}

}  // namespace

// The pool object has internal linkage, so other source files can reach it only through this
// function.
template <>
CWorkThreadJobHive& TSingleton<CWorkThreadJobHive>::Instance() {
  return g_workThreadJobHive;
}

template <>
CMainThreadJobHive& TSingleton<CMainThreadJobHive>::Instance() {
  return g_mainThreadJobHive;
}

int JOBHIVE_InitialzieWorkThreadJobHive(int threadCount) { return CWorkThreadJobHive::Instance().Start(threadCount); }

int JOBHIVE_UninitialzieWorkThreadJobHive(int milliseconds) { return CWorkThreadJobHive::Instance().Stop(milliseconds); }

int JOBHIVE_AddWorkThreadTask(ITask* task, int priority) {
  return CWorkThreadJobHive::Instance().AddTask(task, ToPriority(priority)) ? 1 : 0;
}

int JOBHIVE_AddWorkThreadTaskCB(void* user, JOBHIVE_TASK_CALLBACK callback, int priority) {
  return CWorkThreadJobHive::Instance().AddTaskCB(user, callback, ToPriority(priority)) ? 1 : 0;
}

int JOBHIVE_GetWorkThreadTaskCount(int* count) { return StoreCount(CWorkThreadJobHive::Instance(), count); }

int JOBHIVE_InitialzieMainThreadJobHive(HWND hWnd) { return CMainThreadJobHive::Instance().Bind(hWnd); }

int JOBHIVE_AddMainThreadTask(ITask* task, int priority) {
  return CMainThreadJobHive::Instance().AddTask(task, ToPriority(priority)) ? 1 : 0;
}

int JOBHIVE_AddMainThreadTaskCB(void* user, JOBHIVE_TASK_CALLBACK callback, int priority) {
  return CMainThreadJobHive::Instance().AddTaskCB(user, callback, ToPriority(priority)) ? 1 : 0;
}

int JOBHIVE_GetMainThreadTaskCount(int* count) { return StoreCount(CMainThreadJobHive::Instance(), count); }

int JOBHIVE_UninitialzieMainThreadJobHive() { return CMainThreadJobHive::Instance().Unbind(); }

// The task-pool library: a worker-thread pool and a main-thread pool that run
// queued ITask objects by priority (0 first, 255 last).
#pragma once

#include <windows.h>

#include "ITask.h"

#define JOBHIVE_API extern "C" __attribute__((visibility("default")))

typedef void (*JOBHIVE_TASK_CALLBACK)(void* user);

JOBHIVE_API int JOBHIVE_InitialzieWorkThreadJobHive(int threadCount);
JOBHIVE_API int JOBHIVE_UninitialzieWorkThreadJobHive(int milliseconds);
JOBHIVE_API int JOBHIVE_AddWorkThreadTask(ITask* task, int priority);
JOBHIVE_API int JOBHIVE_AddWorkThreadTaskCB(void* user, JOBHIVE_TASK_CALLBACK callback, int priority);
JOBHIVE_API int JOBHIVE_GetWorkThreadTaskCount(int* count);

JOBHIVE_API int JOBHIVE_InitialzieMainThreadJobHive(HWND hWnd);
JOBHIVE_API int JOBHIVE_AddMainThreadTask(ITask* task, int priority);
JOBHIVE_API int JOBHIVE_AddMainThreadTaskCB(void* user, JOBHIVE_TASK_CALLBACK callback, int priority);
JOBHIVE_API int JOBHIVE_GetMainThreadTaskCount(int* count);
JOBHIVE_API int JOBHIVE_UninitialzieMainThreadJobHive();

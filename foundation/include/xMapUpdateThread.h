// Hands queued values to a window one at a time, one per wake-up, as
// (message, value, 1).
#pragma once

#include <windows.h>

#include <list>

#include "xThread.h"

class xMapUpdateThread : public xThread {
 public:
  xMapUpdateThread(HWND target, UINT message);
  // Stops the thread and waits for it before the queue goes.
  ~xMapUpdateThread() override;

  void AddValue(UINT_PTR value);
  void Run() override;

 private:
  void DeliverOne();

  HANDLE m_hWakeUp = nullptr;
  HWND m_hTarget;
  UINT m_uMessage;
  std::list<UINT_PTR> m_queue;
  int m_nCount = 0;
  xCriticalSection m_queueLock;
};

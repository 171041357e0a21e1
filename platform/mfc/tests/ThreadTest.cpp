#include "afxmt.h"
#include "afxwin.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct Work {
  CEvent done{FALSE, TRUE};
  std::atomic<int> runs{0};
};

UINT CountAndExit(LPVOID param) {
  Work* work = static_cast<Work*>(param);
  ++work->runs;
  work->done.SetEvent();
  return 42;
}

UINT EndEarly(LPVOID param) {
  static_cast<Work*>(param)->done.SetEvent();
  AfxEndThread(7, FALSE);
}

TEST(WinThreadTest, WorkerRunsAndKeepsItsExitCode) {
  Work work;
  CWinThread* thread = AfxBeginThread(CountAndExit, &work, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  EXPECT_NE(thread->m_nThreadID, 0u);
  thread->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(work.runs.load(), 1);
  delete thread;
}

TEST(WinThreadTest, AutoDeleteAndAfxEndThread) {
  Work work;
  ASSERT_NE(AfxBeginThread(CountAndExit, &work), nullptr);
  EXPECT_TRUE(CSingleLock(&work.done, TRUE).IsLocked());

  Work early;
  CWinThread* thread = AfxBeginThread(EndEarly, &early, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  WaitForSingleObject(thread->m_hThread, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 7u);
  delete thread;
}

TEST(SyncTest, CriticalSectionAndSemaphore) {
  CCriticalSection section;
  int counter = 0;
  auto add = [](LPVOID param) -> UINT {
    auto* pair = static_cast<std::pair<CCriticalSection*, int*>*>(param);
    for (int i = 0; i < 1000; ++i) {
      CSingleLock lock(pair->first, TRUE);
      ++*pair->second;
    }
    return 0;
  };
  std::pair<CCriticalSection*, int*> shared(&section, &counter);
  CWinThread* a = AfxBeginThread(add, &shared, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  CWinThread* b = AfxBeginThread(add, &shared, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  a->m_bAutoDelete = b->m_bAutoDelete = FALSE;
  a->ResumeThread();
  b->ResumeThread();
  HANDLE both[] = {a->m_hThread, b->m_hThread};
  WaitForMultipleObjects(2, both, TRUE, INFINITE);
  EXPECT_EQ(counter, 2000);
  delete a;
  delete b;

  CSemaphore semaphore(1, 1);
  CSingleLock first(&semaphore, TRUE);
  EXPECT_TRUE(first.IsLocked());
  CSingleLock second(&semaphore);
  EXPECT_FALSE(second.Lock(0));
  first.Unlock();
  EXPECT_TRUE(second.Lock(0));
}

}  // namespace

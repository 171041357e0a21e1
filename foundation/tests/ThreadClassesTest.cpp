#include <gtest/gtest.h>

#include <atomic>

#include "ThreadBase.h"
#include "xMapUpdateThread.h"
#include "xThread.h"
#include "xUtilWindow.h"

namespace {

// An event the test owns, closed with the fixture.
class Event {
 public:
  Event() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() { CloseHandle(handle_); }
  HANDLE get() const { return handle_; }
  void Set() { SetEvent(handle_); }
  bool WaitFor() const { return WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0; }

 private:
  HANDLE handle_;
};

// Runs until its stop event is signalled and counts its runs.
class StoppableWorker : public CThreadBase {
 public:
  unsigned Run() override {
    ++runs;
    WaitForSingleObject(GetStopEvent(), INFINITE);
    return 7;
  }
  std::atomic<int> runs{0};
};

TEST(ThreadBase, RunsTheSubclassStopsAndStartsAgain) {
  StoppableWorker worker;
  ASSERT_TRUE(worker.StartThread(nullptr, nullptr));
  EXPECT_FALSE(worker.StartThread(nullptr, nullptr)) << "a thread runs already";
  EXPECT_TRUE(worker.StopThread(INFINITE));
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_FALSE(worker.StopThread(INFINITE)) << "nothing to stop";
  ASSERT_TRUE(worker.StartThread(nullptr, nullptr)) << "the stop event is reset by a new start";
  EXPECT_TRUE(worker.StopThread(INFINITE));
  EXPECT_EQ(worker.runs, 2);
}

TEST(ThreadBase, AGivenFunctionReplacesRun) {
  struct Call {
    Event done;
    void* seen = nullptr;
  } call;
  StoppableWorker worker;
  ASSERT_TRUE(worker.StartThread(
      [](void* user) -> unsigned {
        auto* call = static_cast<Call*>(user);
        call->seen = user;
        call->done.Set();
        return 3;
      },
      &call));
  ASSERT_TRUE(call.done.WaitFor());
  EXPECT_TRUE(worker.StopThread(INFINITE));
  EXPECT_EQ(call.seen, &call);
  EXPECT_EQ(worker.runs, 0);
}

// A thread that ignores the stop event is let go, not killed: it still
// finishes its work once it is released.
TEST(ThreadBase, AThreadThatMissesTheStopTimeOutIsLeftRunning) {
  struct Work {
    Event release;
    Event finished;
  } work;
  StoppableWorker worker;
  ASSERT_TRUE(worker.StartThread(
      [](void* user) -> unsigned {
        auto* work = static_cast<Work*>(user);
        work->release.WaitFor();
        work->finished.Set();
        return 0;
      },
      &work));
  EXPECT_TRUE(worker.StopThread(0));
  EXPECT_FALSE(worker.IsRunning());
  work.release.Set();
  EXPECT_TRUE(work.finished.WaitFor());
}

TEST(xThread, WaitForEndWithoutAThreadAnswersAtOnce) {
  xThread thread;
  EXPECT_TRUE(thread.WaitForEnd(0));
}

TEST(xThread, WithoutARunFunctionTheThreadEndsAtOnce) {
  xThread thread;
  ASSERT_TRUE(thread.Start());
  EXPECT_TRUE(thread.WaitForEnd(INFINITE));
  EXPECT_TRUE(thread.IsStopRequested());
}

TEST(xThread, RunFunctionLoopsUntilAStopIsRequested) {
  struct Loop {
    Event started;
    std::atomic<int> turns{0};
  } loop;
  xThread thread;
  thread.SetRunFunction(
      [](xThread* self, xThread*, void* user) {
        auto* loop = static_cast<Loop*>(user);
        loop->started.Set();
        while (!self->IsStopRequested()) {
          ++loop->turns;
          Sleep(0);
        }
      },
      &loop);
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(loop.started.WaitFor());
  EXPECT_FALSE(thread.WaitForEnd(0));
  thread.RequestStop();
  EXPECT_TRUE(thread.WaitForEnd(INFINITE));
  EXPECT_GT(thread.GetHeartbeat(), 0u);
}

// Deletes itself after its thread ends; the destructor reports it.
class SelfDeletingThread : public xThread {
 public:
  explicit SelfDeletingThread(HANDLE deleted) : deleted_(deleted) { SetAutoDelete(true); }
  ~SelfDeletingThread() override { SetEvent(deleted_); }

 private:
  HANDLE deleted_;
};

TEST(xThread, AutoDeleteFreesTheObjectAfterItsRun) {
  Event deleted;
  auto* thread = new SelfDeletingThread(deleted.get());
  ASSERT_TRUE(thread->Start());
  EXPECT_TRUE(deleted.WaitFor());
}

TEST(xMapUpdateThread, DeliversQueuedValuesOneAtATimeInOrder) {
  constexpr UINT kMessage = WM_USER + 41;
  HWND target = xCreateUtilWindow(GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(target, nullptr);
  {
    xMapUpdateThread updater(target, kMessage);
    ASSERT_TRUE(updater.Start());
    for (UINT_PTR value : {11u, 12u, 13u}) {
      updater.AddValue(value);
      MSG msg = {};
      ASSERT_GT(GetMessageW(&msg, target, kMessage, kMessage), 0);
      EXPECT_EQ(msg.wParam, value);
      EXPECT_EQ(msg.lParam, 1);
    }
  }
  xDestroyUtilWindow(target);
}

}  // namespace

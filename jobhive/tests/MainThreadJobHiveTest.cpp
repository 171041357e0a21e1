/*
 * Tests the main-thread pool through its exported functions, with tasks that write their ids to a
 * journal and a window that adds the messages it handles. Tasks run when a modal loop goes idle or
 * when the window's thread handles a flush message. The pool is one global object shared by the
 * tests, so each has to leave it unbound and empty: the fixture's TearDown sees to that, and the
 * tests without the fixture clean up themselves or run in a child process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "jobhive.h"
#include "qt/MessageRecorder.h"
#include "qw/ModalLoop.h"

namespace {

// The same number as WM_JOBHIVE_FLUSH in the pool's header; the two must change together.
constexpr UINT kFlush = 31288;

// Tasks record the order they ran in; every test runs them on its own thread,
// which owns the bound window.
struct Journal {
  std::vector<int> events;  // task ids, and -message for messages the window handled
  int released = 0;
};

// Deletes itself on release, so it must be made with new, and it writes to the journal then, so
// the journal must outlive the pool's hold on the task.
struct JournalTask : ITask {
  JournalTask(Journal& journal, int id, std::function<void()> action = {})
      : journal(journal), id(id), action(std::move(action)) {}
  void Run() override {
    journal.events.push_back(id);
    if (action) action();
  }
  void Release() override {
    ++journal.released;
    delete this;
  }
  Journal& journal;
  int id;
  std::function<void()> action;
};

class MainThreadJobHive : public ::testing::Test {
 protected:
  void SetUp() override {
    window.SetHandler([this](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message >= WM_USER || message == WM_LBUTTONDOWN) journal.events.push_back(-static_cast<int>(message));
      return std::nullopt;
    });
  }

  // Unbinding clears the queue only if the pool was bound. After a test that released the pool
  // itself, or never bound it, the first call returns 0 and leaves the tasks, so the second round
  // is needed. It runs while the journal still exists, because releasing a task writes to it.
  void TearDown() override {
    JOBHIVE_UninitialzieMainThreadJobHive();
    // Binding and releasing once more drops whatever a test left queued.
    qt::MessageRecorder scratch;
    JOBHIVE_InitialzieMainThreadJobHive(scratch.hwnd());
    JOBHIVE_UninitialzieMainThreadJobHive();
  }

  int QueuedCount() {
    int count = -1;
    JOBHIVE_GetMainThreadTaskCount(&count);
    return count;
  }

  // One priority for all, so tasks run in the order they were queued.
  void Queue(int id, std::function<void()> action = {}) {
    ASSERT_EQ(JOBHIVE_AddMainThreadTask(new JournalTask(journal, id, std::move(action)), 127), 1);
  }

  void RunLoopUntilTaskRan(int id) {
    qw::RunModalLoop(window.hwnd(), [&] {
      return std::find(journal.events.begin(), journal.events.end(), id) == journal.events.end();
    });
  }

  Journal journal;
  qt::MessageRecorder window;
};

TEST_F(MainThreadJobHive, BindsAndReleasesOnce) {
  EXPECT_EQ(JOBHIVE_InitialzieMainThreadJobHive(window.hwnd()), 1);
  EXPECT_EQ(JOBHIVE_InitialzieMainThreadJobHive(window.hwnd()), 0);
  EXPECT_EQ(JOBHIVE_UninitialzieMainThreadJobHive(), 1);
  EXPECT_EQ(JOBHIVE_UninitialzieMainThreadJobHive(), 0);
}

// The pool looks for waiting messages only up to 0x400, which is 1024. Message 5120 and WM_APP + 1
// lie above that, so all three tasks run in one go, before either message is handled.
TEST_F(MainThreadJobHive, IdleRunsTheBacklogAndPrivateMessagesDoNotInterruptIt) {
  ASSERT_EQ(JOBHIVE_InitialzieMainThreadJobHive(window.hwnd()), 1);
  Queue(1, [this] { PostMessageW(window.hwnd(), 5120, 0, 0); });
  Queue(2);
  Queue(3, [this] { PostMessageW(window.hwnd(), WM_APP + 1, 0, 0); });
  RunLoopUntilTaskRan(3);
  EXPECT_EQ(journal.events, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(journal.released, 3);
}

TEST_F(MainThreadJobHive, InputStopsTheRunAndTheRestRunsAtTheNextIdleMoment) {
  ASSERT_EQ(JOBHIVE_InitialzieMainThreadJobHive(window.hwnd()), 1);
  // WM_LBUTTONDOWN is 0x201, inside the range the pool looks at. It therefore stops after task 1,
  // the loop hands the click to the window, and task 2 waits for the next idle moment.
  Queue(1, [this] { PostMessageW(window.hwnd(), WM_LBUTTONDOWN, 0, 0); });
  Queue(2);
  RunLoopUntilTaskRan(2);
  EXPECT_EQ(journal.events, (std::vector<int>{1, -WM_LBUTTONDOWN, 2}));
}

TEST_F(MainThreadJobHive, TaskFromAWorkerRunsOnTheWindowThreadAfterItsMessage) {
  ASSERT_EQ(JOBHIVE_InitialzieMainThreadJobHive(window.hwnd()), 1);
  const DWORD uiThread = GetCurrentThreadId();
  std::atomic<DWORD> ranOn{0};
  // Task 2 may run before the worker posts its message: the worker must not
  // outlive the test, nor read the fixture's window meanwhile.
  const HWND hwnd = window.hwnd();
  std::thread worker;
  Queue(1, [&] {
    worker = std::thread([&, hwnd] {
      JOBHIVE_AddMainThreadTask(new JournalTask(journal, 2, [&] { ranOn = GetCurrentThreadId(); }), 127);
      PostMessageW(hwnd, WM_APP, 0, 0);
    });
  });
  RunLoopUntilTaskRan(2);
  // Task 1 has finished assigning the thread object by now, because task 2 runs after it on this
  // same thread.
  worker.join();
  EXPECT_EQ(ranOn.load(), uiThread);
}

TEST_F(MainThreadJobHive, FlushMessageRunsExactlyOneTask) {
  ASSERT_EQ(JOBHIVE_InitialzieMainThreadJobHive(window.hwnd()), 1);
  // An empty queue still answers 1: the reply says that the request was handled, not that a task
  // ran.
  EXPECT_EQ(SendMessageW(window.hwnd(), kFlush, 0, 0), 1);
  Queue(1);
  Queue(2);
  EXPECT_EQ(SendMessageW(window.hwnd(), kFlush, 0, 0), 1);
  // No flush message appears in the journal, because the pool's window procedure answers it
  // without passing it on.
  EXPECT_EQ(journal.events, (std::vector<int>{1}));
  EXPECT_EQ(QueuedCount(), 1);
}

// Tasks of the program's objects, already destroyed when the library unloads.
struct GoneOwnerTask : ITask {
  void Run() override {}
  void Release() override { std::_Exit(3); }
};

// The exit code tells the outcome, as releasing the task would end the child process with 3.
// std::exit destroys global objects but not the local window, so the pool is still bound when its
// destructor runs. It has to drop the queue before it unbinds, since unbinding releases what is
// queued.
TEST(JobHiveUnload, TasksStillQueuedAtExitAreDroppedUnreleased) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        qt::MessageRecorder window;
        JOBHIVE_InitialzieMainThreadJobHive(window.hwnd());
        JOBHIVE_AddMainThreadTask(new GoneOwnerTask, 127);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(MainThreadJobHive, ReleaseDropsQueuedTasksAndLaterTasksStayQueued) {
  ASSERT_EQ(JOBHIVE_InitialzieMainThreadJobHive(window.hwnd()), 1);
  Queue(1);
  EXPECT_EQ(JOBHIVE_UninitialzieMainThreadJobHive(), 1);
  EXPECT_EQ(journal.released, 1);
  Queue(2);
  SendMessageW(window.hwnd(), kFlush, 0, 0);
  // With its old procedure restored, the window may record the flush number as an ordinary
  // message; what matters is that task 2 did not run.
  EXPECT_TRUE(journal.events.empty() || journal.events == std::vector<int>{-static_cast<int>(kFlush)});
  EXPECT_EQ(QueuedCount(), 1);
}

TEST_F(MainThreadJobHive, WorkerFindingMoreThanAThousandWaitingHasOneRunFirst) {
  ASSERT_EQ(JOBHIVE_InitialzieMainThreadJobHive(window.hwnd()), 1);
  // The limit is checked before a task is added: the last of these finds 1000 waiting, which is
  // not over it, so none of them sends a flush.
  for (int i = 0; i < 1001; ++i) Queue(i);

  std::thread producer([&] { JOBHIVE_AddMainThreadTask(new JournalTask(journal, 5000), 127); });
  // The producer's flush request arrives as a sent message; until it is
  // handled here its task is not queued.
  ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_SENDMESSAGE), WAIT_OBJECT_0);
  EXPECT_EQ(QueuedCount(), 1001);
  MSG msg;
  // Peeking delivers sent messages even though it removes nothing. Task 0 runs, leaving 1000, and
  // then the producer's own task brings the count back to 1001.
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  producer.join();
  EXPECT_EQ(journal.events, (std::vector<int>{0}));
  EXPECT_EQ(QueuedCount(), 1001);
}

// The window's thread shuts down as the program's does: it releases the pool,
// then waits for the worker without handling messages any more.
TEST_F(MainThreadJobHive, ReleaseLetsAWorkerWaitingOnItsFlushRequestFinish) {
  ASSERT_EQ(JOBHIVE_InitialzieMainThreadJobHive(window.hwnd()), 1);
  for (int i = 0; i < 1001; ++i) Queue(i);
  HANDLE added = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread producer([&] {
    JOBHIVE_AddMainThreadTask(new JournalTask(journal, 5000), 127);
    SetEvent(added);
  });
  ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_SENDMESSAGE), WAIT_OBJECT_0);

  EXPECT_EQ(JOBHIVE_UninitialzieMainThreadJobHive(), 1);
  EXPECT_EQ(WaitForSingleObject(added, 10000), WAIT_OBJECT_0) << "the worker still waits for the window's thread";

  MSG msg;
  // After a good wait the event is still set and this ends at once. After a failed one it delivers
  // the pending request, so that the join can return.
  while (MsgWaitForMultipleObjects(1, &added, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  producer.join();
  // The 1001 tasks and the producer's make 1002. The producer may add its task before or after the
  // queue is cleared, so that task is either released or still queued.
  EXPECT_EQ(journal.released + QueuedCount(), 1002) << "a task ran after the release";
  CloseHandle(added);
}

// A task run by the window thread's own flush request may close the window,
// which releases the pool from inside that request.
TEST(MainThreadJobHiveRelease, FromATaskOfTheWindowThreadsOwnFlushRequest) {
  HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread windowThread([&] {
    qt::MessageRecorder window;
    JOBHIVE_InitialzieMainThreadJobHive(window.hwnd());
    JOBHIVE_AddMainThreadTaskCB(nullptr, [](void*) { JOBHIVE_UninitialzieMainThreadJobHive(); }, 127);
    // The last of these finds 1001 waiting, the releasing task among them, and sends a flush. That
    // runs the oldest task, which unbinds the pool and clears the queue; only then is the last
    // task added, which leaves one.
    for (int i = 0; i < 1001; ++i) JOBHIVE_AddMainThreadTaskCB(nullptr, [](void*) {}, 127);
    SetEvent(released);
  });
  // A deadlocked thread could never be joined, so the whole process is ended instead.
  if (WaitForSingleObject(released, 10000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "the release waits for the flush request it runs in: deadlock\n");
    std::abort();
  }
  windowThread.join();
  int queued = -1;
  JOBHIVE_GetMainThreadTaskCount(&queued);
  EXPECT_EQ(queued, 1) << "the task that brought the flush request stays queued";
  CloseHandle(released);
  qt::MessageRecorder scratch;
  JOBHIVE_InitialzieMainThreadJobHive(scratch.hwnd());
  JOBHIVE_UninitialzieMainThreadJobHive();
}

TEST_F(MainThreadJobHive, WorkerFindingExactlyAThousandDoesNotWait) {
  ASSERT_EQ(JOBHIVE_InitialzieMainThreadJobHive(window.hwnd()), 1);
  for (int i = 0; i < 1000; ++i) Queue(i);
  HANDLE added = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread producer([&] {
    JOBHIVE_AddMainThreadTask(new JournalTask(journal, 5000), 127);
    SetEvent(added);
  });
  // Not pumping: a producer that sent a flush request would never finish.
  EXPECT_EQ(WaitForSingleObject(added, 10000), WAIT_OBJECT_0);
  producer.join();
  EXPECT_TRUE(journal.events.empty());
  EXPECT_EQ(QueuedCount(), 1001);
  CloseHandle(added);
}

TEST_F(MainThreadJobHive, WindowThreadFindingABacklogRunsOneTaskAtOnce) {
  ASSERT_EQ(JOBHIVE_InitialzieMainThreadJobHive(window.hwnd()), 1);
  for (int i = 0; i < 1001; ++i) Queue(i);
  // A message sent to a window of the same thread calls its procedure directly, so task 0 has run
  // before 5000 is queued: 1001 less one plus one.
  Queue(5000);
  EXPECT_EQ(journal.events, (std::vector<int>{0}));
  EXPECT_EQ(QueuedCount(), 1001);
}

TEST_F(MainThreadJobHive, UnboundPoolQueuesWithoutSending) {
  // The last two calls could differ only in a bound pool: the final one finds 1001 waiting and
  // enters the flush path, which sends nothing while the pool is unbound.
  for (int i = 0; i < 1002; ++i) Queue(i);
  EXPECT_TRUE(journal.events.empty());
  EXPECT_EQ(QueuedCount(), 1002);
}

}  // namespace

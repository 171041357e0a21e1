/*
 * Tests the worker pool through its exported functions: the order of tasks, the number of threads,
 * waking idle workers, stopping, restarting and running again. To fix the order without relying on
 * timing, tests queue tasks before they start a single worker, or hold workers at a gate event
 * while more are queued. Tasks report through events and a log that is read under its lock. The
 * pool is one global object, so what one test leaves in it would reach the next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "jobhive.h"

namespace {

// Records the order in which tasks ran and whether they were released.
struct RunLog {
  std::mutex mutex;
  std::vector<int> ran;
  std::atomic<int> released{0};

  void Add(int id) {
    std::lock_guard<std::mutex> lock(mutex);
    ran.push_back(id);
  }
  // Returns a copy, so the caller can compare it while workers go on adding.
  std::vector<int> Ran() {
    std::lock_guard<std::mutex> lock(mutex);
    return ran;
  }
};

// The event is set inside Run, before the task is released. A test that counts releases must
// therefore stop the pool first, which waits for the worker to finish with the task.
struct RecordingTask : ITask {
  RecordingTask(RunLog& log, int id, HANDLE done = nullptr) : log(log), id(id), done(done) {}
  void Run() override {
    log.Add(id);
    if (done) SetEvent(done);
  }
  void Release() override {
    ++log.released;
    delete this;
  }
  RunLog& log;
  int id;
  HANDLE done;
};

// Runs until the pool stops; asks to run again the first time.
struct StopWatchingTask : ITask {
  StopWatchingTask(RunLog& log, HANDLE started) : log(log), started(started) {}
  bool Execute(IStopChecker* checker) override {
    log.Add(-1);
    SetEvent(started);
    while (!checker->IsStopped()) Sleep(1);
    // Reached only once the checker reports a stop, so the request to run again meets a pool that
    // is stopping.
    return true;
  }
  void Release() override {
    ++log.released;
    delete this;
  }
  RunLog& log;
  HANDLE started;
};

class WorkThreadJobHive : public ::testing::Test {
 protected:
  // Waits without limit, so that no worker still uses the log when it is destroyed. Stopping
  // clears the queue only if workers had been started: a test must not end with tasks in a pool
  // that is not running.
  void TearDown() override { JOBHIVE_UninitialzieWorkThreadJobHive(-1); }

  // Outlives the pool: tasks still queued when a test ends are released into it by TearDown.
  RunLog log;

  // The assertion leaves only this helper, so after a time-out the test itself goes on, already
  // marked as failed.
  static void WaitFor(HANDLE event) { ASSERT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0); }
};

TEST_F(WorkThreadJobHive, OneThreadRunsByPriorityThenArrival) {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Pairs of id and priority. Task 6 signals the end because its priority is the last once cut to
  // a byte, and task 7 with 45 shows that 300 lands just ahead of it.
  const std::vector<std::pair<int, int>> queued = {{1, 200}, {2, 5}, {3, 127}, {4, 5}, {5, 300}, {6, -1}, {7, 45}};
  for (auto [id, priority] : queued) {
    ASSERT_EQ(JOBHIVE_AddWorkThreadTask(new RecordingTask(log, id, id == 6 ? done : nullptr), priority), 1);
  }
  int count = 0;
  ASSERT_EQ(JOBHIVE_GetWorkThreadTaskCount(&count), 1);
  EXPECT_EQ(count, 7);
  ASSERT_EQ(JOBHIVE_InitialzieWorkThreadJobHive(1), 1);
  WaitFor(done);
  EXPECT_EQ(JOBHIVE_UninitialzieWorkThreadJobHive(-1), 1);
  // 300 is kept as 44 and -1 as 255.
  EXPECT_EQ(log.Ran(), (std::vector<int>{2, 4, 5, 7, 3, 1, 6}));
  EXPECT_EQ(log.released.load(), 7);
  CloseHandle(done);
}

// The worker is held by a first task while the rest are queued, so its take
// has already moved the front of its priority's queue: the tasks queued then
// wrap round the queue's storage and outgrow it, and better priorities come
// and go in front of them.
TEST_F(WorkThreadJobHive, BacklogQueuedBehindARunningTaskKeepsItsOrder) {
  struct GateTask : RecordingTask {
    // The base sets its event as soon as it has logged, so started is signalled before the task
    // blocks at the gate.
    GateTask(RunLog& log, HANDLE started, HANDLE gate) : RecordingTask(log, 0, started), gate(gate) {}
    void Run() override {
      RecordingTask::Run();
      WaitForSingleObject(gate, INFINITE);
    }
    HANDLE gate;
  };
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  JOBHIVE_AddWorkThreadTask(new GateTask(log, started, gate), 127);
  ASSERT_EQ(JOBHIVE_InitialzieWorkThreadJobHive(1), 1);
  WaitFor(started);
  constexpr int kTasks = 299;  // the last one is of the worse priority, so it runs last
  std::vector<int> expected = {0}, behind;
  for (int id = 1; id <= kTasks; ++id) {
    const bool better = id % 10 == 0;
    // Ids 10, 20 and so on to 290 make 29 better tasks and leave 270 for priority 127. In a fresh
    // pool the gate task has moved that ring's head to 1, so 64 tasks fill slots 1 to 63 and then
    // 0. The next one doubles the ring, which ends at 512 slots.
    JOBHIVE_AddWorkThreadTask(new RecordingTask(log, id, id == kTasks ? done : nullptr), better ? 5 : 127);
    (better ? expected : behind).push_back(id);
  }
  expected.insert(expected.end(), behind.begin(), behind.end());
  SetEvent(gate);
  WaitFor(done);
  EXPECT_EQ(JOBHIVE_UninitialzieWorkThreadJobHive(-1), 1);
  EXPECT_EQ(log.Ran(), expected);
  for (HANDLE handle : {started, gate, done}) CloseHandle(handle);
}

TEST_F(WorkThreadJobHive, RefusesNullTasksAndNullCountPointers) {
  EXPECT_EQ(JOBHIVE_AddWorkThreadTask(nullptr, 127), 0);
  EXPECT_EQ(JOBHIVE_GetWorkThreadTaskCount(nullptr), 0);
}

TEST_F(WorkThreadJobHive, StoppingANeverStartedPoolKeepsItsTasks) {
  ASSERT_EQ(JOBHIVE_AddWorkThreadTask(new RecordingTask(log, 1), 127), 1);
  // With no workers to end, the stop reports 0 and returns before it clears the queue, so task 1
  // survives.
  EXPECT_EQ(JOBHIVE_UninitialzieWorkThreadJobHive(0), 0);
  int count = 0;
  JOBHIVE_GetWorkThreadTaskCount(&count);
  EXPECT_EQ(count, 1);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // One step worse than task 1, so the event comes after both have run.
  ASSERT_EQ(JOBHIVE_AddWorkThreadTask(new RecordingTask(log, 2, done), 128), 1);
  ASSERT_EQ(JOBHIVE_InitialzieWorkThreadJobHive(1), 1);
  WaitFor(done);
  EXPECT_EQ(log.Ran(), (std::vector<int>{1, 2}));
  CloseHandle(done);
}

TEST_F(WorkThreadJobHive, DefaultStartsTwiceTheProcessorCountAndASecondStartFails) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const int expected = static_cast<int>(info.dwNumberOfProcessors) * 2;
  ASSERT_EQ(JOBHIVE_InitialzieWorkThreadJobHive(0), 1);
  EXPECT_EQ(JOBHIVE_InitialzieWorkThreadJobHive(0), 0);

  // Every thread takes one blocking task: all of them run at once.
  std::atomic<int> running{0};
  HANDLE allRunning = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  struct BlockingTask : ITask {
    std::atomic<int>* running;
    int expected;
    HANDLE allRunning, release;
    void Run() override {
      // Each task stays blocked after counting itself, so the count reaches the expected number
      // only if that many threads exist. With 8 processors that means 16 tasks held by 16 threads;
      // with one thread fewer the event would never be set.
      if (++*running == expected) SetEvent(allRunning);
      WaitForSingleObject(release, INFINITE);
    }
  };
  for (int i = 0; i < expected; ++i) {
    auto* task = new BlockingTask;
    task->running = &running;
    task->expected = expected;
    task->allRunning = allRunning;
    task->release = release;
    JOBHIVE_AddWorkThreadTask(task, 127);
  }
  WaitFor(allRunning);
  SetEvent(release);
  // The tasks point at the local counter, so the workers must have ended before it goes out of
  // scope.
  EXPECT_EQ(JOBHIVE_UninitialzieWorkThreadJobHive(-1), 1);
  EXPECT_EQ(running.load(), expected);
  CloseHandle(allRunning);
  CloseHandle(release);
}

// A burst of short tasks leaves the workers idle, some watching the queue and
// some asleep. Tasks then queued one by one, each once the one before it runs,
// must each bring an idle worker, or they never all run at once.
TEST_F(WorkThreadJobHive, IdleWorkersComeForEachTaskAfterABurst) {
  constexpr int kWorkers = 3;
  constexpr int kBurst = 20000;
  // Holds the counter by pointer so that all copies in the vector share it. Release does nothing
  // because the vector owns the tasks.
  struct CountingTask : ITask {
    CountingTask(std::atomic<int>& ran, HANDLE allRan) : ran(&ran), allRan(allRan) {}
    std::atomic<int>* ran;
    HANDLE allRan;
    void Run() override {
      if (++*ran == kBurst) SetEvent(allRan);
    }
    void Release() override {}
  };
  struct GateTask : ITask {
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE gate;
    explicit GateTask(HANDLE gate) : gate(gate) {}
    void Run() override {
      SetEvent(started);
      WaitForSingleObject(gate, INFINITE);
    }
    void Release() override {}
  };
  // With 0 the next task comes almost at once after the last; with 5 the workers have been idle
  // for some milliseconds.
  for (DWORD idleMs : {0, 5}) {
    SCOPED_TRACE(idleMs);
    ASSERT_EQ(JOBHIVE_InitialzieWorkThreadJobHive(kWorkers), 1);
    std::atomic<int> ran{0};
    HANDLE allRan = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<CountingTask> burst(kBurst, CountingTask(ran, allRan));
    for (auto& task : burst) JOBHIVE_AddWorkThreadTask(&task, 127);
    WaitFor(allRan);

    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::unique_ptr<GateTask>> gated;
    for (int i = 0; i < kWorkers; ++i) {
      Sleep(idleMs);
      gated.push_back(std::make_unique<GateTask>(gate));
      JOBHIVE_AddWorkThreadTask(gated.back().get(), 127);
      // Each started task keeps its worker at the gate. The second must be taken by one of the two
      // workers left and the third by the last one, so a missed wake-up shows as a time-out here.
      WaitFor(gated.back()->started);
    }
    SetEvent(gate);
    // Must come before the burst and the gated tasks are destroyed at the end of this round, as
    // the pool holds plain pointers to them.
    EXPECT_EQ(JOBHIVE_UninitialzieWorkThreadJobHive(-1), 1);
    for (auto& task : gated) CloseHandle(task->started);
    CloseHandle(gate);
    CloseHandle(allRan);
  }
}

TEST_F(WorkThreadJobHive, StopLetsBusyThreadsFinishReleasesWaitingTasksAndCanRestart) {
  HANDLE started[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  ASSERT_EQ(JOBHIVE_InitialzieWorkThreadJobHive(2), 1);
  for (HANDLE event : started) JOBHIVE_AddWorkThreadTask(new StopWatchingTask(log, event), 0);
  for (HANDLE event : started) WaitFor(event);
  // Both workers are busy until the stop, so these three cannot be taken before it.
  for (int id = 1; id <= 3; ++id) JOBHIVE_AddWorkThreadTask(new RecordingTask(log, id), 127);

  EXPECT_EQ(JOBHIVE_UninitialzieWorkThreadJobHive(-1), 1);
  // The busy tasks asked to run again, but the pool was stopping: released, as
  // were the three that never ran.
  EXPECT_EQ(log.Ran(), (std::vector<int>{-1, -1}));
  EXPECT_EQ(log.released.load(), 5);
  int count = -1;
  JOBHIVE_GetWorkThreadTaskCount(&count);
  EXPECT_EQ(count, 0);

  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The new worker belongs to the generation the stop began, so it is not taken for one that
  // outlived its run.
  ASSERT_EQ(JOBHIVE_InitialzieWorkThreadJobHive(1), 1);
  JOBHIVE_AddWorkThreadTask(new RecordingTask(log, 9, done), 127);
  WaitFor(done);
  for (HANDLE event : started) CloseHandle(event);
  CloseHandle(done);
}

TEST_F(WorkThreadJobHive, WorkerLeftRunningByAStopTimeOutEndsAfterItsTaskThoughThePoolRunsAgain) {
  // Holds its worker until the gate opens, and keeps a handle to that worker.
  struct GatedTask : ITask {
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE worker = nullptr;
    void Run() override {
      // GetCurrentThread returns a pseudo handle that means whichever thread uses it. The test
      // thread needs a real one, and its own copy, because the pool closes its handle when the
      // stop times out.
      DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &worker, 0, FALSE, 0);
      SetEvent(started);
      WaitForSingleObject(gate, INFINITE);
    }
    void Release() override {}
  } gated;
  ASSERT_EQ(JOBHIVE_InitialzieWorkThreadJobHive(1), 1);
  JOBHIVE_AddWorkThreadTask(&gated, 127);
  WaitFor(gated.started);
  // A time-out of 0 gives up on the blocked worker at once, yet returns 1 because a worker had
  // been started.
  EXPECT_EQ(JOBHIVE_UninitialzieWorkThreadJobHive(0), 1);
  ASSERT_EQ(JOBHIVE_InitialzieWorkThreadJobHive(1), 1);

  SetEvent(gated.gate);
  // The pool is running again, so its stopped flag would keep the old worker going; only its
  // outdated generation ends it. Waiting for that end also ensures the worker is done with the
  // local task before it goes out of scope.
  EXPECT_EQ(WaitForSingleObject(gated.worker, 10000), WAIT_OBJECT_0);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  JOBHIVE_AddWorkThreadTask(new RecordingTask(log, 1, done), 127);
  WaitFor(done);
  for (HANDLE handle : {gated.started, gated.gate, gated.worker, done}) CloseHandle(handle);
}

TEST_F(WorkThreadJobHive, TaskAskingToRunAgainIsQueuedBehindWaitingOrdinaryTasks) {
  struct TwiceTask : RecordingTask {
    using RecordingTask::RecordingTask;
    bool Execute(IStopChecker* checker) override {
      log.Add(id);
      if (++runs == 2) SetEvent(done);
      // True after the first run only, so the task is queued again once.
      return runs == 1;
    }
    int runs = 0;
  };
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  JOBHIVE_AddWorkThreadTask(new TwiceTask(log, 1, done), 100);
  JOBHIVE_AddWorkThreadTask(new RecordingTask(log, 2), 127);
  JOBHIVE_AddWorkThreadTask(new RecordingTask(log, 3), 127);
  ASSERT_EQ(JOBHIVE_InitialzieWorkThreadJobHive(1), 1);
  WaitFor(done);
  EXPECT_EQ(JOBHIVE_UninitialzieWorkThreadJobHive(-1), 1);
  // Had the task kept its priority of 100, it would have run twice before 2 and 3.
  EXPECT_EQ(log.Ran(), (std::vector<int>{1, 2, 3, 1}));
  // One release for each task: the first run of task 1 does not release it, since it is queued
  // again.
  EXPECT_EQ(log.released.load(), 3);
  CloseHandle(done);
}

TEST_F(WorkThreadJobHive, CallbackTasksRunOnceAndANullCallbackDoesNothing) {
  // Static because the callback must convert to a plain function pointer, which a lambda that
  // captures locals cannot do.
  static std::atomic<int> calls;
  calls = 0;
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Priority 1 puts the null callback ahead of the real one, so the single worker has already
  // dealt with it when the event is set.
  ASSERT_EQ(JOBHIVE_AddWorkThreadTaskCB(nullptr, nullptr, 1), 1);
  ASSERT_EQ(JOBHIVE_AddWorkThreadTaskCB(done, [](void* event) {
              ++calls;
              SetEvent(static_cast<HANDLE>(event));
            }, 2), 1);
  ASSERT_EQ(JOBHIVE_InitialzieWorkThreadJobHive(1), 1);
  WaitFor(done);
  EXPECT_EQ(calls.load(), 1);
  CloseHandle(done);
}

}  // namespace

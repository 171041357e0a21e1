// Tasks per second through the worker pool beside a plain mutex and
// condition-variable queue that hands the same tasks to the same number of
// threads and wakes a worker whenever one sleeps (it falls behind once the
// workers outnumber the cores); beside a queue that wakes its workers one at
// a time and hands out one task a take in queueing order, as the pool must;
// and beside one that also hands each worker a share of the backlog.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "jobhive.h"

namespace {

constexpr int kTasksPerIteration = 10000;

long ContextSwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

void CountSwitches(benchmark::State& state, long before) {
  state.counters["switches_per_10k_tasks"] =
      static_cast<double>(ContextSwitches() - before) / static_cast<double>(state.iterations());
}

struct CountingTask : ITask {
  std::atomic<int>* remaining = nullptr;
  HANDLE done = nullptr;
  void Run() override {
    if (--*remaining == 0) SetEvent(done);
  }
  void Release() override {}
};

// A round of counting tasks and the event the last of them sets.
class TaskRound {
 public:
  TaskRound() : m_Tasks(kTasksPerIteration), m_hDone(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    for (auto& task : m_Tasks) {
      task.remaining = &m_nRemaining;
      task.done = m_hDone;
    }
  }
  ~TaskRound() { CloseHandle(m_hDone); }
  TaskRound(const TaskRound&) = delete;
  TaskRound& operator=(const TaskRound&) = delete;

  // Hands every task to `add` and waits until all have run.
  template <typename Add>
  void Run(Add&& add) {
    m_nRemaining = kTasksPerIteration;
    for (auto& task : m_Tasks) add(&task);
    WaitForSingleObject(m_hDone, INFINITE);
  }

 private:
  std::vector<CountingTask> m_Tasks;
  std::atomic<int> m_nRemaining{0};
  HANDLE m_hDone;
};

void AddToPool(ITask* task) { JOBHIVE_AddWorkThreadTask(task, 127); }

void BM_JobHiveWorkerPool(benchmark::State& state) {
  TaskRound round;
  JOBHIVE_InitialzieWorkThreadJobHive(static_cast<int>(state.range(0)));
  const long switches = ContextSwitches();
  for (auto _ : state) round.Run(AddToPool);
  CountSwitches(state, switches);
  JOBHIVE_UninitialzieWorkThreadJobHive(-1);
  state.SetItemsProcessed(state.iterations() * kTasksPerIteration);
}

class PlainQueue {
 public:
  explicit PlainQueue(int threads) {
    for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { Work(); });
  }
  ~PlainQueue() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopping = true;
    }
    m_cv.notify_all();
    for (auto& thread : m_threads) thread.join();
  }
  void Add(ITask* task) {
    bool sleeping;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_tasks.push_back(task);
      sleeping = m_sleeping > 0;
    }
    if (sleeping) m_cv.notify_one();
  }

 private:
  void Work() {
    for (;;) {
      ITask* task;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stopping && m_tasks.empty()) {
          ++m_sleeping;
          m_cv.wait(lock);
          --m_sleeping;
        }
        if (m_tasks.empty()) return;
        task = m_tasks.front();
        m_tasks.pop_front();
      }
      task->Run();
      task->Release();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<ITask*> m_tasks;
  bool m_stopping = false;
  int m_sleeping = 0;
  std::vector<std::thread> m_threads;
};

// One queue where at most one sleeping worker is being woken at once: the
// woken worker wakes the next only if work is left for it. A worker takes one
// task a turn of the lock, as the pool must (first queued, first taken), or,
// when it batches, a share of the backlog, which keeps lock traffic about
// level as workers are added but gives up that order: a worker's share
// waits behind its first task while other workers take later ones.
class WakeOneQueue {
 public:
  WakeOneQueue(int threads, bool batching) : m_workers(batching ? static_cast<size_t>(threads) : 0) {
    for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { Work(); });
  }
  ~WakeOneQueue() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopping = true;
    }
    m_cv.notify_all();
    for (auto& thread : m_threads) thread.join();
  }
  void Add(ITask* task) {
    bool wake;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_tasks.push_back(task);
      wake = WakeOneLocked();
    }
    if (wake) m_cv.notify_one();
  }

 private:
  bool WakeOneLocked() {
    if (m_sleeping == 0 || m_waking || m_tasks.empty()) return false;
    m_waking = true;
    return true;
  }
  void Work() {
    std::vector<ITask*> taken;
    for (;;) {
      bool wake;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stopping && m_tasks.empty()) {
          ++m_sleeping;
          m_cv.wait(lock);
          --m_sleeping;
          m_waking = false;
        }
        if (m_tasks.empty()) return;
        const size_t share = m_workers ? std::max<size_t>(1, m_tasks.size() / m_workers) : 1;
        for (size_t i = 0; i < share; ++i) {
          taken.push_back(m_tasks.front());
          m_tasks.pop_front();
        }
        wake = WakeOneLocked();
      }
      if (wake) m_cv.notify_one();
      for (ITask* task : taken) {
        task->Run();
        task->Release();
      }
      taken.clear();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<ITask*> m_tasks;
  const size_t m_workers;  // 0: one task a take
  bool m_stopping = false;
  bool m_waking = false;
  int m_sleeping = 0;
  std::vector<std::thread> m_threads;
};

void BM_PlainQueue(benchmark::State& state) {
  TaskRound round;
  PlainQueue queue(static_cast<int>(state.range(0)));
  const long switches = ContextSwitches();
  for (auto _ : state) round.Run([&](ITask* task) { queue.Add(task); });
  CountSwitches(state, switches);
  state.SetItemsProcessed(state.iterations() * kTasksPerIteration);
}

BENCHMARK(BM_JobHiveWorkerPool)->Arg(1)->Arg(2)->Arg(8)->UseRealTime();
BENCHMARK(BM_PlainQueue)->Arg(1)->Arg(2)->Arg(8)->UseRealTime();

double ProcessCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Wall and process CPU time of the rounds of one side.
struct RoundTimes {
  std::vector<double> wallNs;
  std::vector<double> cpuNs;

  template <typename Round>
  void Measure(Round&& round) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuNs();
    round();
    cpuNs.push_back(ProcessCpuNs() - cpuStart);
    wallNs.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - wallStart).count());
  }
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// The pool and a queue take turns, a round of tasks at a time, in one run: a
// change of load on the machine falls on both alike, and a round that lost
// its processor counts no more than any other. The ratios are those of the
// median rounds.
template <typename Queue>
void BM_JobHiveBesideQueue(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  TaskRound round;
  RoundTimes pool, other;
  JOBHIVE_InitialzieWorkThreadJobHive(threads);
  {
    Queue queue(threads);
    for (auto _ : state) {
      pool.Measure([&] { round.Run(AddToPool); });
      other.Measure([&] { round.Run([&](ITask* task) { queue.Add(task); }); });
    }
  }
  JOBHIVE_UninitialzieWorkThreadJobHive(-1);
  state.counters["pool_us"] = Median(pool.wallNs) / 1e3;
  state.counters["queue_us"] = Median(other.wallNs) / 1e3;
  state.counters["wall_x"] = Median(pool.wallNs) / Median(other.wallNs);
  state.counters["cpu_x"] = Median(pool.cpuNs) / Median(other.cpuNs);
}
struct OneTaskATakeQueue : WakeOneQueue {
  explicit OneTaskATakeQueue(int threads) : WakeOneQueue(threads, false) {}
};
struct BatchingQueue : WakeOneQueue {
  explicit BatchingQueue(int threads) : WakeOneQueue(threads, true) {}
};

void BM_JobHiveBesidePlainQueue(benchmark::State& state) { BM_JobHiveBesideQueue<PlainQueue>(state); }
void BM_JobHiveBesideOneTaskATakeQueue(benchmark::State& state) { BM_JobHiveBesideQueue<OneTaskATakeQueue>(state); }
void BM_JobHiveBesideBatchingQueue(benchmark::State& state) { BM_JobHiveBesideQueue<BatchingQueue>(state); }
BENCHMARK(BM_JobHiveBesidePlainQueue)->Arg(1)->Arg(8)->Iterations(300)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_JobHiveBesideOneTaskATakeQueue)
    ->Arg(1)
    ->Arg(8)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_JobHiveBesideBatchingQueue)->Arg(8)->Iterations(300)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

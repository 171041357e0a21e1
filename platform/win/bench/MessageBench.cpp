// Hand-over costs of the message system beside a bare mutex + condition
// variable queue doing the same work.
//
// The post-and-dispatch pair runs twice: first while the process has one
// thread (glibc's locks then skip their atomic operations), then with an idle
// second thread, as in the client, which always has several.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "qt/UiThread.h"

namespace {

constexpr UINT kWork = WM_USER + 1;

struct BareMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The reference: a locked deque with a condition variable.
class BareQueue {
 public:
  void Push(const BareMessage& message) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(message);
    }
    ready_.notify_one();
  }
  bool TryPop(BareMessage* message) {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    *message = queue_.front();
    queue_.pop_front();
    return true;
  }
  BareMessage Pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !queue_.empty(); });
    BareMessage message = queue_.front();
    queue_.pop_front();
    return message;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<BareMessage> queue_;
};

LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWork) return static_cast<LRESULT>(wParam) + 1;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateBenchWindow() {
  static const bool registered = [] {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    info.lpfnWndProc = CountingProc;
    info.lpszClassName = L"BenchWindow";
    return RegisterClassExW(&info) != 0;
  }();
  (void)registered;
  return CreateWindowExW(0, L"BenchWindow", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// Makes the process multi-threaded for good: one thread that idles until exit.
void StartIdleThread() {
  static const bool started = [] {
    std::thread([] { std::promise<void>().get_future().wait(); }).detach();
    return true;
  }();
  (void)started;
}

long ContextSwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

void PostAndDispatchOne(HWND hwnd) {
  MSG msg;
  PostMessageW(hwnd, kWork, 1, 2);
  PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
  benchmark::DoNotOptimize(DispatchMessageW(&msg));
}
void PushAndHandleOne(BareQueue& queue) {
  BareMessage message{};
  queue.Push(BareMessage{kWork, 1, 2});
  queue.TryPop(&message);
  benchmark::DoNotOptimize(CountingProc(nullptr, message.message, message.wParam, message.lParam));
}

void BM_PostAndDispatch(benchmark::State& state) {
  if (state.range(0)) StartIdleThread();
  const HWND hwnd = CreateBenchWindow();
  for (auto _ : state) PostAndDispatchOne(hwnd);
  DestroyWindow(hwnd);
}
void BM_BareQueuePostAndHandle(benchmark::State& state) {
  if (state.range(0)) StartIdleThread();
  BareQueue queue;
  for (auto _ : state) PushAndHandleOne(queue);
}

// Argument 0: one thread in the process; 1: an idle second thread.
BENCHMARK(BM_PostAndDispatch)->ArgName("threaded")->Arg(0);
BENCHMARK(BM_BareQueuePostAndHandle)->ArgName("threaded")->Arg(0);
BENCHMARK(BM_PostAndDispatch)->ArgName("threaded")->Arg(1);
BENCHMARK(BM_BareQueuePostAndHandle)->ArgName("threaded")->Arg(1);

double ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Wall and CPU time of the batches of one side.
struct BatchTimes {
  std::vector<double> wallNs;
  std::vector<double> cpuNs;

  template <typename Batch>
  void Measure(Batch&& batch) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuNs();
    batch();
    cpuNs.push_back(ThreadCpuNs() - cpuStart);
    wallNs.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - wallStart).count());
  }
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// The message system and the bare queue take turns a batch at a time, so a
// change of load on the machine falls on both alike; the ratios are those of
// their median batches.
void BM_PostAndDispatchBesideBareQueue(benchmark::State& state) {
  constexpr int kBatch = 10000;
  StartIdleThread();
  const HWND hwnd = CreateBenchWindow();
  BareQueue queue;
  BatchTimes system, bare;
  for (auto _ : state) {
    system.Measure([&] {
      for (int n = 0; n < kBatch; ++n) PostAndDispatchOne(hwnd);
    });
    bare.Measure([&] {
      for (int n = 0; n < kBatch; ++n) PushAndHandleOne(queue);
    });
  }
  DestroyWindow(hwnd);
  state.counters["cpu_ns"] = Median(system.cpuNs) / kBatch;
  state.counters["bare_cpu_ns"] = Median(bare.cpuNs) / kBatch;
  state.counters["cpu_x"] = Median(system.cpuNs) / Median(bare.cpuNs);
  state.counters["wall_x"] = Median(system.wallNs) / Median(bare.wallNs);
}
BENCHMARK(BM_PostAndDispatchBesideBareQueue)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_CrossThreadSendMessage(benchmark::State& state) {
  qt::UiThread ui;
  HWND hwnd = nullptr;
  ui.Run([&] { hwnd = CreateBenchWindow(); });
  const long switches = ContextSwitches();
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(hwnd, kWork, 1, 2));
  state.counters["switches_per_trip"] =
      static_cast<double>(ContextSwitches() - switches) / static_cast<double>(state.iterations());
  ui.Run([&] { DestroyWindow(hwnd); });
}
BENCHMARK(BM_CrossThreadSendMessage)->UseRealTime();

// The same round trip by hand: a request queue to a worker and a reply queue back.
void BM_BareQueueRoundTrip(benchmark::State& state) {
  BareQueue requests;
  BareQueue replies;
  std::thread worker([&] {
    for (;;) {
      const BareMessage request = requests.Pop();
      if (request.message == WM_QUIT) return;
      const LRESULT result = CountingProc(nullptr, request.message, request.wParam, request.lParam);
      replies.Push(BareMessage{request.message, 0, result});
    }
  });
  const long switches = ContextSwitches();
  for (auto _ : state) {
    requests.Push(BareMessage{kWork, 1, 2});
    benchmark::DoNotOptimize(replies.Pop().lParam);
  }
  state.counters["switches_per_trip"] =
      static_cast<double>(ContextSwitches() - switches) / static_cast<double>(state.iterations());
  requests.Push(BareMessage{WM_QUIT, 0, 0});
  worker.join();
}
BENCHMARK(BM_BareQueueRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

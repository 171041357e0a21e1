// Hand-over costs of the message system beside a bare mutex + condition
// variable queue doing the same work.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

void BM_PostAndDispatch(benchmark::State& state) {
  const HWND hwnd = CreateBenchWindow();
  MSG msg;
  for (auto _ : state) {
    PostMessageW(hwnd, kWork, 1, 2);
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    benchmark::DoNotOptimize(DispatchMessageW(&msg));
  }
  DestroyWindow(hwnd);
}
BENCHMARK(BM_PostAndDispatch);

void BM_BareQueuePostAndHandle(benchmark::State& state) {
  BareQueue queue;
  BareMessage message{};
  for (auto _ : state) {
    queue.Push(BareMessage{kWork, 1, 2});
    queue.TryPop(&message);
    benchmark::DoNotOptimize(CountingProc(nullptr, message.message, message.wParam, message.lParam));
  }
}
BENCHMARK(BM_BareQueuePostAndHandle);

void BM_CrossThreadSendMessage(benchmark::State& state) {
  qt::UiThread ui;
  HWND hwnd = nullptr;
  ui.Run([&] { hwnd = CreateBenchWindow(); });
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(hwnd, kWork, 1, 2));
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
  for (auto _ : state) {
    requests.Push(BareMessage{kWork, 1, 2});
    benchmark::DoNotOptimize(replies.Pop().lParam);
  }
  requests.Push(BareMessage{WM_QUIT, 0, 0});
  worker.join();
}
BENCHMARK(BM_BareQueueRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

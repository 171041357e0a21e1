#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "xCallBackNotifierBase.h"

namespace {

class RecordingNotifier : public xCallBackNotifierBase {
 public:
  void OnNotify(WPARAM code, LPARAM parameter) override {
    reports.emplace_back(static_cast<int>(code), static_cast<int>(parameter));
    threads.push_back(GetCurrentThreadId());
  }
  std::vector<std::pair<int, int>> reports;
  std::vector<DWORD> threads;
};

void PumpPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

TEST(xCallBackNotifierBase, WorkerReportsArriveOnCreatingThreadInOrder) {
  RecordingNotifier notifier;
  ASSERT_NE(notifier.GetWindow(), nullptr);
  std::thread worker([&notifier] {
    for (int i = 0; i < 5; ++i) xCallBackNotifierBase::TaskMsgCallback(i, 100 + i, &notifier);
  });
  worker.join();
  PumpPending();
  ASSERT_EQ(notifier.reports.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(notifier.reports[i], std::make_pair(i, 100 + i));
    EXPECT_EQ(notifier.threads[i], GetCurrentThreadId());
  }
}

TEST(xCallBackNotifierBase, StopCallsTheStopCallbackOnlyWhenAsked) {
  RecordingNotifier notifier;
  int stops = 0;
  notifier.Stop(true);  // no callback set
  notifier.SetStopCallback([&stops](void*) { ++stops; });
  notifier.Stop(false);
  EXPECT_EQ(stops, 0);
  notifier.Stop(true);
  EXPECT_EQ(stops, 1);
}

TEST(xCallBackNotifierBase, DestroyedNotifierLeavesNoMapEntry) {
  HWND window = nullptr;
  {
    RecordingNotifier notifier;
    window = notifier.GetWindow();
    EXPECT_EQ(xCallBackNotifierBase::FindNotifier(window), &notifier);
  }
  EXPECT_EQ(xCallBackNotifierBase::FindNotifier(window), nullptr);
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace

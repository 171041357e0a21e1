#include <vector>

#include "UserFixture.h"
#include "qt/MessageRecorder.h"

namespace {

class TimerTest : public UserTest {
 protected:
  size_t Ticks(UINT_PTR id) const {
    size_t count = 0;
    for (const auto& message : recorder_.MessagesOf(WM_TIMER)) count += message.wParam == id;
    return count;
  }
  qt::MessageRecorder recorder_;
};

TEST_F(TimerTest, FiresAtItsPeriodUntilKilled) {
  ASSERT_EQ(SetTimer(recorder_.hwnd(), 4, 100, nullptr), 4u);
  qt::PumpFor(99);
  EXPECT_EQ(Ticks(4), 0u);
  qt::PumpFor(1);
  EXPECT_EQ(Ticks(4), 1u);
  qt::PumpFor(300);
  EXPECT_EQ(Ticks(4), 4u);
  EXPECT_TRUE(KillTimer(recorder_.hwnd(), 4));
  qt::PumpFor(1000);
  EXPECT_EQ(Ticks(4), 4u);
  EXPECT_FALSE(KillTimer(recorder_.hwnd(), 4));
}

TEST_F(TimerTest, OneMessagePerTimerHowEverLateTheQueueIsLooked_at) {
  SetTimer(recorder_.hwnd(), 1, 10, nullptr);
  clock_.Advance(1000);
  qt::PumpUntilIdle();
  EXPECT_EQ(Ticks(1), 1u);
  KillTimer(recorder_.hwnd(), 1);
}

TEST_F(TimerTest, ZeroPeriodIsTheMinimumAndDoesNotSpin) {
  SetTimer(recorder_.hwnd(), 2, 0, nullptr);
  EXPECT_EQ(qt::PumpUntilIdle(), 0);
  qt::PumpFor(USER_TIMER_MINIMUM * 5);
  EXPECT_EQ(Ticks(2), 5u);
  KillTimer(recorder_.hwnd(), 2);
}

TEST_F(TimerTest, SettingAnExistingIdRestartsIt) {
  SetTimer(recorder_.hwnd(), 3, 100, nullptr);
  qt::PumpFor(60);
  SetTimer(recorder_.hwnd(), 3, 100, nullptr);
  qt::PumpFor(60);
  EXPECT_EQ(Ticks(3), 0u);
  qt::PumpFor(40);
  EXPECT_EQ(Ticks(3), 1u);
  KillTimer(recorder_.hwnd(), 3);
}

std::vector<UINT_PTR> g_threadTicks;
void CALLBACK OnThreadTimer(HWND hwnd, UINT message, UINT_PTR id, DWORD) {
  EXPECT_EQ(hwnd, nullptr);
  EXPECT_EQ(message, UINT(WM_TIMER));
  g_threadTicks.push_back(id);
}

TEST_F(TimerTest, ThreadTimersGetNewIdsAndCallTheirProcedure) {
  g_threadTicks.clear();
  const UINT_PTR first = SetTimer(nullptr, 0, 50, OnThreadTimer);
  const UINT_PTR second = SetTimer(nullptr, 0, 50, OnThreadTimer);
  ASSERT_NE(first, 0u);
  EXPECT_NE(first, second);
  qt::PumpFor(50);
  EXPECT_EQ(g_threadTicks.size(), 2u);
  KillTimer(nullptr, first);
  KillTimer(nullptr, second);
}

TEST_F(TimerTest, ATimerLParamThatNoTimerRegisteredIsNotCalled) {
  g_threadTicks.clear();
  PostThreadMessageW(GetCurrentThreadId(), WM_TIMER, 1, reinterpret_cast<LPARAM>(&OnThreadTimer));
  qt::PumpUntilIdle();
  EXPECT_TRUE(g_threadTicks.empty());
}

TEST_F(TimerTest, TimersOfADestroyedWindowAreKilled) {
  auto doomed = std::make_unique<qt::MessageRecorder>();
  const HWND hwnd = doomed->hwnd();
  SetTimer(hwnd, 9, 10, nullptr);
  doomed.reset();
  clock_.Advance(10);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  EXPECT_EQ(SetTimer(hwnd, 9, 10, nullptr), 0u);
}

}  // namespace

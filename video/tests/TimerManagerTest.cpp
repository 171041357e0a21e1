/*
 * Checks when a timer manager calls back, using a clock that moves only when a test advances it.
 * The fixture registers three callbacks that all write into one Calls record. A test advances the
 * clock, ticks the manager and then compares what Calls collected, clearing it between rounds
 * where counts would add up.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TimerManager.h"
#include "qt/TestClock.h"

namespace {

struct Calls {
  std::vector<std::pair<std::string, int>> ended;
  int autoCloses = 0;
  int logouts = 0;
};

// Copies the key and the length into the list, so the checks don't depend on the pointers after
// the callback returns.
int OnRecordLimit(void* user, const char* key, const int* duration) {
  static_cast<Calls*>(user)->ended.emplace_back(key, *duration);
  return 0;
}
int OnAutoClose(void* user) {
  ++static_cast<Calls*>(user)->autoCloses;
  return 0;
}
int OnLogout(void* user) {
  ++static_cast<Calls*>(user)->logouts;
  return 0;
}

class TimerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    timer_.SetRecordLimitCB(&OnRecordLimit, &calls_);
    timer_.SetVideoAutoCloseCB(&OnAutoClose, &calls_);
    timer_.SetIdleLogoutCB(&OnLogout, &calls_);
  }
  // The zero limits switch both idle actions off, so tests of recordings see recording reports
  // alone.
  void Tick(CTimerManager::IdleLimits limits = {0, 0}, DWORD lastInput = 0) {
    timer_.OnTick(GetTickCount(), limits, lastInput);
  }
  // Declared before timer_, so it is constructed first and outlives it.
  qt::ManualClock clock_;
  CTimerManager timer_;
  Calls calls_;
};

TEST_F(TimerManagerTest, ARecordingIsReportedOnceWhenItsTimeIsUp) {
  const CStringA key = CTimerManager::MakeKey(12, 3, 1);
  EXPECT_EQ(key, "12-3-1");
  timer_.AddRecord(key, 65000);
  clock_.Advance(64999);
  Tick();
  EXPECT_TRUE(calls_.ended.empty());
  clock_.Advance(1);
  Tick();
  // A second tick at the same time would add a second entry if the timer survived its report.
  Tick();
  EXPECT_EQ(calls_.ended, (std::vector<std::pair<std::string, int>>{{"12-3-1", 65000}}));
  EXPECT_FALSE(timer_.HasRecord(key));
}

// A finished recording is reported at the next tick with its real length,
// or, when none is given, with the planned length less the time that was
// left; an unknown key changes nothing.
TEST_F(TimerManagerTest, AFinishedRecordingIsReportedAtTheNextTickWithItsDuration) {
  struct Case {
    int given;
    // With 0 given, 660000 planned less 659000 left after the 1000 ms advance makes 1000.
    int reported;
  } cases[] = {{60500, 60500}, {0, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    calls_ = Calls{};
    timer_.AddRecord("7-0-1", 660000);
    timer_.AddRecord("7-1-1", 660000);
    clock_.Advance(1000);
    EXPECT_EQ(timer_.FinishRecord("7-0-1", c.given), 1);
    EXPECT_EQ(timer_.FinishRecord("no-such-key", c.given), 0);
    Tick();
    EXPECT_EQ(calls_.ended, (std::vector<std::pair<std::string, int>>{{"7-0-1", c.reported}}));
    EXPECT_TRUE(timer_.HasRecord("7-1-1"));
    EXPECT_FALSE(timer_.HasRecord("no-such-key"));
    // Ends the other timer too; left running, it would be extended by the next round's AddRecord
    // instead of starting afresh.
    EXPECT_EQ(timer_.FinishRecord("7-1-1", 1), 1);
    Tick();
  }
}

// A recording started again before its time is up keeps one timer: the
// deadline moves and the total grows by as much.
TEST_F(TimerManagerTest, ARestartExtendsTheTimerAndItsTotal) {
  EXPECT_EQ(timer_.AddRecord("9-0-1", 1000), 1);
  clock_.Advance(500);
  EXPECT_EQ(timer_.AddRecord("9-0-1", 1000), 0);
  // Now at 1499: past the first deadline of 1000, one short of the moved one.
  clock_.Advance(999);
  Tick();
  EXPECT_TRUE(calls_.ended.empty()) << "the deadline moved to 1500";
  clock_.Advance(1);
  Tick();
  EXPECT_EQ(calls_.ended, (std::vector<std::pair<std::string, int>>{{"9-0-1", 1500}}));

  calls_ = Calls{};
  timer_.AddRecord("9-0-1", 1000);
  clock_.Advance(500);
  timer_.AddRecord("9-0-1", 1000);
  // At 700 the deadline of 1500 is 800 away, so the total of 1500 less 800 gives 700.
  clock_.Advance(200);
  timer_.FinishRecord("9-0-1", 0);
  Tick();
  EXPECT_EQ(calls_.ended, (std::vector<std::pair<std::string, int>>{{"9-0-1", 700}}));
}

TEST_F(TimerManagerTest, IdleActionsFollowTheirLimitsAndTheLastInput) {
  struct Case {
    const char* name;
    // Limits are in seconds while idleMs is in milliseconds; reaching a limit exactly is enough,
    // as 30 against 30000 shows.
    CTimerManager::IdleLimits limits;
    DWORD idleMs;
    bool noInputYet;
    int autoCloses;
    int logouts;
  };
  const Case cases[] = {
      {"both off", {0, 0}, 1000000, false, 0, 0},
      {"not idle long enough", {30, 60}, 29999, false, 0, 0},
      {"video closes first", {30, 60}, 30000, false, 1, 0},
      {"both", {30, 60}, 60000, false, 1, 1},
      {"logout without any input yet", {0, 60}, 60000, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_ = Calls{};
    clock_.Advance(100000);
    const DWORD now = GetTickCount();
    // A last input of 0 means none so far, and then idleMs goes unused.
    timer_.OnTick(now, c.limits, c.noInputYet ? 0 : now - c.idleMs);
    EXPECT_EQ(calls_.autoCloses, c.autoCloses);
    EXPECT_EQ(calls_.logouts, c.logouts);
  }
}

}  // namespace

// Stopping the vehicle-alarm subscription on the UI thread while the library's
// thread is handing an alarm to the UI thread and waits for it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "SimServer.h"
#include "SubVehiAlarm.h"
#include "jobhive.h"
#include "qt/MessageRecorder.h"
#include "qt/SimLogin.h"

namespace {

using namespace std::chrono_literals;

// Hands every alarm to the UI thread's task pool, as the main window's intake does.
class HandingOverSubscription : public CSubVehiAlarm {
 public:
  std::atomic<int> handed{0};

 protected:
  void AddAlarm(const _GPSVehicleAlarm*) override {
    JOBHIVE_AddMainThreadTaskCB(nullptr, [](void*) {}, 127);
    ++handed;
  }
};

// Ends the program when a stop has not come back in time: the stop is waiting
// for a thread that waits for it.
class HangWatch {
 public:
  explicit HangWatch(const char* what)
      : watcher_([this, what] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, 60s, [this] { return ended_; })) {
            std::fprintf(stderr, "%s did not return: deadlock\n", what);
            std::abort();
          }
        }) {}
  ~HangWatch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    done_.notify_all();
    watcher_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool ended_ = false;
  std::thread watcher_;
};

// The UI thread's task pool bound to a window of this thread for one test.
struct BoundTaskPool {
  BoundTaskPool() { bound = JOBHIVE_InitialzieMainThreadJobHive(window.hwnd()) == 1; }
  ~BoundTaskPool() { JOBHIVE_UninitialzieMainThreadJobHive(); }
  qt::MessageRecorder window;
  bool bound = false;
};

bool SentMessageWaiting() { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; }

// A burst fills the UI thread's task pool past its backlog limit; the next
// hand-off sends the pool's window a message and waits. The stop on the UI
// thread must answer it, not wait for the library's thread that waits for it.
TEST(SubVehiAlarmStop, StoppingWhileAnAlarmWaitsForTheUiThreadEnds) {
  qt::SimLogin login("subvehialarm-stop", 2, 7);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  const std::string idno = login.GetFleet().vehicles[0].devices[0].idno;
  const BoundTaskPool pool;
  ASSERT_TRUE(pool.bound);
  constexpr int kBacklog = 1001;
  for (int n = 0; n < kBacklog; ++n) JOBHIVE_AddMainThreadTaskCB(nullptr, [](void*) {}, 127);

  HandingOverSubscription subscription;
  subscription.Start();
  char list[1][32] = {};
  std::memcpy(list[0], idno.data(), idno.size());
  subscription.SetDevices(list, 1);
  // Nothing is pumped here: the first alarm through stays in its hand-off.
  bool waiting = false;
  for (int attempt = 0; attempt < 100 && !waiting; ++attempt) {
    login.Sim().RaiseAlarm(idno, 52, 0);
    std::this_thread::sleep_for(100ms);
    waiting = SentMessageWaiting();
  }
  ASSERT_TRUE(waiting) << "no alarm came to the UI thread";
  EXPECT_EQ(0, subscription.handed.load()) << "the hand-off waits for the UI thread";

  {
    const HangWatch watch("CSubVehiAlarm::Stop");
    subscription.Stop();
  }
  EXPECT_GE(subscription.handed.load(), 1) << "the waiting alarm was taken";
}

}  // namespace

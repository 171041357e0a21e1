// Runs a function on the client's UI thread from a driving thread of the
// end-to-end programs and the menu walk.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "ITask.h"
#include "jobhive.h"

// Where a call handed to the UI thread stands. The driving thread and the
// queued task share it, so whichever of them is done last frees it.
struct UiCallStage {
  enum Stage { kQueued, kRunning, kDone, kWithdrawn };
  std::mutex lock;
  std::condition_variable changed;
  Stage stage = kQueued;
};

template <class Fn>
class UiCallTask : public ITask {
 public:
  UiCallTask(Fn fn, std::shared_ptr<UiCallStage> stage) : fn_(std::move(fn)), stage_(std::move(stage)) {}

  void Run() override {
    {
      std::lock_guard<std::mutex> guard(stage_->lock);
      if (stage_->stage != UiCallStage::kQueued) return;
      stage_->stage = UiCallStage::kRunning;
    }
    fn_();
    {
      std::lock_guard<std::mutex> guard(stage_->lock);
      stage_->stage = UiCallStage::kDone;
    }
    stage_->changed.notify_all();
  }

 private:
  Fn fn_;
  std::shared_ptr<UiCallStage> stage_;
};

// Runs `fn` on the UI thread through the main-thread task pool and waits for
// it (real time, bounded: these programs drive a real client). A call the UI
// thread has not begun within `limit` is withdrawn and never runs later, so
// `fn` may write to the caller's locals; one it has begun is waited for.
// False when the call was withdrawn.
template <class Fn>
bool OnUiThread(Fn fn, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto stage = std::make_shared<UiCallStage>();
  if (!JOBHIVE_AddMainThreadTask(new UiCallTask<Fn>(std::move(fn), stage), 127)) return false;
  std::unique_lock<std::mutex> guard(stage->lock);
  if (stage->changed.wait_for(guard, limit, [&] { return stage->stage == UiCallStage::kDone; })) return true;
  if (stage->stage == UiCallStage::kQueued) {
    stage->stage = UiCallStage::kWithdrawn;
    std::fprintf(stderr, "the UI thread did not run a task within %lld ms\n", static_cast<long long>(limit.count()));
    return false;
  }
  stage->changed.wait(guard, [&] { return stage->stage == UiCallStage::kDone; });
  return true;
}

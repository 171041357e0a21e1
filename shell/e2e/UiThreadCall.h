// Runs a function on the client's UI thread from a driving thread of the
// end-to-end programs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "jobhive.h"

// Runs `fn` on the UI thread through the main-thread task pool and waits for
// it (real time, bounded: these programs drive a real client).
template <class Fn>
bool OnUiThread(Fn fn) {
  struct Call {
    Fn fn;
    std::atomic<bool> done{false};
  } call{std::move(fn)};
  JOBHIVE_AddMainThreadTaskCB(
      &call,
      [](void* user) {
        auto* c = static_cast<Call*>(user);
        c->fn();
        c->done = true;
      },
      127);
  for (int tenth = 0; tenth < 100 && !call.done; ++tenth) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!call.done) std::fprintf(stderr, "the UI thread did not run a task within 10 s\n");
  return call.done;
}

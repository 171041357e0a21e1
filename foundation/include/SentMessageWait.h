// Waiting on the UI thread for something that may itself wait on the UI
// thread: a library stop that waits for its callback thread while that thread
// sends a message to a window of this thread.
#pragma once

#include <functional>

// Runs `call` on a helper thread and returns when it has ended; meanwhile the
// calling thread answers the messages other threads send to its windows (and
// only those: posted messages, input and timers stay queued).
void CallServingSentMessages(const std::function<void()>& call);

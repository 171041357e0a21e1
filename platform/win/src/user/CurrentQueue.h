// The calling thread's message queue.
#pragma once

#include <memory>

#include "ThreadQueue.h"

namespace qw::user {

std::shared_ptr<ThreadQueue> CurrentQueueShared();

// Makes the calling thread's queue; CurrentQueue() calls it once per thread.
ThreadQueue& MakeCurrentQueue();

// Static TLS: libqorviwin is loaded with the program. The queue is reached
// through a plain pointer, so the hot path pays no guard and no call.
extern constinit __attribute__((tls_model("initial-exec"))) thread_local ThreadQueue* t_currentQueue;

// With WaitMutex() held: the calling thread's queue, made on first use. When
// the thread ends, its windows are erased (without messages: the thread's
// code may be gone) and senders waiting on it are released with 0.
inline ThreadQueue& CurrentQueue() {
  if (ThreadQueue* queue = t_currentQueue) return *queue;
  return MakeCurrentQueue();
}

}  // namespace qw::user

// The calling thread's message queue.
#pragma once

#include <memory>

#include "ThreadQueue.h"

namespace qw::user {

// With WaitMutex() held: the calling thread's queue, made on first use. When
// the thread ends, its windows are erased (without messages: the thread's
// code may be gone) and senders waiting on it are released with 0.
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> CurrentQueueShared();

}  // namespace qw::user

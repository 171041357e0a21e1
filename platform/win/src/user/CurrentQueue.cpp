#include "CurrentQueue.h"

#include <mutex>

#include "HookTable.h"
#include "WindowTable.h"
#include "qw/Platform.h"
#include "qw/WaitCore.h"

namespace qw::user {
namespace {

void ReleaseSenders(ThreadQueue& queue) {
  for (auto& sent : queue.sent) {
    sent->failed = true;
    sent->replied = true;
  }
  queue.sent.clear();
}

void ShutDown(ThreadQueue& queue) {
  auto& table = WindowTable::Instance();
  while (!queue.windows.empty()) {
    Window* window = table.Find(queue.windows.front());
    if (!window) {
      queue.windows.erase(queue.windows.begin());
      continue;
    }
    while (window && window->parent) {
      Window* parent = table.Find(window->parent);
      if (!parent || parent->threadId != queue.threadId) break;
      window = parent;
    }
    table.EraseTree(*window);
  }
  queue.alive = false;
  queue.posted.clear();
  queue.timers.clear();
  ReleaseSenders(queue);
  HookTable::Instance().RemoveThread(queue.threadId);
  table.RemoveQueue(queue.threadId);
}

class QueueOwner {
 public:
  ~QueueOwner() {
    if (!queue_) return;
    std::lock_guard lock(WaitMutex());
    ShutDown(*queue_);
    WakeAllWaiters();
  }

  ThreadQueue& Get() {
    if (!queue_) {
      queue_ = std::make_shared<ThreadQueue>(CurrentThreadId(), CurrentParker());
      WindowTable::Instance().AddQueue(queue_);
    }
    return *queue_;
  }

  const std::shared_ptr<ThreadQueue>& Shared() {
    Get();
    return queue_;
  }

 private:
  std::shared_ptr<ThreadQueue> queue_;
};

// Static TLS: libqorviwin is loaded with the program.
__attribute__((tls_model("initial-exec"))) thread_local QueueOwner t_queue;

}  // namespace

ThreadQueue& CurrentQueue() { return t_queue.Get(); }

std::shared_ptr<ThreadQueue> CurrentQueueShared() { return t_queue.Shared(); }

}  // namespace qw::user

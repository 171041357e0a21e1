#include "profile/ProfileWriter.h"

#include "qw/ThreadNames.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "profile/CachedProfile.h"
#include "profile/ProfileCache.h"

namespace qw {
namespace {

std::atomic<bool> exiting{false};

struct Queue {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<CachedProfile*> files;
  bool started = false;
};

// Never destroyed: the thread waits on it until the process ends.
Queue& TheQueue() {
  static auto* queue = new Queue;
  return *queue;
}

void WriteForever() {
  qw::NameCurrentThread("ini-writer");
  Queue& queue = TheQueue();
  for (;;) {
    CachedProfile* file;
    {
      std::unique_lock<std::mutex> lock(queue.mutex);
      queue.wake.wait(lock, [&] { return !queue.files.empty(); });
      file = queue.files.front();
      queue.files.pop_front();
    }
    file->WriteBehind();
  }
}

void FlushAtExit() {
  exiting.store(true);
  ProfileCache::FlushAll();
}

}  // namespace

bool ProfileWriter::WritesBehind() { return !exiting.load(); }

void ProfileWriter::Schedule(CachedProfile* file) {
  Queue& queue = TheQueue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  if (!queue.started) {
    queue.started = true;
    std::atexit(FlushAtExit);
    std::thread(WriteForever).detach();
  }
  queue.files.push_back(file);
  queue.wake.notify_one();
}

}  // namespace qw

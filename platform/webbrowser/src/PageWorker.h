// The thread a browser control loads its pages on, one job after another.
// One thread serves all of a control's navigations, so what the text system
// keeps per thread (its font map and loaded fonts) is made once per control,
// and a page the window lets go is freed here instead of before a paint.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qorviweb {

class PageWorker {
 public:
  PageWorker() = default;
  // Runs what is still queued, then ends the thread.
  ~PageWorker();
  PageWorker(const PageWorker&) = delete;
  PageWorker& operator=(const PageWorker&) = delete;

  void Post(std::function<void()> job);
  // Returns once every job posted before has run.
  void Finish();

  // Starts a spare worker whose first job is `warmUp`, so that what a thread
  // keeps of its own (its heap, its font map) is ready for the first page of
  // the process. Does nothing while a spare waits.
  static void StartSpare(std::function<void()> warmUp);
  // The spare when one waits (its warm-up runs before anything posted to it),
  // else a new worker.
  static std::unique_ptr<PageWorker> Take();

 private:
  void Run();

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::function<void()>> m_jobs;
  bool m_working = false;
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace qorviweb

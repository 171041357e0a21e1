/*
 * Runs posted jobs in order on one thread, which the first post starts. The mutex guards the queue
 * and both flags; the condition variable tells the thread of new work or a stop, and tells Finish
 * when the worker is idle. Destruction drains the queue before joining.
 */
#include "PageWorker.h"

#include "qw/ThreadNames.h"

namespace qorviweb {
namespace {

std::mutex g_spareMutex;
std::unique_ptr<PageWorker> g_spare;

}  // namespace

void PageWorker::StartSpare(std::function<void()> warmUp) {
  std::lock_guard lock(g_spareMutex);
  if (g_spare) return;
  g_spare = std::make_unique<PageWorker>();
  g_spare->Post(std::move(warmUp));
}

std::unique_ptr<PageWorker> PageWorker::Take() {
  std::lock_guard lock(g_spareMutex);
  // The move leaves g_spare null, so a later StartSpare can make another.
  return g_spare ? std::move(g_spare) : std::make_unique<PageWorker>();
}

PageWorker::~PageWorker() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void PageWorker::Post(std::function<void()> job) {
  {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
  }
  m_changed.notify_all();
}

void PageWorker::Finish() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_jobs.empty() && !m_working; });
}

void PageWorker::Run() {
  qw::NameCurrentThread("web-page");
  std::unique_lock lock(m_mutex);
  while (true) {
    m_changed.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
    if (m_jobs.empty()) return;
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_working = true;
    lock.unlock();
    job();
    // Released outside the lock and before m_working clears, so Finish also waits for the
    // destructors of what the job captured.
    job = nullptr;  // what it holds goes on this thread too
    lock.lock();
    m_working = false;
    m_changed.notify_all();
  }
}

}  // namespace qorviweb

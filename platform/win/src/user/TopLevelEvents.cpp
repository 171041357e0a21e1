#include "TopLevelEvents.h"

#include <atomic>
#include <mutex>

#include "WindowTable.h"
#include "qw/WaitCore.h"

namespace qw::user {
namespace {

std::atomic<TopLevelObserver> g_observer{nullptr};

}  // namespace

bool IsTopLevelWindow(HWND hwnd) {
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hwnd);
  return window && !window->parent && !window->messageOnly;
}

void NotifyTopLevel(HWND hwnd, TopLevelEvent event) {
  if (g_observer.load() && IsTopLevelWindow(hwnd)) NotifyTopLevelAlways(hwnd, event);
}

void NotifyTopLevelAlways(HWND hwnd, TopLevelEvent event) {
  if (const TopLevelObserver observer = g_observer.load()) observer(hwnd, event);
}

}  // namespace qw::user

namespace qw {

void SetTopLevelObserver(TopLevelObserver observer) { user::g_observer.store(observer); }

}  // namespace qw

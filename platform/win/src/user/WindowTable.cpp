#include "WindowTable.h"

#include <algorithm>

namespace qw::user {
namespace {

void RemoveHandle(std::vector<HWND>& list, HWND hwnd) {
  auto it = std::find(list.begin(), list.end(), hwnd);
  if (it != list.end()) list.erase(it);
}

}  // namespace

WindowTable& WindowTable::Instance() {
  static WindowTable* table = new WindowTable;  // outlives the thread-exit cleanup of every thread
  return *table;
}

Window* WindowTable::Find(HWND hwnd) const {
  auto it = windows_.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == windows_.end() ? nullptr : it->second.get();
}

Window& WindowTable::Add(std::unique_ptr<Window> window) {
  window->handle = reinterpret_cast<HWND>(nextHandle_);
  nextHandle_ += 2;
  Window& added = *window;
  if (added.parent) {
    Find(added.parent)->children.push_back(added.handle);
  } else if (added.messageOnly) {
    messageOnly_.push_back(added.handle);
  } else {
    topLevel_.insert(topLevel_.begin(), added.handle);
  }
  added.queue->windows.push_back(added.handle);
  added.windowClass->windowCount++;
  windows_.emplace(reinterpret_cast<uintptr_t>(added.handle), std::move(window));
  return added;
}

std::vector<HWND>& WindowTable::SiblingsOf(const Window& window) {
  if (window.parent) return Find(window.parent)->children;
  return window.messageOnly ? messageOnly_ : topLevel_;
}

void WindowTable::Erase(Window& window) {
  RemoveHandle(SiblingsOf(window), window.handle);
  ThreadQueue& queue = *window.queue;
  RemoveHandle(queue.windows, window.handle);
  if (window.hasInvalid) queue.windowsToPaint--;
  const HWND hwnd = window.handle;
  std::erase_if(queue.posted, [hwnd](const MSG& msg) { return msg.hwnd == hwnd; });
  std::erase_if(queue.timers, [hwnd](const Timer& timer) { return timer.hwnd == hwnd; });
  for (HWND* state : {&queue.focus, &queue.active, &queue.capture}) {
    if (*state == hwnd) *state = nullptr;
  }
  window.windowClass->windowCount--;
  windows_.erase(reinterpret_cast<uintptr_t>(window.handle));
}

void WindowTable::EraseTree(Window& window) {
  const std::vector<HWND> children = window.children;
  for (HWND child : children) {
    if (Window* found = Find(child)) EraseTree(*found);
  }
  Erase(window);
}

ThreadQueue* WindowTable::QueueOfThread(DWORD threadId) const {
  auto it = queues_.find(threadId);
  return it == queues_.end() ? nullptr : it->second.get();
}

void WindowTable::AddQueue(const std::shared_ptr<ThreadQueue>& queue) { queues_[queue->threadId] = queue; }

void WindowTable::RemoveQueue(DWORD threadId) { queues_.erase(threadId); }

}  // namespace qw::user

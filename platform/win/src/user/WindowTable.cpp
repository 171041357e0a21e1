#include "WindowTable.h"

#include <algorithm>

#include "MessageCore.h"

namespace qw::user {
namespace {

void RemoveHandle(std::vector<HWND>& list, HWND hwnd) {
  auto it = std::find(list.begin(), list.end(), hwnd);
  if (it != list.end()) list.erase(it);
}

}  // namespace

Window& WindowTable::Add(std::unique_ptr<Window> window) {
  const size_t serial = nextSerial_++;
  window->handle = reinterpret_cast<HWND>(kFirstHandle + serial * kHandleStep);
  if (serial % kChunkSize == 0) chunks_.push_back(std::make_unique<Chunk>());
  Chunk& chunk = *chunks_.back();
  Window& added = *window;
  if (added.parent) {
    Find(added.parent)->children.push_back(added.handle);
  } else if (added.messageOnly) {
    messageOnly_.push_back(added.handle);
  } else {
    InsertAtTopOfBand(added);
  }
  added.queue->windows.push_back(added.handle);
  added.windowClass->windowCount++;
  chunk.slots[serial % kChunkSize] = std::move(window);
  chunk.live++;
  return added;
}

bool WindowTable::IsTopmost(HWND hwnd) const {
  const Window* window = Find(hwnd);
  return window && (window->exStyle & WS_EX_TOPMOST);
}

void WindowTable::InsertAtTopOfBand(const Window& window) {
  auto& siblings = SiblingsOf(window);
  auto position = siblings.begin();
  if (!window.parent && !(window.exStyle & WS_EX_TOPMOST)) {
    position = std::find_if(siblings.begin(), siblings.end(), [this](HWND hwnd) { return !IsTopmost(hwnd); });
  }
  siblings.insert(position, window.handle);
}

std::vector<ThreadQueue*> WindowTable::Queues() const {
  std::vector<ThreadQueue*> queues;
  for (const auto& [threadId, queue] : queues_) queues.push_back(queue.get());
  return queues;
}

std::vector<HWND>& WindowTable::SiblingsOf(const Window& window) {
  if (window.parent) return Find(window.parent)->children;
  return window.messageOnly ? messageOnly_ : topLevel_;
}

void WindowTable::Erase(Window& window) {
  RemoveHandle(SiblingsOf(window), window.handle);
  ThreadQueue& queue = *window.queue;
  RemoveHandle(queue.windows, window.handle);
  queue.RemoveWindowToPaint(window.handle);
  NotePaintStateChange();
  const HWND hwnd = window.handle;
  queue.posted.EraseIf([hwnd](const MSG& msg) { return msg.hwnd == hwnd; });
  std::erase_if(queue.timers, [hwnd](const Timer& timer) { return timer.hwnd == hwnd; });
  std::erase_if(queue.input,
                [hwnd](const InputMessage& input) { return input.msg.hwnd == hwnd && !input.toFocus; });
  if (queue.tracking.hwnd == hwnd) queue.tracking = MouseTracking{};
  for (HWND* state : {&queue.focus, &queue.active, &queue.capture}) {
    if (*state == hwnd) *state = nullptr;
  }
  window.windowClass->windowCount--;
  NoteWindowProcChange();
  size_t serial = 0;
  SerialOf(hwnd, &serial);
  auto& chunk = chunks_[serial / kChunkSize];
  chunk->slots[serial % kChunkSize].reset();
  const bool chunkFull = serial / kChunkSize < (nextSerial_ - 1) / kChunkSize;
  if (--chunk->live == 0 && chunkFull) chunk.reset();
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

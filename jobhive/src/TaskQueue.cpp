#include "TaskQueue.h"

std::deque<ITask*>& CTaskQueue::ListOf(uint8_t priority) {
  auto& list = m_lists[priority];
  if (!list) list = std::make_unique<std::deque<ITask*>>();
  return *list;
}

// The bits are written only when they change, so that adding behind waiting
// tasks leaves their cache line shared.
void CTaskQueue::MarkWaiting(uint8_t priority) {
  uint64_t& word = m_waiting[priority / kWordBits];
  const uint64_t bit = uint64_t{1} << (priority % kWordBits);
  if (!(word & bit)) word |= bit;
  ++m_count;
}

uint8_t CTaskQueue::FirstWaitingPriority() const {
  int word = 0;
  while (m_waiting[word] == 0) ++word;
  return static_cast<uint8_t>(word * kWordBits + __builtin_ctzll(m_waiting[word]));
}

void CTaskQueue::PushBack(ITask* task, uint8_t priority) {
  ListOf(priority).push_back(task);
  MarkWaiting(priority);
}

void CTaskQueue::PushFront(ITask* task, uint8_t priority) {
  ListOf(priority).push_front(task);
  MarkWaiting(priority);
}

ITask* CTaskQueue::PopFirst(uint8_t* priority) {
  const uint8_t first = FirstWaitingPriority();
  auto& list = *m_lists[first];
  ITask* task = list.front();
  list.pop_front();
  if (list.empty()) m_waiting[first / kWordBits] &= ~(uint64_t{1} << (first % kWordBits));
  --m_count;
  if (priority) *priority = first;
  return task;
}

void CTaskQueue::Clear() {
  for (auto& list : m_lists) {
    if (list) list->clear();
  }
  m_waiting.fill(0);
  m_count = 0;
}

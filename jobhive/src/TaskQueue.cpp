/*
 * Does the queue's rarer work: finding the next priority after a ring empties, changing the ring
 * taken from, and forgetting all tasks.
 */
#include "TaskQueue.h"

#include <utility>

void CTaskQueue::NoteEmptied(uint8_t priority) {
  m_waiting[priority / kWordBits] &= ~(uint64_t{1} << (priority % kWordBits));
  int word = priority / kWordBits;
  while (word < kPriorities / kWordBits && m_waiting[word] == 0) ++word;
  m_first = word == kPriorities / kWordBits ? kPriorities : word * kWordBits + __builtin_ctzll(m_waiting[word]);
}

void CTaskQueue::BringToFront(uint8_t priority) {
  // The old ring returns home first, leaving m_front empty for the swap.
  std::swap(m_front, m_rings[m_frontPriority]);
  std::swap(m_front, m_rings[priority]);
  m_frontPriority = priority;
}

void CTaskQueue::Clear() {
  m_front.Clear();
  for (auto& ring : m_rings) ring.Clear();
  m_waiting.fill(0);
  m_count = 0;
  m_first = kPriorities;
}

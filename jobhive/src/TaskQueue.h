#pragma once

#include <array>
#include <cstdint>

#include "ITask.h"
#include "TaskRing.h"

// Tasks by priority (0 first), then by arrival. One ring per priority, a bit
// per priority that has tasks, and the first such priority kept at hand, so
// adding and taking cost the same however many tasks wait. The ring taken
// from last is kept in the queue itself, beside the count: while tasks of one
// priority come and go, every change is written on the queue's first cache
// line alone.
class CTaskQueue {
 public:
  bool Empty() const { return m_count == 0; }
  uint32_t Size() const { return m_count; }

  void PushBack(ITask* task, uint8_t priority) {
    RingOf(priority).PushBack(task);
    NoteAdded(priority);
  }
  // In front of the tasks of its priority: for a task taken and put back.
  void PushFront(ITask* task, uint8_t priority) {
    RingOf(priority).PushFront(task);
    NoteAdded(priority);
  }
  // Queue not empty.
  ITask* PopFirst(uint8_t* priority) {
    const uint8_t first = static_cast<uint8_t>(m_first);
    if (first != m_frontPriority) BringToFront(first);
    ITask* task = m_front.PopFront();
    if (m_front.Empty()) NoteEmptied(first);
    --m_count;
    if (priority) *priority = first;
    return task;
  }
  // Forgets every task without releasing it.
  void Clear();

 private:
  static constexpr int kPriorities = 256;
  static constexpr int kWordBits = 64;

  CTaskRing& RingOf(uint8_t priority) { return priority == m_frontPriority ? m_front : m_rings[priority]; }
  void BringToFront(uint8_t priority);
  void NoteAdded(uint8_t priority) {
    ++m_count;
    if (priority < m_first) m_first = priority;
    uint64_t& word = m_waiting[priority / kWordBits];
    const uint64_t bit = uint64_t{1} << (priority % kWordBits);
    // Written only when it changes, so that adding behind waiting tasks
    // leaves the bits' cache line shared.
    if (!(word & bit)) word |= bit;
  }
  void NoteEmptied(uint8_t priority);

  // The count, the first priority and the front ring's head and count come
  // first: the pool keeps them on the cache line of its lock.
  uint32_t m_count = 0;
  uint16_t m_first = kPriorities;  // kPriorities while empty
  uint8_t m_frontPriority = 0;
  CTaskRing m_front;  // the ring of m_frontPriority; its place in m_rings is left empty
  std::array<uint64_t, kPriorities / kWordBits> m_waiting{};
  std::array<CTaskRing, kPriorities> m_rings;
};

#pragma once

#include <cstdint>
#include <memory>

#include "ITask.h"

// The tasks of one priority, first in first out, in a ring of slots that
// doubles when full. It keeps its slots when it empties: a pool that takes a
// burst of tasks takes the next one without allocating, at the cost of one
// pointer a task of its largest backlog.
class CTaskRing {
 public:
  bool Empty() const { return m_count == 0; }

  void PushBack(ITask* task) {
    if (m_count == m_capacity) Grow();
    m_slots[(m_head + m_count) & (m_capacity - 1)] = task;
    ++m_count;
  }
  void PushFront(ITask* task) {
    if (m_count == m_capacity) Grow();
    m_head = (m_head - 1) & (m_capacity - 1);
    m_slots[m_head] = task;
    ++m_count;
  }
  // Ring not empty.
  ITask* PopFront() {
    ITask* task = m_slots[m_head];
    m_head = (m_head + 1) & (m_capacity - 1);
    --m_count;
    return task;
  }
  void Clear() { m_head = m_count = 0; }

 private:
  static constexpr uint32_t kFirstCapacity = 64;

  void Grow();

  // What every take and every add writes comes first.
  uint32_t m_head = 0;
  uint32_t m_count = 0;
  uint32_t m_capacity = 0;  // 0 or a power of two
  std::unique_ptr<ITask*[]> m_slots;
};

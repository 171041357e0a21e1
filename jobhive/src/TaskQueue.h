#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "ITask.h"

// Tasks by priority (0 first), then by arrival. One first-in first-out list
// per priority, made when first used, and a bit per priority that has tasks,
// so adding and taking cost the same however many tasks wait.
class CTaskQueue {
 public:
  bool Empty() const { return m_count == 0; }
  uint32_t Size() const { return m_count; }

  void PushBack(ITask* task, uint8_t priority);
  // In front of the tasks of its priority: for a task taken and put back.
  void PushFront(ITask* task, uint8_t priority);
  // Queue not empty.
  ITask* PopFirst(uint8_t* priority);
  // Forgets every task without releasing it.
  void Clear();

 private:
  static constexpr int kPriorities = 256;
  static constexpr int kWordBits = 64;

  std::deque<ITask*>& ListOf(uint8_t priority);
  void MarkWaiting(uint8_t priority);
  uint8_t FirstWaitingPriority() const;

  // The count, written on every change, and the bits first: the pool keeps
  // them on the cache line of its lock.
  uint32_t m_count = 0;
  std::array<uint64_t, kPriorities / kWordBits> m_waiting{};
  std::array<std::unique_ptr<std::deque<ITask*>>, kPriorities> m_lists;
};

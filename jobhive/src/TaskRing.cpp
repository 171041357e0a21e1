#include "TaskRing.h"

#include <algorithm>

// The tasks move to the front of the new slots, in order.
void CTaskRing::Grow() {
  const uint32_t capacity = m_capacity ? m_capacity * 2 : kFirstCapacity;
  auto slots = std::make_unique<ITask*[]>(capacity);
  const uint32_t firstPart = std::min(m_count, m_capacity - m_head);
  std::copy_n(m_slots.get() + m_head, firstPart, slots.get());
  std::copy_n(m_slots.get(), m_count - firstPart, slots.get() + firstPart);
  m_slots = std::move(slots);
  m_capacity = capacity;
  m_head = 0;
}

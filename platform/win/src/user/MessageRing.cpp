/*
 * Grows the ring and closes the gaps left by messages taken from its middle.
 */
#include "MessageRing.h"

namespace qw::user {

void MessageRing::Grow() {
  const size_t capacity = capacity_ == 0 ? 16 : capacity_ * 2;
  auto slots = std::make_unique<MSG[]>(capacity);
  // Copies oldest first, which lets head_ restart at 0.
  for (size_t n = 0; n < count_; ++n) slots[n] = (*this)[n];
  slots_ = std::move(slots);
  capacity_ = capacity;
  head_ = 0;
}

void MessageRing::CloseGapAt(size_t n) {
  for (; n + 1 < count_; ++n) At(n) = At(n + 1);
  --count_;
}

}  // namespace qw::user

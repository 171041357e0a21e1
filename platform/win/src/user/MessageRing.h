// The posted messages of one thread, first in first out: a ring that doubles
// when full, so a steady stream of posts allocates nothing. Guarded like the
// rest of the thread's queue.
#pragma once

#include <cstddef>
#include <memory>

#include "win/user.h"

namespace qw::user {

class MessageRing {
 public:
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  // The n-th message from the oldest.
  const MSG& operator[](size_t n) const { return slots_[(head_ + n) & (capacity_ - 1)]; }

  void push_back(const MSG& msg) {
    if (count_ == capacity_) Grow();
    slots_[(head_ + count_) & (capacity_ - 1)] = msg;
    ++count_;
  }
  // Takes out the n-th message; the others keep their order.
  void RemoveAt(size_t n) {
    if (n == 0) {
      head_ = (head_ + 1) & (capacity_ - 1);
      --count_;
      return;
    }
    CloseGapAt(n);
  }
  template <class Predicate>
  void EraseIf(Predicate predicate) {
    for (size_t n = count_; n-- > 0;) {
      if (predicate((*this)[n])) RemoveAt(n);
    }
  }
  void clear() {
    head_ = 0;
    count_ = 0;
  }

 private:
  void Grow();
  void CloseGapAt(size_t n);
  MSG& At(size_t n) { return slots_[(head_ + n) & (capacity_ - 1)]; }

  std::unique_ptr<MSG[]> slots_;
  size_t capacity_ = 0;  // zero or a power of two
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace qw::user

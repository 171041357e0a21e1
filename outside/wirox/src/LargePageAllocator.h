// Memory for large messages in transparent huge pages. A device list of tens
// of megabytes in 4 KiB pages takes a page fault per page when first written,
// over ten thousand per list; in 2 MiB pages it takes one per 2 MiB. Blocks
// below 2 MiB come from the ordinary heap.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace wirox {

template <class T>
class LargePageAllocator {
 public:
  using value_type = T;

  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytes < kHugePage) return std::allocator<T>().allocate(count);
    const size_t size = RoundUp(bytes);
    // Over-map by one huge page, then trim to an aligned block of `size`.
    void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    char* raw = static_cast<char*>(mapped);
    char* block = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(raw)));
    if (block > raw) munmap(raw, static_cast<size_t>(block - raw));
    const size_t tail = static_cast<size_t>(raw + size + kHugePage - (block + size));
    if (tail > 0) munmap(block + size, tail);
    madvise(block, size, MADV_HUGEPAGE);
    return reinterpret_cast<T*>(block);
  }

  void deallocate(T* block, size_t count) noexcept {
    const size_t bytes = count * sizeof(T);
    if (bytes < kHugePage) return std::allocator<T>().deallocate(block, count);
    munmap(block, RoundUp(bytes));
  }

  template <class U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }

 private:
  static constexpr size_t kHugePage = 2u * 1024 * 1024;

  static constexpr size_t RoundUp(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }
};

}  // namespace wirox

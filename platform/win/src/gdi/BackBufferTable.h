// The back buffers of top-level windows, created on first use and resized
// with the window.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "Surface.h"

namespace qw::gdi {

class BackBuffer : public Surface {
 public:
  // Keeps the overlapping pixels; new pixels are white. Call with the mutex held.
  void Resize(int width, int height);
  // Read without the mutex, so that drawing threads need not wait for each
  // other to learn that the size is unchanged.
  bool HasSize(int width, int height) const { return size_.load(std::memory_order_acquire) == PackSize(width, height); }

 private:
  static uint64_t PackSize(int width, int height) {
    return static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32 | static_cast<uint32_t>(height);
  }

  std::vector<uint32_t> pixels_;
  std::atomic<uint64_t> size_{0};
};

class BackBufferTable {
 public:
  static BackBufferTable& Instance();
  // The window's buffer sized to `width` x `height`.
  std::shared_ptr<BackBuffer> Ensure(HWND topLevel, int width, int height);
  std::shared_ptr<BackBuffer> Find(HWND topLevel);

 private:
  void DropDeadWindows();

  std::mutex mutex_;
  std::vector<std::pair<HWND, std::shared_ptr<BackBuffer>>> buffers_;
};

// Tells the presenter's hook that pixels of the window's buffer changed.
void NotifyBackBufferChanged(HWND topLevel, const RECT& dirty);

}  // namespace qw::gdi

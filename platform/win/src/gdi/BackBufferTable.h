// The back buffers of top-level windows, created on first use and resized
// with the window.
#pragma once

#include <memory>
#include <vector>

#include "Surface.h"

namespace qw::gdi {

class BackBuffer : public Surface {
 public:
  // Keeps the overlapping pixels; new pixels are white. Call with the mutex held.
  void Resize(int width, int height);

 private:
  std::vector<uint32_t> pixels_;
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

/*
 * Hands out shared pixel buffers for top-level windows. Ensure looks the window up, adds a buffer
 * if none is found, and resizes it under the buffer's own mutex. The table mutex guards only the
 * list, so a resize does not block lookups.
 */
#include "BackBufferTable.h"

#include <algorithm>

#include "win/user.h"

namespace qw::gdi {

void BackBuffer::Resize(int width, int height) {
  if (width == Width() && height == Height()) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
  for (int y = 0; y < std::min(height, Height()); ++y) {
    std::copy_n(Row(y), std::min(width, Width()), pixels.begin() + static_cast<ptrdiff_t>(y) * width);
  }
  pixels_ = std::move(pixels);
  // The old rows must be copied before this point. The size is published last, so HasSize does not
  // match before the new pixels are in place.
  SetPixels(reinterpret_cast<uint8_t*>(pixels_.data()), static_cast<ptrdiff_t>(width) * 4, width, height);
  size_.store(PackSize(width, height), std::memory_order_release);
}

BackBufferTable& BackBufferTable::Instance() {
  // Never deleted, so it stays usable during process shutdown.
  static BackBufferTable* table = new BackBufferTable;
  return *table;
}

std::shared_ptr<BackBuffer> BackBufferTable::Ensure(HWND topLevel, int width, int height) {
  std::shared_ptr<BackBuffer> buffer = Find(topLevel);
  if (!buffer) {
    std::lock_guard lock(mutex_);
    DropDeadWindows();
    buffer = std::make_shared<BackBuffer>();
    buffers_.emplace_back(topLevel, buffer);
  }
  // An empty window still gets one pixel.
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (!buffer->HasSize(width, height)) {
    std::lock_guard surfaceLock(buffer->Mutex());
    buffer->Resize(width, height);
  }
  return buffer;
}

std::shared_ptr<BackBuffer> BackBufferTable::Find(HWND topLevel) {
  std::lock_guard lock(mutex_);
  for (const auto& [window, buffer] : buffers_) {
    if (window == topLevel) return buffer;
  }
  return nullptr;
}

void BackBufferTable::DropDeadWindows() {
  std::erase_if(buffers_, [](const auto& entry) { return !IsWindow(entry.first); });
}

}  // namespace qw::gdi

#include "ChunkBuffers.h"

namespace wiroxwire {

std::string ChunkBuffers::Take(size_t bytes) {
  std::string buffer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!kept_.empty()) {
      buffer = std::move(kept_.back());
      kept_.pop_back();
    }
  }
  buffer.resize(bytes);
  return buffer;
}

void ChunkBuffers::Give(std::string buffer) {
  if (buffer.capacity() == 0) return;
  buffer.resize(buffer.capacity());  // a later Take of up to this size fills nothing
  std::lock_guard<std::mutex> lock(mutex_);
  if (kept_.size() < keep_) kept_.push_back(std::move(buffer));
}

std::shared_ptr<const std::string> ChunkBuffers::Share(const std::shared_ptr<ChunkBuffers>& pool, std::string buffer) {
  return std::shared_ptr<std::string>(new std::string(std::move(buffer)), [pool](std::string* shared) {
    pool->Give(std::move(*shared));
    delete shared;
  });
}

}  // namespace wiroxwire

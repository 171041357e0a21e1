// Bytes received, as kbit/s over the last whole second.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace strell {

class FlowMeter {
 public:
  void Add(size_t bytes) { total_ += bytes; }
  int KbitPerSecond() {
    std::lock_guard lock(lock_);
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - since_).count();
    if (seconds >= 1.0) {
      const uint64_t total = total_.load();
      rate_ = static_cast<int>((total - sinceTotal_) * 8 / 1000 / seconds);
      since_ = now;
      sinceTotal_ = total;
    }
    return rate_;
  }

 private:
  std::atomic<uint64_t> total_{0};
  std::mutex lock_;
  std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
  uint64_t sinceTotal_ = 0;
  int rate_ = 0;
};

}  // namespace strell

// Reads and decodes user tiles on its own thread and posts each result to the
// map window as a heap TileResult (the window frees it; a failed post frees
// it here).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "TileSource.h"
#include "win/base.h"

namespace vuz {

struct TileResult {
  int z, x, y;
  bool ok;                       // decoded
  int width, height;
  std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB, top-down
};

class TileLoader {
 public:
  TileLoader(std::unique_ptr<TileSource> source, HWND window, UINT message);
  ~TileLoader();
  TileLoader(const TileLoader&) = delete;
  TileLoader& operator=(const TileLoader&) = delete;

  // Queues a tile unless it is queued already; the newest requests go first.
  void Request(int z, int x, int y);
  // Drops queued requests that are not in `wanted`.
  void Retain(const std::set<std::tuple<int, int, int>>& wanted);

 private:
  void Run();
  TileResult* Load(int z, int x, int y);

  std::unique_ptr<TileSource> source_;
  HWND window_;
  UINT message_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::tuple<int, int, int>> queue_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace vuz

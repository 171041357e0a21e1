#include "TileLoader.h"

#include <windows.h>

#include <algorithm>

#include "Log.h"
#include "qw/ImageCodec.h"

namespace vuz {

TileLoader::TileLoader(std::unique_ptr<TileSource> source, HWND window, UINT message)
    : source_(std::move(source)), window_(window), message_(message), thread_([this] { Run(); }) {}

TileLoader::~TileLoader() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void TileLoader::Request(int z, int x, int y) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto tile = std::make_tuple(z, x, y);
    if (std::find(queue_.begin(), queue_.end(), tile) != queue_.end()) return;
    queue_.push_front(tile);
  }
  wake_.notify_one();
}

void TileLoader::Retain(const std::set<std::tuple<int, int, int>>& wanted) {
  std::lock_guard<std::mutex> guard(lock_);
  std::erase_if(queue_, [&](const auto& tile) { return wanted.count(tile) == 0; });
}

void TileLoader::Run() {
  for (;;) {
    std::tuple<int, int, int> tile;
    {
      std::unique_lock<std::mutex> lock(lock_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      tile = queue_.front();
      queue_.pop_front();
    }
    auto [z, x, y] = tile;
    TileResult* result = Load(z, x, y);
    if (!PostMessageW(window_, message_, 0, reinterpret_cast<LPARAM>(result))) delete result;
  }
}

TileResult* TileLoader::Load(int z, int x, int y) {
  auto* result = new TileResult{z, x, y, false, 0, 0, {}};
  std::vector<uint8_t> bytes;
  if (!source_->Read(z, x, y, &bytes)) return result;
  auto image = qw::DecodeImage(bytes);
  if (!image || image->frames.empty() || image->frames[0].width != 256 || image->frames[0].height != 256) {
    Log("bad tile " + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) + " in " +
        source_->Describe() + ": skipped");
    return result;
  }
  const qw::ArgbImage& frame = image->frames[0];
  result->ok = true;
  result->width = frame.width;
  result->height = frame.height;
  result->pixels.resize(frame.pixels.size());
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    uint32_t p = frame.pixels[i];
    uint32_t a = p >> 24;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    result->pixels[i] = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
  }
  return result;
}

}  // namespace vuz

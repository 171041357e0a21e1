#include "FolderTileSource.h"

#include <cstdio>

namespace vuz {

namespace {
constexpr size_t kMaxTileBytes = 4 << 20;
}

bool ReadSmallFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes->resize(limit + 1);
  size_t got = std::fread(bytes->data(), 1, bytes->size(), file);
  std::fclose(file);
  if (got == 0 || got > limit) return false;
  bytes->resize(got);
  return true;
}

bool FolderTileSource::Read(int z, int x, int y, std::vector<uint8_t>* bytes) {
  if (!ValidTile(z, x, y)) return false;
  std::string base = folder_ + "/" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y);
  return ReadSmallFile(base + ".png", kMaxTileBytes, bytes) || ReadSmallFile(base + ".jpg", kMaxTileBytes, bytes);
}

}  // namespace vuz

// Tiles from a folder of z/x/y.png (or .jpg) files.
#pragma once

#include "TileSource.h"

namespace vuz {

class FolderTileSource : public TileSource {
 public:
  explicit FolderTileSource(std::string folder) : folder_(std::move(folder)) {}
  bool Read(int z, int x, int y, std::vector<uint8_t>* bytes) override;
  std::string Describe() const override { return "folder " + folder_; }

 private:
  std::string folder_;
};

// Reads a file of at most `limit` bytes.
bool ReadSmallFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes);

}  // namespace vuz

// Tiles fetched from a URL template with libcurl and kept in a disk cache.
// Called only from the tile loader's thread.
#pragma once

#include "TileSource.h"

namespace vuz {

class XyzTileSource : public TileSource {
 public:
  XyzTileSource(std::string urlTemplate, std::string cacheDir);
  bool Read(int z, int x, int y, std::vector<uint8_t>* bytes) override;
  std::string Describe() const override { return "url " + template_; }

 private:
  std::string Url(int z, int x, int y) const;
  std::string template_;
  std::string cacheDir_;
};

}  // namespace vuz

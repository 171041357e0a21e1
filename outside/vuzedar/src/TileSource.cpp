#include "TileSource.h"

#include "FolderTileSource.h"
#include "MbTilesSource.h"
#include "XyzTileSource.h"

namespace vuz {

bool ValidTile(int z, int x, int y) {
  if (z < 0 || z > 22) return false;
  int count = 1 << z;
  return x >= 0 && x < count && y >= 0 && y < count;
}

std::unique_ptr<TileSource> TileSource::Create(const std::string& spec, const std::string& cacheDir) {
  if (spec.rfind("mbtiles:", 0) == 0) return MbTilesSource::Open(spec.substr(8));
  if (spec.rfind("folder:", 0) == 0) return std::make_unique<FolderTileSource>(spec.substr(7));
  bool web = spec.rfind("http://", 0) == 0 || spec.rfind("https://", 0) == 0;
  bool templated = spec.find("{z}") != std::string::npos && spec.find("{x}") != std::string::npos &&
                   spec.find("{y}") != std::string::npos;
  if (web && templated) return std::make_unique<XyzTileSource>(spec, cacheDir);
  return nullptr;
}

}  // namespace vuz

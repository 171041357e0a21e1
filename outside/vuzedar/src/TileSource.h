// A source of user tiles: PNG or JPEG bytes by z/x/y (XYZ numbering, y down).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vuz {

class TileSource {
 public:
  virtual ~TileSource() = default;
  // False when the source has no such tile or cannot give it now.
  virtual bool Read(int z, int x, int y, std::vector<uint8_t>* bytes) = 0;
  virtual std::string Describe() const = 0;

  // "mbtiles:<file>", "folder:<dir>", or an http(s) URL template with {z},
  // {x} and {y}; `cacheDir` keeps downloaded tiles. Null for anything else.
  static std::unique_ptr<TileSource> Create(const std::string& spec, const std::string& cacheDir);
};

// Tile coordinates that exist at zoom z.
bool ValidTile(int z, int x, int y);

}  // namespace vuz

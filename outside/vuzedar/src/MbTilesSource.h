// Tiles from an MBTiles file (SQLite, TMS rows), opened read-only.
#pragma once

#include <mutex>

#include "TileSource.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vuz {

class MbTilesSource : public TileSource {
 public:
  static std::unique_ptr<MbTilesSource> Open(const std::string& path);
  ~MbTilesSource() override;
  bool Read(int z, int x, int y, std::vector<uint8_t>* bytes) override;
  std::string Describe() const override { return "mbtiles " + path_; }

 private:
  MbTilesSource() = default;
  std::mutex lock_;
  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* query_ = nullptr;
};

}  // namespace vuz

#include "MbTilesSource.h"

#include <sqlite3.h>

namespace vuz {

namespace {
constexpr int kMaxTileBytes = 4 << 20;
}

std::unique_ptr<MbTilesSource> MbTilesSource::Open(const std::string& path) {
  std::unique_ptr<MbTilesSource> source(new MbTilesSource);
  source->path_ = path;
  if (sqlite3_open_v2(path.c_str(), &source->db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return nullptr;
  const char* sql = "SELECT tile_data FROM tiles WHERE zoom_level=?1 AND tile_column=?2 AND tile_row=?3";
  if (sqlite3_prepare_v2(source->db_, sql, -1, &source->query_, nullptr) != SQLITE_OK) return nullptr;
  return source;
}

MbTilesSource::~MbTilesSource() {
  sqlite3_finalize(query_);
  sqlite3_close(db_);
}

bool MbTilesSource::Read(int z, int x, int y, std::vector<uint8_t>* bytes) {
  if (!ValidTile(z, x, y)) return false;
  std::lock_guard<std::mutex> guard(lock_);
  sqlite3_reset(query_);
  sqlite3_bind_int(query_, 1, z);
  sqlite3_bind_int(query_, 2, x);
  sqlite3_bind_int(query_, 3, (1 << z) - 1 - y);
  if (sqlite3_step(query_) != SQLITE_ROW) return false;
  const void* blob = sqlite3_column_blob(query_, 0);
  int size = sqlite3_column_bytes(query_, 0);
  if (blob == nullptr || size <= 0 || size > kMaxTileBytes) return false;
  const auto* data = static_cast<const uint8_t*>(blob);
  bytes->assign(data, data + size);
  return true;
}

}  // namespace vuz

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>

#include "MapFixture.h"
#include "qt/InputDriver.h"
#include "qt/Screenshot.h"
#include "qw/ImageCodec.h"
#include "vuzedar_testhook.h"

namespace fs = std::filesystem;

namespace {

// Map tile numbers of a world point at a zoom.
void TileOf(double lng, double lat, int zoom, int* x, int* y) {
  double n = std::ldexp(1.0, zoom);
  double s = std::sin(lat * M_PI / 180);
  *x = int((lng + 180) / 360 * n);
  *y = int((0.5 - std::log((1 + s) / (1 - s)) / (4 * M_PI)) * n);
}

std::vector<uint8_t> SolidTile(uint32_t argb) {
  return qw::EncodePng(qw::ArgbImage::Filled(256, 256, argb));
}

class TileSourceTest : public MapTest {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vuzedar-tiles-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    MapTest::SetUp();
    TileOf(kLng, kLat, 12, &x_, &y_);
  }
  void TearDown() override {
    MapTest::TearDown();
    unsetenv("XDG_CACHE_HOME");
    fs::remove_all(dir_);
  }

  bool CentreShows(COLORREF colour) {
    COLORREF seen = qt::PixelAt(MapWindow(), 60, kHeight / 2);
    return seen == colour;
  }
  void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  fs::path dir_;
  int x_ = 0, y_ = 0;
};

TEST_F(TileSourceTest, MbTilesFileDrawsItsTiles) {
  fs::path file = dir_ / "tiles.mbtiles";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE tiles (zoom_level INT, tile_column INT, tile_row INT, tile_data BLOB)", nullptr,
               nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?1, ?2, ?3, ?4)", -1, &insert, nullptr);
  std::vector<uint8_t> png = SolidTile(0xFF123456);
  for (int dx = -3; dx <= 3; ++dx) {
    for (int dy = -3; dy <= 3; ++dy) {
      sqlite3_reset(insert);
      sqlite3_bind_int(insert, 1, 12);
      sqlite3_bind_int(insert, 2, x_ + dx);
      sqlite3_bind_int(insert, 3, (1 << 12) - 1 - (y_ + dy));
      sqlite3_bind_blob(insert, 4, png.data(), int(png.size()), SQLITE_STATIC);
      ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    }
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
  std::wstring spec = L"mbtiles:" + file.wstring();
  ASSERT_EQ(MAP_SetTileSource(map_, spec.c_str()), 0);
  EXPECT_TRUE(PumpUntil([&] { return CentreShows(RGB(0x12, 0x34, 0x56)); }));
}

TEST_F(TileSourceTest, FolderTilesDrawAndBadTilesAreSkippedWithALogLine) {
  for (int dx = -3; dx <= 3; ++dx) {
    for (int dy = -3; dy <= 3; ++dy) {
      fs::path tile = dir_ / "12" / std::to_string(x_ + dx) / (std::to_string(y_ + dy) + ".png");
      WriteFile(tile, SolidTile(0xFF654321));
    }
  }
  // The tile under the left edge's middle is broken.
  int badX = 0, badY = 0;
  vuzhook::ClearLog();
  ASSERT_EQ(MAP_SetTileSource(map_, (L"folder:" + dir_.wstring()).c_str()), 0);
  EXPECT_TRUE(PumpUntil([&] { return CentreShows(RGB(0x65, 0x43, 0x21)); }));
  TileOf(kLng, kLat, 12, &badX, &badY);
  WriteFile(dir_ / "13" / std::to_string(2 * badX) / (std::to_string(2 * badY) + ".png"), {0x89, 'P', 'N', 'G', 1, 2});
  POINT zoomIn{};
  ASSERT_TRUE(vuzhook::ToolButtonPoint(map_, 13, &zoomIn));
  qt::Click(MapWindow(), zoomIn.x, zoomIn.y);
  EXPECT_TRUE(PumpUntil([&] {
    for (const auto& line : vuzhook::LogLines()) {
      if (line.find("bad tile 13/") != std::string::npos) return true;
    }
    return false;
  }));
  EXPECT_EQ(MAP_SetTileSource(map_, L"gopher://nowhere/{z}"), MAP_ERR_PARAM);
  EXPECT_EQ(MAP_SetTileSource(map_, L""), 0) << "back to the offline basemap";
}

TEST_F(TileSourceTest, UrlTilesComeFromTheDiskCacheAndUnreachableOnesAreSkipped) {
  // Nothing listens on port 9 of the loopback: every download fails at once.
  std::string url = "http://127.0.0.1:9/{z}/{x}/{y}.png";
  setenv("XDG_CACHE_HOME", dir_.c_str(), 1);
  fs::path cache = dir_ / "qorvi" / "map-tiles" / std::to_string(std::hash<std::string>{}(url));
  for (int dx = -3; dx <= 3; ++dx) {
    for (int dy = -3; dy <= 3; ++dy) {
      if (dx == 0 && dy == 0) continue;  // the tile under the centre is not cached
      WriteFile(cache / ("12_" + std::to_string(x_ + dx) + "_" + std::to_string(y_ + dy)), SolidTile(0xFF0A7B83));
    }
  }
  vuzhook::ClearLog();
  std::wstring spec(url.begin(), url.end());
  ASSERT_EQ(MAP_SetTileSource(map_, spec.c_str()), 0);
  EXPECT_TRUE(PumpUntil([&] { return CentreShows(RGB(0x0A, 0x7B, 0x83)); }));
  EXPECT_TRUE(PumpUntil([&] {
    for (const auto& line : vuzhook::LogLines()) {
      if (line.find("not fetched") != std::string::npos) return true;
    }
    return false;
  }));
}

}  // namespace

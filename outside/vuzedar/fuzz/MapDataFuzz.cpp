// Fuzz target over what the map library reads from outside: basemap
// topologies, GeoJSON provinces and places, name files, tiles from MBTiles
// files and tile folders, pop-up HTML, marker lists and colours, and the
// server's address answers.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "FolderTileSource.h"
#include "FuzzScratch.h"
#include "Geocoder.h"
#include "MapObjects.h"
#include "PopupHtml.h"
#include "TextPainter.h"
#include "TileSource.h"
#include "WorldAtlas.h"
#include "qw/ImageCodec.h"

namespace {

std::string Scratch(const char* name) { return FuzzScratch::Path(name); }

// Accepts null so that a caller can pass on the result of a failed Create unchecked.
void ReadTiles(vuz::TileSource* source) {
  if (source == nullptr) return;
  std::vector<uint8_t> bytes;
  for (int z = 0; z < 3; ++z) {
    if (source->Read(z, 0, 0, &bytes)) qw::DecodeImage(bytes);
  }
  // An address outside the tile grid, with a negative column; the result is ignored because only
  // the lookup itself is exercised.
  source->Read(40, -1, 1 << 30, &bytes);
}

void FuzzMbTiles(const uint8_t* data, size_t size) {
  std::string path = Scratch("db.mbtiles");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  // The temporary source lives until the end of this statement, so it is destroyed before the file
  // is removed below.
  ReadTiles(vuz::TileSource::Create("mbtiles:" + path, "/nonexistent").get());
  std::remove(path.c_str());
}

void FuzzFolder(const uint8_t* data, size_t size) {
  std::string folder = Scratch("tiles");
  std::string tile = folder + "/1/0/0.png";
  // With an error code the call does not throw; if the folders are missing, fopen fails and the
  // input is skipped.
  std::error_code ignored;
  std::filesystem::create_directories(folder + "/1/0", ignored);
  FILE* file = std::fopen(tile.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  vuz::FolderTileSource source(folder);
  ReadTiles(&source);
  std::vector<uint8_t> bytes;
  if (source.Read(1, 0, 0, &bytes)) qw::DecodeImage(bytes);
  // Only the tile goes; the folders stay, and create_directories accepts them on the next input.
  std::remove(tile.c_str());
}

}  // namespace

// The first byte picks the parser and the rest is its input: 9 % 7 = 2 goes to the pop-up HTML.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is no choice to read, and size - 1 would wrap round.
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::wstring wide = vuz::FromUtf8(text);
  std::string error;
  switch (data[0] % 7) {
    case 0: {
      vuzdata::WorldAtlas atlas;
      if (atlas.LoadTopology(text, "countries", &error)) atlas.Locate({116.4, 39.9});
      if (atlas.LoadFeatures(text, &error)) atlas.Locate({116.4, 39.9});
      if (atlas.LoadPlaces(text, &error)) atlas.Nearest({116.4, 39.9}, 100000);
      break;
    }
    case 1: {
      vuzdata::WorldAtlas atlas;
      size_t split = text.find('\n');
      // Text without a newline goes whole into the first argument; the check is needed because
      // npos + 1 wraps to 0 and would pass the whole text twice.
      atlas.LoadNames(text.substr(0, split), split == std::string::npos ? "" : text.substr(split + 1), &error);
      break;
    }
    case 2:
      vuz::ParsePopupHtml(wide);
      break;
    case 3:
      vuz::ParseGeoAnswer(text);
      break;
    case 4: {
      std::vector<double> values;
      vuz::ParseNumberList(wide, &values);
      vuz::ParseColour(wide, 0);
      break;
    }
    case 5:
      FuzzMbTiles(data + 1, size - 1);
      break;
    case 6:
      FuzzFolder(data + 1, size - 1);
      break;
  }
  return 0;
}

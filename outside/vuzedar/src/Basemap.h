// The offline basemap: countries and land of the map data folder, and China's
// provinces and cities where the folder has them, projected once to world
// coordinates and drawn tile by tile. One per process, loaded
// on its own thread the first time a map asks for it.
#pragma once

#include <cairo.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MapStyle.h"
#include "Projection.h"
#include "WorldAtlas.h"

namespace vuz {

struct ProjectedShape {
  std::vector<std::vector<WorldPoint>> rings;
  double minX, minY, maxX, maxY;
};

struct CountryLabel {
  WorldPoint at;
  std::string nameZh, nameEn;
  double extent;  // world width of the country, to pick labels by zoom
};

struct CityLabel {
  WorldPoint at;
  std::string nameZh, nameEn;
  int minZoom;  // by population: the larger the city, the earlier it shows
};

// Zooms up to this one draw the coarse outlines.
constexpr int kCoarseZoom = 3;
// Province borders show from this zoom on.
constexpr int kProvinceZoom = 4;

class Basemap {
 public:
  static Basemap& Instance();
  ~Basemap();

  // Starts loading from `folder` unless loading has begun.
  void Load(const std::string& folder);
  bool Loaded() const { return loaded_.load(std::memory_order_acquire); }
  // For tests and benchmarks: blocks until loading has ended.
  void WaitLoaded();
  // Empty when the data were found and read.
  std::string Error() const;

  // Draws the 256-pixel tile z/x/y at the origin of `cr`.
  void RenderTile(cairo_t* cr, int z, int x, int y, const style::BasemapPalette& palette) const;
  const std::vector<CountryLabel>& Labels() const { return labels_; }
  const std::vector<CountryLabel>& ProvinceLabels() const { return provinceLabels_; }
  // Largest first.
  const std::vector<CityLabel>& CityLabels() const { return cityLabels_; }
  const vuzdata::WorldAtlas& Countries() const { return countries_; }

 private:
  Basemap() = default;
  void LoadNow(const std::string& folder);
  void LoadChina(const std::string& folder);
  static void Project(const vuzdata::WorldAtlas& atlas, std::vector<ProjectedShape>* shapes);

  std::once_flag started_;
  std::thread loader_;
  std::atomic<bool> loaded_{false};
  mutable std::mutex errorLock_;
  std::string error_;
  vuzdata::WorldAtlas countries_;
  vuzdata::WorldAtlas china_;
  std::vector<ProjectedShape> countryShapes_;
  std::vector<ProjectedShape> landShapes_;
  std::vector<ProjectedShape> coarseCountries_;
  std::vector<ProjectedShape> coarseLand_;
  std::vector<CountryLabel> labels_;
  // Only the borders between two provinces, as open lines: the outer ones
  // are the country's border and coast, drawn from the country data.
  std::vector<ProjectedShape> provinceBorders_;
  std::vector<CountryLabel> provinceLabels_;
  std::vector<CityLabel> cityLabels_;
};

}  // namespace vuz

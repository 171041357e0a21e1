#include "Basemap.h"

#include <pthread.h>

#include <condition_variable>
#include <unordered_map>

#include "MapStyle.h"

namespace vuz {
namespace {

std::mutex g_waitLock;
std::condition_variable g_waitDone;

void SetSource(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
}

struct Pixel {
  double x, y;
};

// The tile's drawing area with a margin, so strokes across tile edges join
// and clip edges of fills stay out of sight.
constexpr double kMargin = 4;
constexpr double kLow = -kMargin, kHigh = kTileSize + kMargin;

// Ring points in tile pixels, dropping those closer than half a pixel.
void ToPixels(const std::vector<WorldPoint>& ring, double scale, double offsetX, double offsetY,
              std::vector<Pixel>* out) {
  out->clear();
  for (const WorldPoint& p : ring) {
    Pixel px{p.x * scale - offsetX, p.y * scale - offsetY};
    if (!out->empty() && std::fabs(px.x - out->back().x) + std::fabs(px.y - out->back().y) < 0.5) continue;
    out->push_back(px);
  }
}

// Sutherland-Hodgman against one edge of the area: axis 0 is x, 1 is y;
// `keepAbove` keeps values at or above `limit`.
void ClipEdge(const std::vector<Pixel>& in, int axis, double limit, bool keepAbove, std::vector<Pixel>* out) {
  out->clear();
  if (in.empty()) return;
  auto value = [axis](const Pixel& p) { return axis == 0 ? p.x : p.y; };
  auto inside = [&](const Pixel& p) { return keepAbove ? value(p) >= limit : value(p) <= limit; };
  Pixel previous = in.back();
  for (const Pixel& current : in) {
    bool currentIn = inside(current), previousIn = inside(previous);
    if (currentIn != previousIn) {
      double t = (limit - value(previous)) / (value(current) - value(previous));
      out->push_back({previous.x + t * (current.x - previous.x), previous.y + t * (current.y - previous.y)});
    }
    if (currentIn) out->push_back(current);
    previous = current;
  }
}

void AddClippedFill(cairo_t* cr, const std::vector<Pixel>& ring, std::vector<Pixel>* a, std::vector<Pixel>* b) {
  ClipEdge(ring, 0, kLow, true, a);
  ClipEdge(*a, 0, kHigh, false, b);
  ClipEdge(*b, 1, kLow, true, a);
  ClipEdge(*a, 1, kHigh, false, b);
  if (b->size() < 3) return;
  cairo_move_to(cr, (*b)[0].x, (*b)[0].y);
  for (size_t i = 1; i < b->size(); ++i) cairo_line_to(cr, (*b)[i].x, (*b)[i].y);
  cairo_close_path(cr);
}

// Only the segments that cross the area, so no clip edge is ever stroked,
// nor the edge that closes a ring around a pole (Antarctica) across the
// whole world (`worldWidth` pixels).
void AddVisibleOutline(cairo_t* cr, const std::vector<Pixel>& ring, double worldWidth, bool closed = true) {
  bool drawing = false;
  size_t segments = closed ? ring.size() : ring.size() - 1;
  for (size_t i = 0; ring.size() > 1 && i < segments; ++i) {
    const Pixel& p = ring[i];
    const Pixel& q = ring[(i + 1) % ring.size()];
    bool visible = std::max(p.x, q.x) >= kLow && std::min(p.x, q.x) <= kHigh && std::max(p.y, q.y) >= kLow &&
                   std::min(p.y, q.y) <= kHigh && std::fabs(q.x - p.x) < worldWidth / 2;
    if (!visible) {
      drawing = false;
      continue;
    }
    if (!drawing) cairo_move_to(cr, p.x, p.y);
    cairo_line_to(cr, q.x, q.y);
    drawing = true;
  }
}

// A province edge as a key that does not depend on its direction.
struct EdgeKey {
  int64_t a, b;
  bool operator==(const EdgeKey& other) const { return a == other.a && b == other.b; }
};

struct EdgeKeyHash {
  size_t operator()(const EdgeKey& key) const { return std::hash<int64_t>()(key.a * 31 + key.b); }
};

int64_t QuantizedPoint(const vuzdata::GeoPoint& p) {
  return int64_t((uint64_t(std::llround(p.lng * 1e5)) << 32) ^ (uint64_t(std::llround(p.lat * 1e5)) & 0xFFFFFFFF));
}

EdgeKey MakeEdgeKey(const vuzdata::GeoPoint& p, const vuzdata::GeoPoint& q) {
  int64_t a = QuantizedPoint(p), b = QuantizedPoint(q);
  return a < b ? EdgeKey{a, b} : EdgeKey{b, a};
}

struct EdgeOwner {
  int province;
  bool shared;
};

template <typename Visit>
void ForEachProvinceEdge(const vuzdata::WorldAtlas& provinces, Visit visit) {
  const auto& features = provinces.Features();
  for (size_t f = 0; f < features.size(); ++f) {
    for (const auto& polygon : features[f].polygons) {
      for (const auto& ring : polygon.rings) {
        for (size_t i = 0; i < ring.size(); ++i) visit(int(f), ring, i, (i + 1) % ring.size());
      }
    }
  }
}

void AddProjectedLine(const std::vector<vuzdata::GeoPoint>& line, std::vector<ProjectedShape>* shapes) {
  ProjectedShape shape{{{}}, 1, 1, 0, 0};
  for (const auto& p : line) {
    WorldPoint w = Project(p.lng, p.lat);
    shape.minX = std::min(shape.minX, w.x);
    shape.minY = std::min(shape.minY, w.y);
    shape.maxX = std::max(shape.maxX, w.x);
    shape.maxY = std::max(shape.maxY, w.y);
    shape.rings.front().push_back(w);
  }
  shapes->push_back(std::move(shape));
}

// The edges two provinces share (the same positions in both outlines), joined
// into lines, each drawn once.
void SharedProvinceBorders(const vuzdata::WorldAtlas& provinces, std::vector<ProjectedShape>* lines) {
  std::unordered_map<EdgeKey, EdgeOwner, EdgeKeyHash> owners;
  ForEachProvinceEdge(provinces, [&](int f, const vuzdata::Ring& ring, size_t i, size_t j) {
    auto [it, added] = owners.try_emplace(MakeEdgeKey(ring[i], ring[j]), EdgeOwner{f, false});
    if (!added && it->second.province != f) it->second.shared = true;
  });
  std::vector<vuzdata::GeoPoint> line;
  const vuzdata::Ring* lineRing = nullptr;
  auto flush = [&] {
    if (line.size() >= 2) AddProjectedLine(line, lines);
    line.clear();
  };
  ForEachProvinceEdge(provinces, [&](int f, const vuzdata::Ring& ring, size_t i, size_t j) {
    if (&ring != lineRing) {
      flush();
      lineRing = &ring;
    }
    const EdgeOwner& owner = owners.at(MakeEdgeKey(ring[i], ring[j]));
    if (!owner.shared || owner.province == f) {
      flush();
      return;
    }
    if (line.empty()) line.push_back(ring[i]);
    line.push_back(ring[j]);
  });
  flush();
}

int CityMinZoom(uint32_t population) {
  if (population >= 5000000) return 5;
  if (population >= 1000000) return 6;
  if (population >= 300000) return 7;
  if (population >= 100000) return 8;
  return 9;
}

}  // namespace

Basemap& Basemap::Instance() {
  static Basemap basemap;
  return basemap;
}

Basemap::~Basemap() {
  if (loader_.joinable()) loader_.join();
}

void Basemap::Load(const std::string& folder) {
  std::call_once(started_, [this, folder] { loader_ = std::thread([this, folder] { LoadNow(folder); }); });
}

void Basemap::WaitLoaded() {
  std::unique_lock<std::mutex> lock(g_waitLock);
  g_waitDone.wait(lock, [this] { return Loaded(); });
}

std::string Basemap::Error() const {
  std::lock_guard<std::mutex> guard(errorLock_);
  return error_;
}

void Basemap::LoadNow(const std::string& folder) {
  pthread_setname_np(pthread_self(), "vuzedar-tiles");
  std::string error;
  vuzdata::WorldAtlas land;
  std::string landJson;
  if (countries_.LoadCountries(folder, &error)) {
    Project(countries_, &countryShapes_);
    if (vuzdata::ReadFile(folder + "/land-50m.json", &landJson) && land.LoadTopology(landJson, "land", &error)) {
      Project(land, &landShapes_);
    }
    // Coarse outlines for the smallest zooms, where the whole world is on screen.
    vuzdata::WorldAtlas coarse, coarseLand;
    std::string coarseJson;
    if (vuzdata::ReadFile(folder + "/countries-110m.json", &coarseJson) &&
        coarse.LoadTopology(coarseJson, "countries", &error)) {
      Project(coarse, &coarseCountries_);
    }
    if (vuzdata::ReadFile(folder + "/land-110m.json", &coarseJson) &&
        coarseLand.LoadTopology(coarseJson, "land", &error)) {
      Project(coarseLand, &coarseLand_);
    }
    for (const auto& feature : countries_.Features()) {
      WorldPoint a = vuz::Project(feature.bounds.minLng, feature.bounds.minLat);
      WorldPoint b = vuz::Project(feature.bounds.maxLng, feature.bounds.maxLat);
      labels_.push_back({vuz::Project(feature.labelPoint.lng, feature.labelPoint.lat), feature.nameZh,
                         feature.nameEn, std::fabs(b.x - a.x)});
    }
    LoadChina(folder);
  }
  {
    std::lock_guard<std::mutex> guard(errorLock_);
    error_ = error;
  }
  {
    std::lock_guard<std::mutex> lock(g_waitLock);
    loaded_.store(true, std::memory_order_release);
  }
  g_waitDone.notify_all();
}

// China's provinces and cities are an extra layer: without them the map shows
// the countries alone.
void Basemap::LoadChina(const std::string& folder) {
  std::string error;
  if (!china_.LoadChina(folder, &error)) return;
  SharedProvinceBorders(china_, &provinceBorders_);
  for (const auto& feature : china_.Features()) {
    WorldPoint a = vuz::Project(feature.bounds.minLng, feature.bounds.minLat);
    WorldPoint b = vuz::Project(feature.bounds.maxLng, feature.bounds.maxLat);
    provinceLabels_.push_back({vuz::Project(feature.labelPoint.lng, feature.labelPoint.lat), feature.nameZh,
                               feature.nameEn, std::fabs(b.x - a.x)});
  }
  for (const auto& place : china_.Places()) {
    cityLabels_.push_back({vuz::Project(place.at.lng, place.at.lat), place.nameZh, place.nameEn,
                           CityMinZoom(place.population)});
  }
  std::stable_sort(cityLabels_.begin(), cityLabels_.end(),
                   [](const CityLabel& l, const CityLabel& r) { return l.minZoom < r.minZoom; });
}

// Outlines that cross the antimeridian jump from 180 to -180 degrees between
// two points; drawn flat, that jump is a line across the whole world and the
// fill between two of them a band. Each ring is made continuous instead
// (longitudes past 180 or below -180), and drawn once more a world away.
void Basemap::Project(const vuzdata::WorldAtlas& atlas, std::vector<ProjectedShape>* shapes) {
  for (const auto& feature : atlas.Features()) {
    for (const auto& polygon : feature.polygons) {
      ProjectedShape shape{{}, 1, 1, 0, 0};
      for (const auto& ring : polygon.rings) {
        std::vector<WorldPoint> projected;
        projected.reserve(ring.size());
        double shift = 0;
        for (size_t i = 0; i < ring.size(); ++i) {
          const auto& p = ring[i];
          if (i > 0 && p.lng - ring[i - 1].lng > 180) shift -= 360;
          if (i > 0 && p.lng - ring[i - 1].lng < -180) shift += 360;
          WorldPoint w = vuz::Project(p.lng + shift, p.lat);
          shape.minX = std::min(shape.minX, w.x);
          shape.minY = std::min(shape.minY, w.y);
          shape.maxX = std::max(shape.maxX, w.x);
          shape.maxY = std::max(shape.maxY, w.y);
          projected.push_back(w);
        }
        shape.rings.push_back(std::move(projected));
      }
      shapes->push_back(std::move(shape));
    }
  }
}

void Basemap::RenderTile(cairo_t* cr, int z, int x, int y, const style::BasemapPalette& palette) const {
  SetSource(cr, palette.water);
  cairo_paint(cr);
  if (!Loaded()) return;
  const bool coarse = z <= kCoarseZoom && !coarseCountries_.empty();
  const auto& countries = coarse ? coarseCountries_ : countryShapes_;
  const auto& land = coarse ? coarseLand_ : landShapes_;
  double scale = WorldPixels(z);
  double offsetX = double(x) * kTileSize, offsetY = double(y) * kTileSize;
  double minX = (offsetX + kLow) / scale, maxX = (offsetX + kHigh) / scale;
  double minY = (offsetY + kLow) / scale, maxY = (offsetY + kHigh) / scale;
  std::vector<Pixel> pixels, a, b;
  // Each shape's rings in tile pixels, where the shape or its copy a world
  // east or west meets the tile.
  auto forEachRing = [&](const std::vector<ProjectedShape>& shapes, auto&& add) {
    for (const ProjectedShape& s : shapes) {
      if (s.maxY < minY || s.minY > maxY) continue;
      for (int world = -1; world <= 1; ++world) {
        if (s.maxX + world < minX || s.minX + world > maxX) continue;
        for (const auto& ring : s.rings) {
          ToPixels(ring, scale, offsetX - world * scale, offsetY, &pixels);
          add(pixels);
        }
      }
    }
  };
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  // Round joins cost a quarter of the drawing and do not show on lines this thin.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
  // Land first, then the province and country borders over it, then the coastlines.
  forEachRing(land, [&](const std::vector<Pixel>& ring) { AddClippedFill(cr, ring, &a, &b); });
  SetSource(cr, palette.land);
  cairo_fill(cr);
  if (z >= kProvinceZoom) {
    forEachRing(provinceBorders_, [&](const std::vector<Pixel>& line) { AddVisibleOutline(cr, line, scale, false); });
    SetSource(cr, palette.provinceBorder);
    cairo_set_line_width(cr, z >= 6 ? 0.9 : 0.6);
    cairo_stroke(cr);
  }
  auto outline = [&](const std::vector<Pixel>& ring) { AddVisibleOutline(cr, ring, scale); };
  forEachRing(countries, outline);
  SetSource(cr, palette.border);
  cairo_set_line_width(cr, z >= 5 ? 1.1 : 0.7);
  cairo_stroke(cr);
  forEachRing(land, outline);
  SetSource(cr, palette.coast);
  cairo_set_line_width(cr, z >= 5 ? 1.2 : 0.8);
  cairo_stroke(cr);
}

}  // namespace vuz

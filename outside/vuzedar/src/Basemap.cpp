#include "Basemap.h"

#include <condition_variable>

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

// Only the segments that cross the area, so no clip edge is ever stroked.
void AddVisibleOutline(cairo_t* cr, const std::vector<Pixel>& ring) {
  bool drawing = false;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Pixel& p = ring[i];
    const Pixel& q = ring[(i + 1) % ring.size()];
    bool visible = std::max(p.x, q.x) >= kLow && std::min(p.x, q.x) <= kHigh && std::max(p.y, q.y) >= kLow &&
                   std::min(p.y, q.y) <= kHigh;
    if (!visible) {
      drawing = false;
      continue;
    }
    if (!drawing) cairo_move_to(cr, p.x, p.y);
    cairo_line_to(cr, q.x, q.y);
    drawing = true;
  }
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

void Basemap::Project(const vuzdata::WorldAtlas& atlas, std::vector<ProjectedShape>* shapes) {
  for (const auto& feature : atlas.Features()) {
    for (const auto& polygon : feature.polygons) {
      ProjectedShape shape{{}, 1, 1, 0, 0};
      for (const auto& ring : polygon.rings) {
        std::vector<WorldPoint> projected;
        projected.reserve(ring.size());
        for (const auto& p : ring) {
          WorldPoint w = vuz::Project(p.lng, p.lat);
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

void Basemap::RenderTile(cairo_t* cr, int z, int x, int y) const {
  SetSource(cr, style::kWater);
  cairo_paint(cr);
  if (!Loaded()) return;
  const bool coarse = z <= kCoarseZoom && !coarseCountries_.empty();
  const auto& countries = coarse ? coarseCountries_ : countryShapes_;
  const auto& land = coarse ? coarseLand_ : landShapes_;
  double scale = WorldPixels(z);
  double offsetX = double(x) * kTileSize, offsetY = double(y) * kTileSize;
  double minX = (offsetX + kLow) / scale, maxX = (offsetX + kHigh) / scale;
  double minY = (offsetY + kLow) / scale, maxY = (offsetY + kHigh) / scale;
  auto visible = [&](const ProjectedShape& s) {
    return s.maxX >= minX && s.minX <= maxX && s.maxY >= minY && s.minY <= maxY;
  };
  std::vector<Pixel> pixels, a, b;
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Land first, then the country borders over it, then the coastlines.
  for (const ProjectedShape& shape : land) {
    if (!visible(shape)) continue;
    for (const auto& ring : shape.rings) {
      ToPixels(ring, scale, offsetX, offsetY, &pixels);
      AddClippedFill(cr, pixels, &a, &b);
    }
  }
  SetSource(cr, style::kLand);
  cairo_fill(cr);
  for (const ProjectedShape& shape : countries) {
    if (!visible(shape)) continue;
    for (const auto& ring : shape.rings) {
      ToPixels(ring, scale, offsetX, offsetY, &pixels);
      AddVisibleOutline(cr, pixels);
    }
  }
  SetSource(cr, style::kBorder);
  cairo_set_line_width(cr, z >= 5 ? 1.1 : 0.7);
  cairo_stroke(cr);
  for (const ProjectedShape& shape : land) {
    if (!visible(shape)) continue;
    for (const auto& ring : shape.rings) {
      ToPixels(ring, scale, offsetX, offsetY, &pixels);
      AddVisibleOutline(cr, pixels);
    }
  }
  SetSource(cr, style::kCoast);
  cairo_set_line_width(cr, z >= 5 ? 1.2 : 0.8);
  cairo_stroke(cr);
}

}  // namespace vuz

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

// Adds the rings to the path in tile pixels, dropping points closer than half a pixel.
void AddRings(cairo_t* cr, const ProjectedShape& shape, double scale, double offsetX, double offsetY) {
  for (const auto& ring : shape.rings) {
    double lastX = 0, lastY = 0;
    bool first = true;
    for (const WorldPoint& p : ring) {
      double x = p.x * scale - offsetX, y = p.y * scale - offsetY;
      if (first) {
        cairo_move_to(cr, x, y);
        first = false;
      } else if (std::fabs(x - lastX) + std::fabs(y - lastY) < 0.5) {
        continue;
      } else {
        cairo_line_to(cr, x, y);
      }
      lastX = x;
      lastY = y;
    }
    cairo_close_path(cr);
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
  double scale = WorldPixels(z);
  double offsetX = double(x) * kTileSize, offsetY = double(y) * kTileSize;
  // A margin so that strokes across tile edges join.
  double margin = 2.0 / scale;
  double minX = offsetX / scale - margin, maxX = (offsetX + kTileSize) / scale + margin;
  double minY = offsetY / scale - margin, maxY = (offsetY + kTileSize) / scale + margin;
  auto visible = [&](const ProjectedShape& s) {
    return s.maxX >= minX && s.minX <= maxX && s.maxY >= minY && s.minY <= maxY;
  };
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  for (const ProjectedShape& shape : countryShapes_) {
    if (visible(shape)) AddRings(cr, shape, scale, offsetX, offsetY);
  }
  SetSource(cr, style::kLand);
  cairo_fill_preserve(cr);
  SetSource(cr, style::kBorder);
  cairo_set_line_width(cr, z >= 5 ? 1.2 : 0.8);
  double dash[] = {4.0, 2.0};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  for (const ProjectedShape& shape : landShapes_) {
    if (visible(shape)) AddRings(cr, shape, scale, offsetX, offsetY);
  }
  SetSource(cr, style::kCoast);
  cairo_set_line_width(cr, z >= 5 ? 1.4 : 1.0);
  cairo_stroke(cr);
}

}  // namespace vuz

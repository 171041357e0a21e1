#include "IconPainter.h"

#include <cmath>
#include <string>

#include "MapStyle.h"

namespace vuz {

namespace {
constexpr int kAlarmKind = 8;
constexpr int kClusterBuckets = 100000;
constexpr size_t kMaxClusterIcons = 512;

void DrawVehicleShape(cairo_t* cr, int kind, unsigned colour, double angle) {
  const double c = IconPainter::kVehicleIconSize / 2.0;
  const double r = style::kVehicleRadius;
  // The direction arrow, beneath the body.
  cairo_save(cr);
  cairo_translate(cr, c, c);
  cairo_rotate(cr, angle);
  cairo_move_to(cr, 0, -r - 5);
  cairo_line_to(cr, 5, -r + 2);
  cairo_line_to(cr, -5, -r + 2);
  cairo_close_path(cr);
  SetColour(cr, colour);
  cairo_fill(cr);
  cairo_restore(cr);
  if (kind == kAlarmKind) {
    cairo_move_to(cr, c, c - r - 1);
    cairo_line_to(cr, c + r + 1, c);
    cairo_line_to(cr, c, c + r + 1);
    cairo_line_to(cr, c - r - 1, c);
    cairo_close_path(cr);
  } else if (kind % 2 == 1) {
    cairo_rectangle(cr, c - r, c - r, 2 * r, 2 * r);
  } else {
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
  }
  SetColour(cr, colour);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  if (kind == kAlarmKind) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, c - 1, c - 4, 2, 5);
    cairo_rectangle(cr, c - 1, c + 2, 2, 2);
    cairo_fill(cr);
  }
}

}  // namespace

void SetColour(cairo_t* cr, unsigned argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
}

double DirectionAngle(int direction) {
  if (direction >= 0 && direction <= 7) return direction * M_PI / 4;
  return std::fmod(double(direction), 360.0) * M_PI / 180;
}

IconPainter::~IconPainter() {
  for (auto& [key, surface] : vehicles_) cairo_surface_destroy(surface);
  for (auto& [key, surface] : clusters_) cairo_surface_destroy(surface);
}

cairo_surface_t* IconPainter::Vehicle(int kind, int image, int direction, bool selected) {
  int sector = direction >= 0 && direction <= 7 ? direction : (((direction % 360) + 360 + 22) % 360) / 45;
  auto key = std::make_tuple(kind, image, sector, selected);
  auto found = vehicles_.find(key);
  if (found != vehicles_.end()) return found->second;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kVehicleIconSize, kVehicleIconSize);
  cairo_t* cr = cairo_create(surface);
  size_t colours = sizeof(style::kVehicleColours) / sizeof(style::kVehicleColours[0]);
  unsigned colour = kind == kAlarmKind ? 0xFFDC2626
                                       : style::kVehicleColours[image >= 0 && size_t(image) < colours ? image : 0];
  if (selected) {
    cairo_arc(cr, kVehicleIconSize / 2.0, kVehicleIconSize / 2.0, kVehicleIconSize / 2.0 - 0.5, 0, 2 * M_PI);
    SetColour(cr, (style::kSelection & 0x00FFFFFF) | 0x90000000);
    cairo_fill(cr);
  }
  DrawVehicleShape(cr, kind, colour, sector * M_PI / 4);
  cairo_destroy(cr);
  vehicles_[key] = surface;
  return surface;
}

cairo_surface_t* IconPainter::Cluster(int count, int* size) {
  int bucket = std::min(count, kClusterBuckets);
  int side = count < 10 ? 28 : count < 100 ? 34 : count < 1000 ? 40 : 48;
  *size = side;
  auto found = clusters_.find(bucket);
  if (found != clusters_.end()) return found->second;
  if (clusters_.size() >= kMaxClusterIcons) {
    for (auto& [key, old] : clusters_) cairo_surface_destroy(old);
    clusters_.clear();
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* cr = cairo_create(surface);
  double c = side / 2.0;
  cairo_arc(cr, c, c, c - 0.5, 0, 2 * M_PI);
  SetColour(cr, (style::kCluster & 0x00FFFFFF) | 0x50000000);
  cairo_fill(cr);
  cairo_arc(cr, c, c, c - 5, 0, 2 * M_PI);
  SetColour(cr, style::kCluster);
  cairo_fill(cr);
  std::string text = count >= kClusterBuckets ? "99999+" : std::to_string(count);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, side < 40 ? 11 : 12);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_move_to(cr, c - extents.width / 2 - extents.x_bearing, c - extents.height / 2 - extents.y_bearing);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_show_text(cr, text.c_str());
  cairo_destroy(cr);
  clusters_[bucket] = surface;
  return surface;
}

}  // namespace vuz

// Pre-rendered icons of vehicles and clusters, drawn as cairo surfaces.
#pragma once

#include <cairo.h>

#include <map>
#include <tuple>

namespace vuz {

class IconPainter {
 public:
  IconPainter() = default;
  ~IconPainter();
  IconPainter(const IconPainter&) = delete;
  IconPainter& operator=(const IconPainter&) = delete;

  static constexpr int kVehicleIconSize = 26;

  // A vehicle icon centred in a kVehicleIconSize square: shape by kind,
  // colour by image, an arrow for the direction (sector 0..7 from north, or
  // degrees above 7), a ring when selected.
  cairo_surface_t* Vehicle(int kind, int image, int direction, bool selected);
  // A cluster bubble with its count; `size` receives its side.
  cairo_surface_t* Cluster(int count, int* size);

 private:
  std::map<std::tuple<int, int, int, bool>, cairo_surface_t*> vehicles_;
  std::map<int, cairo_surface_t*> clusters_;
};

// Angle in radians from north, clockwise, of a direction value.
double DirectionAngle(int direction);
void SetColour(cairo_t* cr, unsigned argb);

}  // namespace vuz

// What part of the world a map window shows: the world pixel at its top-left
// corner at a zoom level, and its size.
#pragma once

#include "Projection.h"

namespace vuz {

struct Viewport {
  double left = 0, top = 0;  // world pixels at `zoom`
  int zoom = kMinZoom;
  int width = 0, height = 0;

  double Scale() const { return WorldPixels(zoom); }
  double ScreenX(WorldPoint p) const { return p.x * Scale() - left; }
  double ScreenY(WorldPoint p) const { return p.y * Scale() - top; }
  WorldPoint World(double x, double y) const { return {(x + left) / Scale(), (y + top) / Scale()}; }
  bool Shows(double x, double y, double margin) const {
    return x >= -margin && y >= -margin && x <= width + margin && y <= height + margin;
  }
};

}  // namespace vuz

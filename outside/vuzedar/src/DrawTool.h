// The drawing tools: points, rectangles, polygons, search areas, lines,
// circles and the two measures. Collects clicks in world coordinates and
// says when a shape is finished.
#pragma once

#include <cairo.h>

#include <vector>

#include "Projection.h"
#include "Viewport.h"

namespace vuz {

class TextPainter;

class DrawTool {
 public:
  // The event a finished shape raises, 0 for the measures.
  static int EventOf(int button);
  static bool IsDrawing(int button);

  void Start(int button);
  void Cancel();
  int Button() const { return button_; }
  bool Active() const { return button_ != 0; }

  // A click: true when it finished the shape.
  bool Click(WorldPoint p);
  // A double click ends lines, polygons and areas: true when finished.
  bool DoubleClick(WorldPoint p);
  void Hover(WorldPoint p) { hover_ = p; hovering_ = true; }

  const std::vector<WorldPoint>& Points() const { return points_; }
  // The finished shape stays drawn for the measures until the next tool.
  void Draw(cairo_t* cr, const Viewport& view, TextPainter& text) const;

 private:
  bool Finish();
  int button_ = 0;
  bool finished_ = false;
  std::vector<WorldPoint> points_;
  WorldPoint hover_{0, 0};
  bool hovering_ = false;
};

// Length of a path and area of a polygon on the ground, in metres.
double PathLength(const std::vector<WorldPoint>& points);
double PolygonArea(const std::vector<WorldPoint>& points);

}  // namespace vuz

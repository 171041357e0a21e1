#include "DrawTool.h"

#include <cmath>
#include <cstdio>

#include "IconPainter.h"
#include "MapStyle.h"
#include "TextPainter.h"
#include "Toolbar.h"

namespace vuz {

namespace {
constexpr size_t kMaxPoints = 4096;

bool TwoPointShape(int button) { return button == kToolRectangle || button == kToolCircle; }

std::string LengthText(double metres) {
  char text[48];
  if (metres >= 1000) {
    std::snprintf(text, sizeof(text), "%.2f km", metres / 1000);
  } else {
    std::snprintf(text, sizeof(text), "%.0f m", metres);
  }
  return text;
}
}  // namespace

int DrawTool::EventOf(int button) {
  switch (button) {
    case kToolPoint: return 1;
    case kToolRectangle: return 2;
    case kToolPolygon: return 3;
    case kToolSearchArea: return 4;
    case kToolLine: return 9;
    case kToolCircle: return 10;
    default: return 0;
  }
}

bool DrawTool::IsDrawing(int button) {
  return EventOf(button) != 0 || button == kToolMeasureDistance || button == kToolMeasureArea;
}

void DrawTool::Start(int button) {
  button_ = IsDrawing(button) ? button : 0;
  finished_ = false;
  hovering_ = false;
  points_.clear();
}

void DrawTool::Cancel() { Start(0); }

bool DrawTool::Click(WorldPoint p) {
  if (button_ == 0) return false;
  if (finished_) {
    // A measure stays on the map until the next click starts a new one.
    finished_ = false;
    points_.clear();
  }
  if (points_.size() >= kMaxPoints) return false;
  if (!points_.empty() && points_.back().x == p.x && points_.back().y == p.y) return false;
  points_.push_back(p);
  if (button_ == kToolPoint) return Finish();
  if (TwoPointShape(button_) && points_.size() == 2) return Finish();
  return false;
}

bool DrawTool::DoubleClick(WorldPoint p) {
  if (button_ == 0 || TwoPointShape(button_) || button_ == kToolPoint) return false;
  if (points_.empty() || points_.back().x != p.x || points_.back().y != p.y) Click(p);
  size_t needed = (button_ == kToolLine || button_ == kToolMeasureDistance) ? 2 : 3;
  if (points_.size() < needed) return false;
  return Finish();
}

bool DrawTool::Finish() {
  finished_ = true;
  hovering_ = false;
  return EventOf(button_) != 0;
}

void DrawTool::Draw(cairo_t* cr, const Viewport& view, TextPainter& text) const {
  if (button_ == 0 || points_.empty() || (finished_ && EventOf(button_) != 0)) return;
  std::vector<WorldPoint> shape = points_;
  if (hovering_ && !finished_) shape.push_back(hover_);
  cairo_new_path(cr);
  bool area = button_ == kToolPolygon || button_ == kToolSearchArea || button_ == kToolMeasureArea;
  if (button_ == kToolRectangle && shape.size() == 2) {
    double x0 = view.ScreenX(shape[0]), y0 = view.ScreenY(shape[0]);
    cairo_rectangle(cr, x0, y0, view.ScreenX(shape[1]) - x0, view.ScreenY(shape[1]) - y0);
    area = true;
  } else if (button_ == kToolCircle && shape.size() == 2) {
    double dx = view.ScreenX(shape[1]) - view.ScreenX(shape[0]), dy = view.ScreenY(shape[1]) - view.ScreenY(shape[0]);
    cairo_arc(cr, view.ScreenX(shape[0]), view.ScreenY(shape[0]), std::hypot(dx, dy), 0, 2 * M_PI);
    area = true;
  } else {
    for (const WorldPoint& p : shape) cairo_line_to(cr, view.ScreenX(p), view.ScreenY(p));
    if (area) cairo_close_path(cr);
  }
  if (area) {
    cairo_set_source_rgba(cr, 0.15, 0.39, 0.92, 0.15);
    cairo_fill_preserve(cr);
  }
  SetColour(cr, style::kAccent);
  cairo_set_line_width(cr, 2);
  double dash[] = {6, 4};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  for (const WorldPoint& p : points_) {
    cairo_arc(cr, view.ScreenX(p), view.ScreenY(p), 3.5, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    SetColour(cr, style::kAccent);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  std::string label;
  if (button_ == kToolMeasureDistance && shape.size() >= 2) label = LengthText(PathLength(shape));
  if (button_ == kToolMeasureArea && shape.size() >= 3) {
    char buffer[48];
    std::snprintf(buffer, sizeof(buffer), "%.3f km\xC2\xB2", PolygonArea(shape) / 1e6);
    label = buffer;
  }
  if (!label.empty()) {
    const WorldPoint& last = shape.back();
    text.Draw(cr, label, view.ScreenX(last) + 8, view.ScreenY(last) + 4, 12, true, style::kText, style::kLabelHalo);
  }
}

double PathLength(const std::vector<WorldPoint>& points) {
  double total = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    double lng1, lat1, lng2, lat2;
    Unproject(points[i - 1], &lng1, &lat1);
    Unproject(points[i], &lng2, &lat2);
    total += Distance(lng1, lat1, lng2, lat2);
  }
  return total;
}

double PolygonArea(const std::vector<WorldPoint>& points) {
  // Spherical excess of the ring, good enough for areas a user draws.
  double sum = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    double lng1, lat1, lng2, lat2;
    Unproject(points[i], &lng1, &lat1);
    Unproject(points[(i + 1) % points.size()], &lng2, &lat2);
    sum += (lng2 - lng1) * M_PI / 180 * (2 + std::sin(lat1 * M_PI / 180) + std::sin(lat2 * M_PI / 180));
  }
  return std::fabs(sum * kEarthRadius * kEarthRadius / 2);
}

}  // namespace vuz

#include "TrackLayer.h"

#include <cmath>

#include "IconPainter.h"

namespace vuz {
namespace {

constexpr double kTrackWidth = 3.5;
constexpr double kEdgeWidth = kTrackWidth + 2.5;
constexpr double kEdgeAlpha = 0.9;
constexpr double kFar = 1e18;

void SetTrackStyle(cairo_t* cr) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

// A mask of the view's size that the coverage of a stroke is added to.
cairo_surface_t* NewMask(const Viewport& view) {
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, view.width, view.height);
  if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) return mask;
  cairo_surface_destroy(mask);
  return nullptr;
}

void StrokeInto(cairo_surface_t* mask, const cairo_path_t* path, double width) {
  cairo_t* cr = cairo_create(mask);
  SetTrackStyle(cr);
  cairo_append_path(cr, path);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_destroy(cr);
}

}  // namespace

void TraceTrack(cairo_t* cr, const Viewport& view, const std::vector<WorldPoint>& points, size_t from, double* lastX,
                double* lastY) {
  for (size_t i = from; i < points.size(); ++i) {
    double x = view.ScreenX(points[i]), y = view.ScreenY(points[i]);
    if (std::fabs(x - *lastX) + std::fabs(y - *lastY) < 1) continue;
    cairo_line_to(cr, x, y);
    *lastX = x;
    *lastY = y;
  }
}

void StrokeTrack(cairo_t* cr, const Viewport& view, const std::vector<WorldPoint>& points, uint32_t colour) {
  cairo_new_path(cr);
  double lastX = kFar, lastY = kFar;
  TraceTrack(cr, view, points, 0, &lastX, &lastY);
  cairo_set_source_rgba(cr, 1, 1, 1, kEdgeAlpha);
  cairo_set_line_width(cr, kEdgeWidth);
  cairo_stroke_preserve(cr);
  SetColour(cr, colour);
  cairo_set_line_width(cr, kTrackWidth);
  cairo_stroke(cr);
}

TrackLayer::~TrackLayer() { Release(); }

void TrackLayer::Release() {
  if (edge_ != nullptr) cairo_surface_destroy(edge_);
  if (line_ != nullptr) cairo_surface_destroy(line_);
  edge_ = line_ = nullptr;
}

bool TrackLayer::Fits(const Viewport& view) const {
  return edge_ != nullptr && line_ != nullptr && view.left == view_.left && view.top == view_.top &&
         view.zoom == view_.zoom && view.width == view_.width && view.height == view_.height;
}

void TrackLayer::Restart(const Viewport& view) {
  Release();
  view_ = view;
  stroked_ = 0;
  lastX_ = lastY_ = kFar;
  edge_ = NewMask(view);
  line_ = NewMask(view);
}

// The new points continue the line from the last point put in; round caps
// and joins make the pieces' union the stroke of the whole line, and the
// masks add coverage, so the white edge never covers the line drawn before.
void TrackLayer::Extend(const std::vector<WorldPoint>& points) {
  cairo_t* cr = cairo_create(line_);
  if (stroked_ > 0) cairo_move_to(cr, lastX_, lastY_);
  TraceTrack(cr, view_, points, stroked_, &lastX_, &lastY_);
  stroked_ = points.size();
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_destroy(cr);
  StrokeInto(edge_, path, kEdgeWidth);
  StrokeInto(line_, path, kTrackWidth);
  cairo_path_destroy(path);
}

void TrackLayer::Paint(cairo_t* cr, const Viewport& view, const std::vector<WorldPoint>& points, uint32_t colour) {
  if (!Fits(view) || points.size() < stroked_) Restart(view);
  if (edge_ == nullptr || line_ == nullptr) {
    StrokeTrack(cr, view, points, colour);
    return;
  }
  if (points.size() > stroked_) Extend(points);
  cairo_set_source_rgba(cr, 1, 1, 1, kEdgeAlpha);
  cairo_mask_surface(cr, edge_, 0, 0);
  SetColour(cr, colour);
  cairo_mask_surface(cr, line_, 0, 0);
}

}  // namespace vuz

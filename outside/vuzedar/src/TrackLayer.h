// How a track's line is drawn: a white edge under a line in the track's
// colour, through its points as seen in a view. A long track keeps its
// stroke between frames in a TrackLayer.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "Projection.h"
#include "Viewport.h"

namespace vuz {

// Adds to the current path the points from `from` on, leaving out any point
// within a pixel of the last one put in; (lastX, lastY) is that last point,
// kept from one call to the next, far away before the first.
void TraceTrack(cairo_t* cr, const Viewport& view, const std::vector<WorldPoint>& points, size_t from, double* lastX,
                double* lastY);
// The whole track stroked at once.
void StrokeTrack(cairo_t* cr, const Viewport& view, const std::vector<WorldPoint>& points, uint32_t colour);

// A long track's stroke kept as the coverage of its edge and of its line over
// the view, so a frame strokes only the points added since the last one and
// paints the two with the track's colours. A view that moved, zoomed or
// changed size strokes the whole track afresh.
class TrackLayer {
 public:
  TrackLayer() = default;
  ~TrackLayer();
  TrackLayer(const TrackLayer&) = delete;
  TrackLayer& operator=(const TrackLayer&) = delete;

  // Draws `points` (which only ever grow) as StrokeTrack does.
  void Paint(cairo_t* cr, const Viewport& view, const std::vector<WorldPoint>& points, uint32_t colour);

 private:
  bool Fits(const Viewport& view) const;
  void Restart(const Viewport& view);
  void Extend(const std::vector<WorldPoint>& points);
  void Release();

  Viewport view_{};
  size_t stroked_ = 0;
  double lastX_ = 0, lastY_ = 0;
  cairo_surface_t* edge_ = nullptr;
  cairo_surface_t* line_ = nullptr;
};

}  // namespace vuz

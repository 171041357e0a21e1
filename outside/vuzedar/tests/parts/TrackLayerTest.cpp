// A long track's stroke is kept between frames: each frame must look as the
// whole track stroked afresh, however its points grow and its view changes.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "MapScene.h"
#include "TextPainter.h"
#include "TrackLayer.h"

namespace {

constexpr uint32_t kBackground = 0xFFF2EFE9;
// Where the way runs over itself, the pieces stroked frame by frame add their
// coverage at a pixel's anti-aliased edge (at most a quarter more or less
// than one stroke's, about 52 levels of the line against the land); a line
// missing, left behind or drawn over by its edge differs by some 200.
constexpr int kEdgeTolerance = 64;

// A winding drive that crosses its own way, a point every few pixels at zoom 14.
std::vector<vuz::WorldPoint> Drive(size_t count, double phase) {
  const vuz::WorldPoint centre = vuz::Project(116.4, 39.9);
  std::vector<vuz::WorldPoint> points;
  for (size_t i = 0; i < count; ++i) {
    const double t = phase + static_cast<double>(i) * 0.004;
    points.push_back({centre.x + 2.5e-5 * std::sin(3 * t) + 1e-7 * static_cast<double>(i % 7),
                      centre.y + 2.0e-5 * std::sin(2 * t + 0.5)});
  }
  return points;
}

vuz::Viewport ViewAround(int zoom, int width, int height, double shiftX) {
  const vuz::WorldPoint centre = vuz::Project(116.4, 39.9);
  vuz::Viewport view;
  view.zoom = zoom;
  view.width = width;
  view.height = height;
  view.left = centre.x * view.Scale() - width / 2.0 + shiftX;
  view.top = centre.y * view.Scale() - height / 2.0;
  return view;
}

cairo_surface_t* Canvas(const vuz::Viewport& view) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, view.width, view.height);
  cairo_t* cr = cairo_create(surface);
  vuz::SetColour(cr, kBackground);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

// The largest difference of any colour channel between two pictures.
int LargestDifference(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
  const int stride = cairo_image_surface_get_stride(a);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  int largest = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * 4; ++x) {
      if (x % 4 == 3) continue;
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x);
      largest = std::max(largest, std::abs(pa[at] - pb[at]));
    }
  }
  return largest;
}

bool Inked(cairo_surface_t* surface) {
  cairo_surface_t* blank = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(surface),
                                                      cairo_image_surface_get_height(surface));
  cairo_t* cr = cairo_create(blank);
  vuz::SetColour(cr, kBackground);
  cairo_paint(cr);
  cairo_destroy(cr);
  const bool inked = LargestDifference(surface, blank) > 100;
  cairo_surface_destroy(blank);
  return inked;
}

TEST(TrackLayer, EveryFrameLooksAsTheWholeTrackStrokedAfresh) {
  vuz::MapScene scene;
  vuz::TextPainter text;
  scene.AddTrack(7);
  const std::vector<vuz::WorldPoint> drive = Drive(3000, 0);
  struct Step {
    const char* what;
    size_t points;
    int zoom, width, height;
    double shiftX;
    uint32_t colour;
    bool renewed;  // the track deleted and made again with other points
  } steps[] = {
      {"first frame", 2200, 14, 400, 300, 0, 0xFF2563EB, false},
      {"points added over the drawn way", 2800, 14, 400, 300, 0, 0xFF2563EB, false},
      {"one point added", 2801, 14, 400, 300, 0, 0xFF2563EB, false},
      {"nothing added", 2801, 14, 400, 300, 0, 0xFF2563EB, false},
      {"moved", 2801, 14, 400, 300, 37.5, 0xFF2563EB, false},
      {"zoomed in", 2900, 15, 400, 300, 37.5, 0xFF2563EB, false},
      {"resized", 2900, 15, 520, 260, 37.5, 0xFF2563EB, false},
      {"coloured", 3000, 15, 520, 260, 37.5, 0x80FF0000, false},
      {"made again", 3200, 15, 520, 260, 37.5, 0xFF2563EB, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.renewed) {
      scene.DeleteTrack(7);
      scene.AddTrack(7);
    }
    vuz::Track* track = scene.FindTrack(7);
    ASSERT_NE(track, nullptr);
    const std::vector<vuz::WorldPoint> points = step.renewed ? Drive(step.points, 1.7) : drive;
    track->drawn.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(step.points));
    track->colour = step.colour;
    const vuz::Viewport view = ViewAround(step.zoom, step.width, step.height, step.shiftX);

    cairo_surface_t* frame = Canvas(view);
    cairo_t* cr = cairo_create(frame);
    scene.Draw(cr, view, false, text);
    cairo_destroy(cr);

    cairo_surface_t* expected = Canvas(view);
    cr = cairo_create(expected);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    vuz::StrokeTrack(cr, view, track->drawn, track->colour);
    cairo_destroy(cr);

    EXPECT_TRUE(Inked(expected)) << "the track lies in the view";
    EXPECT_LE(LargestDifference(frame, expected), kEdgeTolerance);
    cairo_surface_destroy(frame);
    cairo_surface_destroy(expected);
  }
}

}  // namespace

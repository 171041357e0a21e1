/*
 * Draws the objects of one map onto a cairo context and remembers where they landed, so that a
 * later click can be matched to them. Draw empties the hit list, then paints markers, tracks,
 * vehicles and the open balloon in that order. The first three passes append screen circles to the
 * list as they paint, and HitTest reads it from the end, so what was painted last is hit first.
 * Vehicles sit in a dense vector with a key-to-position index beside it, which insertion and
 * deletion must keep in step. Markers and tracks live in maps ordered by handle, which also fixes
 * their painting order. Pop-up pictures are cached by path and owned by the scene.
 */
#include "MapScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MapStyle.h"
#include "TextPainter.h"
#include "TrackLayer.h"
#include "qw/ImageCodec.h"

namespace vuz {
namespace {

// Vehicle names need this zoom and at most kMaxNamedVehicles icons drawn singly; beyond that count
// the frame shows no vehicle names at all, rather than an arbitrary part of them.
constexpr int kNameZoom = 9;
constexpr size_t kMaxNamedVehicles = 300;
constexpr int kBalloonWidth = 240;
// A balloon widens to its longest line up to this width; longer lines are cut at its edge.
constexpr int kBalloonMaxWidth = 480;
// A track this long keeps its stroke between frames, up to so many tracks
// (each holds two masks of the view's size).
constexpr size_t kLayeredTrackPoints = 2000;
// Long tracks are counted in handle order within a frame; those past this number are stroked
// directly and give up their masks.
constexpr size_t kMaxTrackLayers = 8;
// Pixels between the centres of two vehicle groups, at or under which they become one. It is less
// than a cell's side (kClusterCell, 64), so it mainly joins groups that sit on both sides of a
// cell border.
constexpr double kMergeDistance = 44;
constexpr int kPictureWidth = 200;
constexpr int kPictureHeight = 100;
// A marker's name: beside its point, from this zoom on.
constexpr double kNameDx = 9, kNameDy = -8, kNameSize = 11;
constexpr int kMarkerNameZoom = 8;
// When the cache holds this many paths, the next new path empties it entirely; there is no ageing
// of single entries.
constexpr size_t kMaxPictures = 64;

// The colour's own top byte multiplies the given alpha: 0x80FF0000 with 0.2 paints red at about
// 0.1. A colour whose top byte is 0 therefore paints nothing visible.
void SetFill(cairo_t* cr, uint32_t argb, double alpha) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        alpha * (argb >> 24) / 255.0);
}

// A group of vehicles under one bubble. The sums are in screen pixels and divided by count give
// the centre; first is an index into vehicles_ and is read only while count is 1. A count of 0
// marks a group that has been joined into another.
struct Cell {
  double sumX = 0, sumY = 0;
  int count = 0;
  size_t first = 0;
};

// DrawMarkers and MarkerNameBoxes both ask this, so that space is reserved on the basemap for just
// the names that get drawn. A condition added to one of them alone would leave gaps or overlapping
// names.
bool NameShown(const Marker& marker, const Viewport& view) {
  if (!marker.defined || marker.points.empty() || marker.name.empty() || view.zoom < kMarkerNameZoom) return false;
  const WorldPoint& first = marker.points.front();
  return view.Shows(view.ScreenX(first), view.ScreenY(first), 0);
}

// A labelled track point is an ordinary point (kind 0, or 3 with an alarm)
// whose information is not open; start, end and parking markers have their
// own icons.
bool IsLabelledPoint(const TrackMarker& marker) {
  return !marker.show && (marker.kind == 0 || marker.kind == 3) && (!marker.time.empty() || !marker.speed.empty());
}

// Labels of one frame: a label is left out where it would cover one already
// drawn, so a dense track reads as a row of labels, not a smear.
class LabelSpace {
 public:
  // Claims the rectangle if no earlier label overlaps it, and returns false without recording
  // anything otherwise. Boxes are filed by the cell of their top left corner, so the search covers
  // two columns to each side and one row up and down. With 80-pixel cells that finds every overlap
  // as long as labels are at most 160 pixels wide and 80 high. Boxes that merely touch do not
  // count as overlapping.
  bool Take(double x, double y, double width, double height) {
    const long column = static_cast<long>(std::floor(x / kCell)), row = static_cast<long>(std::floor(y / kCell));
    for (long c = column - 2; c <= column + 2; ++c) {
      for (long r = row - 1; r <= row + 1; ++r) {
        auto found = taken_.find(Key(c, r));
        if (found == taken_.end()) continue;
        for (const Box& box : found->second) {
          if (x < box.x + box.w && box.x < x + width && y < box.y + box.h && box.y < y + height) return false;
        }
      }
    }
    taken_[Key(column, row)].push_back({x, y, width, height});
    return true;
  }

 private:
  struct Box {
    double x, y, w, h;
  };
  static constexpr double kCell = 80;
  // The mask keeps a negative row inside the low 32 bits; without it, the sign bits of row -1
  // would spread into the column's half of the key.
  static int64_t Key(long column, long row) { return (static_cast<int64_t>(column) << 32) ^ (row & 0xFFFFFFFF); }
  std::unordered_map<int64_t, std::vector<Box>> taken_;
};

// Time and speed go to the right of the icon, one under the other and centred on its height: with
// y at 100, two lines start at 87 and a single one at 93.5. All lines are measured before any is
// drawn, because LabelSpace needs the whole block's size to accept or refuse it.
void DrawPointLabel(cairo_t* cr, const TrackMarker& marker, double x, double y, LabelSpace& space,
                    TextPainter& text) {
  constexpr double kSize = 10, kLineHeight = 13;
  std::vector<std::string> lines;
  for (const std::wstring* line : {&marker.time, &marker.speed}) {
    if (!line->empty()) lines.push_back(ToUtf8(*line));
  }
  int widest = 0;
  for (const std::string& line : lines) {
    int w = 0, h = 0;
    text.Measure(cr, line, kSize, false, &w, &h);
    widest = std::max(widest, w);
  }
  const double left = x + IconPainter::kVehicleIconSize / 2.0 + 2, top = y - kLineHeight * lines.size() / 2.0;
  // A refused label leaves only the text out; the icon and its hit circle are already in place
  // from the earlier pass.
  if (!space.Take(left, top, widest, kLineHeight * lines.size())) return;
  for (size_t i = 0; i < lines.size(); ++i) {
    text.Draw(cr, lines[i], left, top + kLineHeight * i, kSize, false, style::kText, style::kLabelHalo);
  }
}

}  // namespace

MapScene::MapScene() = default;
MapScene::~MapScene() {
  // Pictures that could not be read are kept as null entries, hence the test.
  for (auto& [path, picture] : pictures_) {
    if (picture != nullptr) cairo_surface_destroy(picture);
  }
}

// Returns a surface that the cache owns: callers must not destroy it, and must not hold it across
// another call, since a new path may empty the cache. A failed read is stored as null too, so that
// a missing file is not opened again on each frame while its entry lasts.
cairo_surface_t* MapScene::Picture(const std::wstring& path) {
  auto found = pictures_.find(path);
  if (found != pictures_.end()) return found->second;
  if (pictures_.size() >= kMaxPictures) {
    for (auto& [old, picture] : pictures_) {
      if (picture != nullptr) cairo_surface_destroy(picture);
    }
    pictures_.clear();
  }
  cairo_surface_t* surface = nullptr;
  auto bytes = qw::ReadImageFile(path);
  auto image = bytes ? qw::DecodeImage(*bytes) : std::nullopt;
  if (image && !image->frames.empty() && image->frames[0].width > 0 && image->frames[0].height > 0) {
    const qw::ArgbImage& frame = image->frames[0];
    // The 1.0 keeps small pictures at their own size. A 400 by 100 picture gets 0.5 and becomes
    // 200 by 50; the lower bound of 1 below saves a very flat one, such as 1000 by 2, from a
    // height of zero.
    double fit = std::min({1.0, double(kPictureWidth) / frame.width, double(kPictureHeight) / frame.height});
    qw::ArgbImage scaled = qw::ScaleImage(frame, std::max(1, int(frame.width * fit)), std::max(1, int(frame.height * fit)));
    // RGB24 ignores the top byte of each pixel, so the picture is painted opaque.
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, scaled.width, scaled.height);
    // Cairo wants a flush before its pixels are written directly and a mark_dirty afterwards;
    // otherwise it may go on using what it knew of the surface before.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Copied row by row because cairo chooses the stride, which need not equal four bytes times
    // the width.
    for (int row = 0; row < scaled.height; ++row) {
      std::memcpy(data + size_t(row) * stride, &scaled.pixels[size_t(row) * scaled.width], size_t(scaled.width) * 4);
    }
    cairo_surface_mark_dirty(surface);
  }
  pictures_[path] = surface;
  return surface;
}

// Returns false and changes nothing when the key is already present. The new vehicle goes to the
// end of the vector, which may move all the others in memory, so pointers from FindVehicle do not
// survive an insertion.
bool MapScene::InsertVehicle(int key) {
  if (vehicleIndex_.count(key) != 0) return false;
  vehicleIndex_[key] = vehicles_.size();
  vehicles_.emplace_back();
  vehicles_.back().key = key;
  return true;
}

// The pointer is good only until the next InsertVehicle or DeleteVehicle, as both can move
// vehicles within the vector.
Vehicle* MapScene::FindVehicle(int key) {
  auto found = vehicleIndex_.find(key);
  return found == vehicleIndex_.end() ? nullptr : &vehicles_[found->second];
}

// Fills the hole with the last vehicle instead of shifting the rest, so the cost does not grow
// with the count. Deleting position 0 of three moves the vehicle at 2 to position 0. The vector's
// order, and with it the painting order, is thus not the order of insertion.
bool MapScene::DeleteVehicle(int key) {
  auto found = vehicleIndex_.find(key);
  if (found == vehicleIndex_.end()) return false;
  size_t index = found->second;
  vehicleIndex_.erase(found);
  // Skipped for the last vehicle: moving it onto itself is pointless, and writing its index back
  // would revive the key just erased.
  if (index + 1 != vehicles_.size()) {
    vehicles_[index] = std::move(vehicles_.back());
    vehicleIndex_[vehicles_[index].key] = index;
  }
  vehicles_.pop_back();
  // Zero stands for no selection; left as it was, the selection would jump to a later vehicle
  // inserted under the same key.
  if (selectedVehicle_ == key) selectedVehicle_ = 0;
  return true;
}

// Handles count up from 1 and are not used again after a deletion, so 0 can mean no marker. Map
// nodes stay in place, which keeps a pointer from FindMarker good until that marker itself is
// deleted.
int MapScene::NewMarker() {
  int handle = nextMarker_++;
  markers_[handle].handle = handle;
  return handle;
}

Marker* MapScene::FindMarker(int handle) {
  auto found = markers_.find(handle);
  return found == markers_.end() ? nullptr : &found->second;
}

bool MapScene::DeleteMarker(int handle) {
  if (selectedMarker_ == handle) selectedMarker_ = 0;
  return markers_.erase(handle) > 0;
}

// A handle already in use keeps its track and data; just the layer is dropped, so the next drawing
// builds its stroke afresh.
void MapScene::AddTrack(int handle) {
  tracks_[handle].handle = handle;
  trackLayers_.erase(handle);
}

Track* MapScene::FindTrack(int handle) {
  auto found = tracks_.find(handle);
  return found == tracks_.end() ? nullptr : &found->second;
}

bool MapScene::DeleteTrack(int handle) {
  trackLayers_.erase(handle);
  return tracks_.erase(handle) > 0;
}

// Rebuilds hits_, which ends the life of any pointer that HitTest returned before. The order of
// the calls is both the stacking on the screen and the priority for clicks.
void MapScene::Draw(cairo_t* cr, const Viewport& view, bool cluster, TextPainter& text) {
  hits_.clear();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  DrawMarkers(cr, view, text);
  DrawTracks(cr, view, text);
  DrawVehicles(cr, view, cluster, text);
  DrawBalloon(cr, view, text);
}

// Selection shows in the outline's width for pins and circles. Only pins are skipped by the
// position of their first point: a circle or an area anchored outside the window can still reach
// into it.
void MapScene::DrawMarkers(cairo_t* cr, const Viewport& view, TextPainter& text) {
  for (auto& [handle, marker] : markers_) {
    if (!marker.defined || marker.points.empty()) continue;
    const WorldPoint& first = marker.points.front();
    double x0 = view.ScreenX(first), y0 = view.ScreenY(first);
    bool selected = handle == selectedMarker_;
    cairo_set_line_width(cr, selected ? 3 : 2);
    // A point left on the context by earlier drawing would otherwise be joined to this marker's
    // outline by a stray line.
    cairo_new_path(cr);
    switch (marker.kind) {
      case 1: {  // point: a pin
        if (!view.Shows(x0, y0, 30)) continue;
        // With y pointing down, the arc runs from the lower left over the top to the lower right.
        // The line to the place and the closing edge then form the pin's tip, its head centred 14
        // pixels above the place.
        cairo_arc(cr, x0, y0 - 14, 7, M_PI * 0.85, M_PI * 2.15);
        cairo_line_to(cr, x0, y0);
        cairo_close_path(cr);
        SetFill(cr, marker.colour, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_stroke(cr);
        // The stroke has cleared the path and the source is still white, so this fills the dot in
        // the pin's head.
        cairo_arc(cr, x0, y0 - 14, 2.5, 0, 2 * M_PI);
        cairo_fill(cr);
        // The hit circle sits on the pin's head, not its tip, while the world position passed
        // along remains the marked place.
        hits_.push_back({HitItem::kMarker, handle, x0, y0 - 12, 10, first});
        break;
      }
      case 10: {  // circle: centre and radius in metres
        double metres = 0;
        // A circle keeps its radius as text in its label; text that is no number, or not above
        // zero, gives 100 metres.
        if (!ParseNumber(marker.label.c_str(), &metres) || metres <= 0) metres = 100;
        double lng = 0, lat = 0;
        Unproject(first, &lng, &lat);
        // Metres per pixel shrink away from the equator, so the same radius covers more pixels at
        // a higher latitude. The drawn radius is capped at 100000 pixels.
        double radius = metres / MetresPerPixel(lat, view.zoom);
        cairo_arc(cr, x0, y0, std::min(radius, 1e5), 0, 2 * M_PI);
        SetFill(cr, marker.colour, 0.2);
        cairo_fill_preserve(cr);
        SetFill(cr, marker.colour, 0.9);
        cairo_stroke(cr);
        // The whole disc can be clicked, and at low zoom at least 8 pixels around its centre, so
        // that a circle shrunk to a speck can still be selected.
        hits_.push_back({HitItem::kMarker, handle, x0, y0, std::max(8.0, std::min(radius, 1e5)), first});
        break;
      }
      default: {  // lines, rectangles, polygons, search areas
        bool line = marker.kind == 9;
        // Two points of kind 2 are opposite corners in either order, as cairo accepts negative
        // widths and heights. With any other number of points the shape is drawn as a polygon.
        if (marker.kind == 2 && marker.points.size() == 2) {
          const WorldPoint& b = marker.points[1];
          cairo_rectangle(cr, x0, y0, view.ScreenX(b) - x0, view.ScreenY(b) - y0);
        } else {
          for (const WorldPoint& p : marker.points) cairo_line_to(cr, view.ScreenX(p), view.ScreenY(p));
          if (!line) cairo_close_path(cr);
        }
        if (!line) {
          SetFill(cr, marker.colour, 0.2);
          cairo_fill_preserve(cr);
        }
        SetFill(cr, marker.colour, 0.9);
        cairo_set_line_width(cr, line ? 4 : 2);
        cairo_stroke(cr);
        // Only the neighbourhood of the first point reacts to clicks, not the whole line or area.
        hits_.push_back({HitItem::kMarker, handle, x0, y0, 10, first});
      }
    }
    if (NameShown(marker, view)) {
      text.Draw(cr, ToUtf8(marker.name), x0 + kNameDx, y0 + kNameDy, kNameSize, false, style::kText,
                style::kLabelHalo);
    }
  }
}

// Uses the same offsets and size as DrawMarkers, and must change together with it. Each box begins
// left of the point to cover the marker as well: a point at 100, 200 with a 50 by 14 text gives 91
// to 159 across and 192 to 206 down.
std::vector<ScreenBox> MapScene::MarkerNameBoxes(cairo_t* cr, const Viewport& view, TextPainter& text) const {
  std::vector<ScreenBox> boxes;
  for (const auto& [handle, marker] : markers_) {
    if (!NameShown(marker, view)) continue;
    const WorldPoint& first = marker.points.front();
    const double x0 = view.ScreenX(first), y0 = view.ScreenY(first);
    int w = 0, h = 0;
    text.Measure(cr, ToUtf8(marker.name), kNameSize, false, &w, &h);
    // From the marker's own point, which the name starts beside.
    boxes.push_back({x0 - kNameDx, y0 + kNameDy, x0 + kNameDx + w, y0 + kNameDy + h});
  }
  return boxes;
}

// Works in four passes over the tracks: lines, icons, point labels, then information pop-ups. A
// single pass would let the lines and icons of a later track cover the texts of an earlier one.
void MapScene::DrawTracks(cairo_t* cr, const Viewport& view, TextPainter& text) {
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  size_t layers = 0;
  for (auto& [handle, track] : tracks_) {
    if (track.drawn.size() >= kLayeredTrackPoints && layers < kMaxTrackLayers) {
      ++layers;
      trackLayers_[handle].Paint(cr, view, track.drawn, track.colour);
    } else if (track.drawn.size() >= 2) {
      // A track that became short, or that falls outside the allowed number of layers in this
      // frame, frees its masks here.
      trackLayers_.erase(handle);
      StrokeTrack(cr, view, track.drawn, track.colour);
    }
  }
  for (auto& [handle, track] : tracks_) {
    for (auto& [key, marker] : track.markers) {
      if (!marker.placed) continue;
      double x = view.ScreenX(marker.at), y = view.ScreenY(marker.at);
      if (!view.Shows(x, y, IconPainter::kVehicleIconSize)) continue;
      cairo_surface_t* icon = icons_.Vehicle(marker.kind, 1, marker.direction, key == track.selectedMarker);
      double half = IconPainter::kVehicleIconSize / 2.0;
      cairo_set_source_surface(cr, icon, std::round(x - half), std::round(y - half));
      cairo_paint(cr);
      // The id is the marker's key within its track; the hit does not tell which track that is.
      hits_.push_back({HitItem::kTrackMarker, key, x, y, half, marker.at});
    }
  }
  // Labels over the icons: on a dense track the neighbours' icons would
  // otherwise hide every label's time.
  LabelSpace labels;
  // One LabelSpace serves all tracks, so labels of crossing tracks give way to each other too; the
  // one reached first in these loops keeps its place.
  for (auto& [handle, track] : tracks_) {
    for (auto& [key, marker] : track.markers) {
      if (!marker.placed || !IsLabelledPoint(marker)) continue;
      double x = view.ScreenX(marker.at), y = view.ScreenY(marker.at);
      if (view.Shows(x, y, IconPainter::kVehicleIconSize)) DrawPointLabel(cr, marker, x, y, labels, text);
    }
  }
  // Track markers shown with their information, as a replay shows its vehicle.
  for (auto& [handle, track] : tracks_) {
    for (auto& [key, marker] : track.markers) {
      // There is no test for being in view: DrawPopup holds the panel inside the window even when
      // the place is outside.
      if (!marker.placed || !marker.show) continue;
      PopupContent content;
      content.lines.push_back({{{marker.name, true}}, {}});
      for (const std::wstring* line : {&marker.speed, &marker.time}) {
        if (!line->empty()) content.lines.push_back({{{*line, false}}, {}});
      }
      // The status is the client's tip text, in the pop-ups' HTML, as a vehicle's.
      const PopupContent status = ParsePopupHtml(marker.status);
      content.lines.insert(content.lines.end(), status.lines.begin(), status.lines.end());
      DrawPopup(cr, content, marker.at, view, text);
    }
  }
}

// Ends in one list, singles, of positions in vehicles_ to draw as icons. Without clustering it
// holds the placed vehicles in view; with it, those left alone after grouping plus the selected
// one. Bubbles are painted before icons, so icons lie over them and win clicks.
void MapScene::DrawVehicles(cairo_t* cr, const Viewport& view, bool cluster, TextPainter& text) {
  const double half = IconPainter::kVehicleIconSize / 2.0;
  const double scale = view.Scale();
  clusterCount_ = 0;
  std::vector<size_t> singles;
  if (cluster) {
    // Cells fixed in world pixels, so clusters stay put while panning.
    std::unordered_map<uint64_t, Cell> cells;
    cells.reserve(1024);
    for (size_t i = 0; i < vehicles_.size(); ++i) {
      const Vehicle& v = vehicles_[i];
      if (!v.placed) continue;
      double wx = v.at.x * scale, wy = v.at.y * scale;
      double x = wx - view.left, y = wy - view.top;
      if (!view.Shows(x, y, half)) continue;
      // The cell comes from world pixels, column in the high half and row in the low: at 64
      // pixels, world x 1000 and 1020 share column 15, and 1030 falls into 16. Screen pixels would
      // regroup the vehicles with each step of a pan.
      uint64_t key = (uint64_t(uint32_t(int64_t(wx) / style::kClusterCell)) << 32) |
                     uint32_t(int64_t(wy) / style::kClusterCell);
      Cell& cell = cells[key];
      if (cell.count == 0) cell.first = i;
      ++cell.count;
      cell.sumX += x;
      cell.sumY += y;
    }
    // Neighbouring cells whose groups lie close together join, so bubbles never overlap.
    std::vector<Cell> groups;
    groups.reserve(cells.size());
    for (auto& [key, cell] : cells) groups.push_back(cell);
    for (size_t i = 0; i < groups.size(); ++i) {
      if (groups[i].count == 0) continue;
      for (size_t j = i + 1; j < groups.size(); ++j) {
        Cell& a = groups[i];
        Cell& b = groups[j];
        if (b.count == 0) continue;
        // Compares the centres as they stand now; a join moves the centre of a, and later groups
        // are measured against the moved one. Three vehicles centred on x 100 and one at 140 are
        // 40 apart, so they become four centred on 110.
        double dx = a.sumX / a.count - b.sumX / b.count, dy = a.sumY / a.count - b.sumY / b.count;
        if (dx * dx + dy * dy > kMergeDistance * kMergeDistance) continue;
        a.sumX += b.sumX;
        a.sumY += b.sumY;
        a.count += b.count;
        b.count = 0;
      }
    }
    for (const Cell& cell : groups) {
      if (cell.count == 0) continue;
      if (cell.count == 1) {
        singles.push_back(cell.first);
        continue;
      }
      int size = 0;
      cairo_surface_t* icon = icons_.Cluster(cell.count, &size);
      double x = cell.sumX / cell.count, y = cell.sumY / cell.count;
      cairo_set_source_surface(cr, icon, std::round(x - size / 2.0), std::round(y - size / 2.0));
      cairo_rectangle(cr, std::round(x - size / 2.0), std::round(y - size / 2.0), size, size);
      cairo_fill(cr);
      // A cluster's id is just its number in this frame; the world position of its centre is what
      // a click can use to zoom in.
      hits_.push_back({HitItem::kCluster, int(clusterCount_), x, y, size / 2.0, view.World(x, y)});
      ++clusterCount_;
    }
    // The selected vehicle shows on its own over its cluster.
    if (Vehicle* selected = FindVehicle(selectedVehicle_); selected != nullptr && selected->placed) {
      if (std::find(singles.begin(), singles.end(), vehicleIndex_[selectedVehicle_]) == singles.end()) {
        singles.push_back(vehicleIndex_[selectedVehicle_]);
      }
    }
  } else {
    for (size_t i = 0; i < vehicles_.size(); ++i) {
      const Vehicle& v = vehicles_[i];
      if (v.placed && view.Shows(v.at.x * scale - view.left, v.at.y * scale - view.top, half)) singles.push_back(i);
    }
  }
  bool names = showNames_ && view.zoom >= kNameZoom && singles.size() <= kMaxNamedVehicles;
  for (size_t i : singles) {
    const Vehicle& v = vehicles_[i];
    double x = std::round(v.at.x * scale - view.left), y = std::round(v.at.y * scale - view.top);
    cairo_surface_t* icon = icons_.Vehicle(v.kind, v.image, v.direction, v.key == selectedVehicle_);
    cairo_set_source_surface(cr, icon, x - half, y - half);
    cairo_rectangle(cr, x - half, y - half, 2 * half, 2 * half);
    cairo_fill(cr);
    hits_.push_back({HitItem::kVehicle, v.key, x, y, half, v.at});
    if (names && !v.name.empty()) {
      text.DrawSprite(cr, text.Sprite(cr, v.name, 11, style::kText, style::kLabelHalo), x + half, y - 7);
    }
  }
}

// A placed selected vehicle takes precedence over a selected marker. Content set for the vehicle's
// balloon replaces the default lines of name, speed, time and status; a marker shows its name and
// then its own lines. With no content, no panel appears.
void MapScene::DrawBalloon(cairo_t* cr, const Viewport& view, TextPainter& text) {
  PopupContent content;
  WorldPoint at{0, 0};
  if (Vehicle* v = FindVehicle(selectedVehicle_); v != nullptr && v->placed) {
    at = v->at;
    if (!v->Balloon().Empty()) {
      content = v->Balloon();
    } else {
      content.lines.push_back({{{FromUtf8(v->name), true}}, {}});
      for (const std::string* line : {&v->speed, &v->time}) {
        if (!line->empty()) content.lines.push_back({{{FromUtf8(*line), false}}, {}});
      }
      // The status is the client's tip text, in the pop-ups' HTML.
      const PopupContent status = ParsePopupHtml(v->Status());
      content.lines.insert(content.lines.end(), status.lines.begin(), status.lines.end());
    }
  } else if (Marker* m = FindMarker(selectedMarker_); m != nullptr && m->defined && !m->points.empty()) {
    at = m->points.front();
    if (!m->name.empty()) content.lines.push_back({{{m->name, true}}, {}});
    content.lines.insert(content.lines.end(), m->popup.lines.begin(), m->popup.lines.end());
  }
  if (!content.Empty()) DrawPopup(cr, content, at, view, text);
}

// Goes over the lines twice: first to measure them, which settles the panel's size and side, then
// to draw them with the heights noted in the first round.
void MapScene::DrawPopup(cairo_t* cr, const PopupContent& content, WorldPoint at, const Viewport& view,
                         TextPainter& text) {
  const double padding = 8, lineGap = 3;
  double height = padding;
  double widest = 0;
  std::vector<int> heights;
  for (const PopupLine& line : content.lines) {
    // A text line counts as 14 pixels whatever its measured height, plus a gap of 3. Three text
    // lines give 8 + 3 * 17 + 5 = 64 pixels, the last gap being taken off again below.
    int lineHeight = 14;
    double lineWidth = 0;
    if (!line.image.empty()) {
      cairo_surface_t* picture = Picture(line.image);
      lineHeight = picture != nullptr ? cairo_image_surface_get_height(picture) : 14;
      lineWidth = picture != nullptr ? cairo_image_surface_get_width(picture) : 0;
    }
    for (const PopupRun& run : line.runs) {
      int w = 0, h = 0;
      text.Measure(cr, ToUtf8(run.text), 12, run.bold, &w, &h);
      lineWidth += w;
    }
    widest = std::max(widest, lineWidth);
    heights.push_back(lineHeight);
    height += lineHeight + lineGap;
  }
  height += padding - lineGap;
  // A widest line of 100 pixels gives the minimum of 240, one of 300 gives 316, and one of 600
  // stops at 480.
  const double width = std::clamp(std::ceil(widest + 2 * padding), double(kBalloonWidth), double(kBalloonMaxWidth));
  // The panel stays inside the map's drawing area, below the toolbar: moved
  // sideways at its edges, below the place when there is no room above it,
  // and held inside when the place itself lies beyond the top or bottom;
  // its pointer keeps to the place.
  const double atX = view.ScreenX(at), atY = view.ScreenY(at);
  constexpr double kEdge = 2;
  const double ceiling = topInset_ + kEdge;
  // The left edge wins in a window narrower than the panel. In a window 800 wide, a 240 panel for
  // a place at 780 would start at 660 and is moved to 558.
  double x = std::round(std::max(kEdge, std::min(atX - width / 2.0, view.width - kEdge - width)));
  const bool below = atY - 18 - height < ceiling;
  // Never less than the ceiling, because std::clamp needs its bounds in order. A panel too tall
  // for the map thus keeps its top in view and runs out at the bottom.
  const double floor = std::max(ceiling, view.height - kEdge - height);
  double y = std::round(std::clamp(below ? atY + 18 : atY - 18 - height, ceiling, floor));
  // Ten pixels from the corners leave room for the pointer's base, which reaches 8 to each side.
  // The panel's minimum width keeps these two bounds in order.
  const double tipX = std::clamp(atX, x + 10, x + width - 10);
  cairo_new_path(cr);
  cairo_rectangle(cr, x, y, width, height);
  if (below) {
    cairo_move_to(cr, tipX - 8, y);
    cairo_line_to(cr, tipX, y - 9);
    cairo_line_to(cr, tipX + 8, y);
  } else {
    cairo_move_to(cr, tipX - 8, y + height);
    cairo_line_to(cr, tipX, y + height + 9);
    cairo_line_to(cr, tipX + 8, y + height);
  }
  SetColour(cr, style::kPanel);
  cairo_fill_preserve(cr);
  SetColour(cr, style::kPanelBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The clip cuts over-long lines at the panel's border; without the restore it would also cut
  // whatever is drawn later on this context.
  cairo_save(cr);
  cairo_rectangle(cr, x + 1, y + 1, width - 2, height - 2);
  cairo_clip(cr);
  double lineY = y + padding;
  for (size_t i = 0; i < content.lines.size(); ++i) {
    const PopupLine& line = content.lines[i];
    double runX = x + padding;
    if (!line.image.empty()) {
      if (cairo_surface_t* picture = Picture(line.image); picture != nullptr) {
        cairo_set_source_surface(cr, picture, runX, lineY);
        cairo_paint(cr);
      } else {
        // An unreadable picture is replaced by its file name. Without a separator find_last_of
        // gives npos, and adding 1 wraps to 0, so the whole text is shown.
        text.Draw(cr, ToUtf8(line.image.substr(line.image.find_last_of(L"\\/") + 1)), runX, lineY, 11, false,
                  0xFF6B7280);
      }
    }
    for (const PopupRun& run : line.runs) {
      std::string utf8 = ToUtf8(run.text);
      int w = 0, h = 0;
      text.Measure(cr, utf8, 12, run.bold, &w, &h);
      text.Draw(cr, utf8, runX, lineY - 1, 12, run.bold, style::kText);
      runX += w;
    }
    lineY += heights[i] + lineGap;
  }
  cairo_restore(cr);
}

// Tests circles from the last painted to the first and returns the first that contains the point.
// The result points into hits_, so it must be used before the next Draw.
const HitItem* MapScene::HitTest(double x, double y) const {
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    double dx = x - it->x, dy = y - it->y;
    if (dx * dx + dy * dy <= it->radius * it->radius) return &*it;
  }
  return nullptr;
}

}  // namespace vuz

// The objects of one map (vehicles, markers, tracks) and how they are drawn
// over the basemap and hit by clicks. UI-thread only.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "IconPainter.h"
#include "MapObjects.h"
#include "MenuSets.h"
#include "MenuTexts.h"
#include "TrackLayer.h"
#include "Viewport.h"

namespace vuz {

class TextPainter;

// Something drawn that a click can hit.
struct HitItem {
  enum Kind { kVehicle, kCluster, kMarker, kTrackMarker } kind;
  int id;  // vehicle key, marker handle, track marker key; clusters: index
  double x, y, radius;
  WorldPoint at;
};

// A text's place on the screen, in pixels.
struct ScreenBox {
  double left, top, right, bottom;
};

class MapScene {
 public:
  MapScene();
  ~MapScene();

  // Vehicles.
  bool InsertVehicle(int key);
  Vehicle* FindVehicle(int key);
  bool DeleteVehicle(int key);
  size_t VehicleCount() const { return vehicles_.size(); }
  const std::vector<Vehicle>& Vehicles() const { return vehicles_; }
  MenuTexts& VehicleMenuTexts() { return menuTexts_; }
  MenuSets& VehicleMenuSets() { return menuSets_; }

  // Markers.
  int NewMarker();
  Marker* FindMarker(int handle);
  bool DeleteMarker(int handle);

  // Tracks.
  void AddTrack(int handle);
  Track* FindTrack(int handle);
  bool DeleteTrack(int handle);

  void SetSelectedVehicle(int key) { selectedVehicle_ = key; }
  int SelectedVehicle() const { return selectedVehicle_; }
  void SetSelectedMarker(int handle) { selectedMarker_ = handle; }
  int SelectedMarker() const { return selectedMarker_; }
  void SetShowNames(bool show) { showNames_ = show; }
  bool ShowNames() const { return showNames_; }

  // Where the names of the user's markers go in the next drawing, so that the
  // basemap's own names can give way to them.
  std::vector<ScreenBox> MarkerNameBoxes(cairo_t* cr, const Viewport& view, TextPainter& text) const;
  // Draws markers, tracks, vehicles (clustered or not) and the open balloon;
  // remembers what was drawn for HitTest.
  void Draw(cairo_t* cr, const Viewport& view, bool cluster, TextPainter& text);
  // The band at the top of the window that the toolbar covers; pop-ups keep below it.
  void SetTopInset(double inset) { topInset_ = inset; }
  // The topmost item under a point of the last drawing, or null.
  const HitItem* HitTest(double x, double y) const;
  size_t ClusterCount() const { return clusterCount_; }

 private:
  void DrawMarkers(cairo_t* cr, const Viewport& view, TextPainter& text);
  void DrawTracks(cairo_t* cr, const Viewport& view, TextPainter& text);
  void DrawVehicles(cairo_t* cr, const Viewport& view, bool cluster, TextPainter& text);
  void DrawBalloon(cairo_t* cr, const Viewport& view, TextPainter& text);
  // A pop-up panel pointing at a place, with its lines of text and pictures.
  void DrawPopup(cairo_t* cr, const PopupContent& content, WorldPoint at, const Viewport& view, TextPainter& text);
  // A pop-up's picture scaled to fit the balloon; null when it cannot be read.
  cairo_surface_t* Picture(const std::wstring& path);

  std::vector<Vehicle> vehicles_;
  std::unordered_map<int, size_t> vehicleIndex_;
  MenuTexts menuTexts_;
  MenuSets menuSets_;
  std::map<int, Marker> markers_;
  std::map<int, Track> tracks_;
  std::map<int, TrackLayer> trackLayers_;
  int nextMarker_ = 1;
  int selectedVehicle_ = 0;
  int selectedMarker_ = 0;
  bool showNames_ = true;
  size_t clusterCount_ = 0;
  double topInset_ = 0;
  std::vector<HitItem> hits_;
  IconPainter icons_;
  std::map<std::wstring, cairo_surface_t*> pictures_;
};

}  // namespace vuz

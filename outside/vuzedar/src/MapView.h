// One map window: a child of the caller's container, drawn with cairo into
// its DC. Holds the view (centre and zoom), the objects, the toolbar, the
// drawing tools and the user's tile source. Lives on the thread that made it.
#pragma once

#include <cairo.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Datum.h"
#include "DrawTool.h"
#include "MapScene.h"
#include "TextPainter.h"
#include "TileCache.h"
#include "Toolbar.h"
#include "Viewport.h"
#include "vuzedar.h"

namespace vuz {

class TileLoader;

struct MapSettings {
  int mapType = 0;
  int zoom = 13;
  bool hasCentre = false;
  double centreLng = 0, centreLat = 0;  // in the map's system
  bool isMain = false;
  std::vector<int> mapTypes;
};

// Vehicle pop-up menu commands: base + item * 256 + sub-item + 1.
constexpr unsigned kMenuBase = 0x4000;

class MapView {
 public:
  static std::unique_ptr<MapView> Create(HWND container, const MapSettings& settings);
  ~MapView();
  MapView(const MapView&) = delete;
  MapView& operator=(const MapView&) = delete;

  HWND Window() const { return window_; }
  MapScene& Scene() { return scene_; }
  const std::vector<std::string>& DrawnLabels() const { return drawnLabels_; }
  Toolbar& Tools() { return toolbar_; }
  // The coordinate system of positions given to and from this map.
  datum::System System() const { return system_; }

  void SetCallbacks(MAP_ClickMenuCB click, void* clickUser);
  void SetMarkerCallback(MAP_MapMarkerCB marker, void* markerUser);
  bool SetTileSource(const std::string& spec);
  void FollowContainer();
  // Asks for a repaint once, however many changes come before it.
  void Changed();
  // A vehicle was placed, moved, changed or removed: the map is drawn again
  // only when it shows the vehicle where it was or where it is (or it is the
  // selected one), and then no more than a frame a second, however many
  // vehicles report.
  void VehicleChanged(int key, bool wasPlaced, WorldPoint before, bool placed, WorldPoint after);

  bool ToWorld(double lng, double lat, WorldPoint* at, double* wgsLng = nullptr, double* wgsLat = nullptr) const;
  void CentreOn(WorldPoint at);
  // Centres on a located object, zoomed in to at least the start zoom.
  void Locate(WorldPoint at);
  // Selects the vehicle and locates it when it is placed. Drawn at once after a
  // quiet moment, else at most a moving frame's time after the last frame, so
  // a burst of selections draws a few frames and the last selection shows.
  void SelectVehicle(const Vehicle& vehicle);
  void SetZoom(int zoom, double anchorX, double anchorY);
  int Zoom() const { return zoom_; }
  WorldPoint Centre() const { return centre_; }
  bool Clustering() const { return cluster_; }
  void SetClustering(bool on);
  Viewport View() const;
  // Draws a whole frame into the window's frame surface; for painting and benchmarks.
  void Render();
  cairo_surface_t* Frame() const { return frame_; }
  void DropTiles() {
    baseTiles_.Clear();
    text_.DropSprites();
  }

 private:
  MapView() = default;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  bool ShowsVehicleAt(const Viewport& view, WorldPoint at) const;
  void Aim(WorldPoint at);
  // Asks for a repaint no sooner than `frameMs` after the last frame.
  void ChangedWithin(ULONGLONG frameMs);
  void OnFrameTimer();
  void StopFrameTimer();
  void DrawTiles(cairo_t* cr, const Viewport& view);
  cairo_surface_t* BaseTile(int z, int x, int y);
  std::vector<std::string> drawnLabels_;
  using LabelBox = ScreenBox;
  void DrawLabels(cairo_t* cr, const Viewport& view);
  void DrawAttribution(cairo_t* cr, const Viewport& view);
  void PlaceLabel(cairo_t* cr, const Viewport& view, WorldPoint at, const std::string& name, double size,
                  unsigned colour, bool city, std::vector<LabelBox>* placed);
  void DrawScaleBar(cairo_t* cr, const Viewport& view);
  void OnTileLoaded(LPARAM result);
  void OnButtonDown(int x, int y);
  void OnButtonUp(int x, int y);
  void OnMouseMove(int x, int y, bool leftDown);
  void OnDoubleClick(int x, int y);
  void OnRightClick(int x, int y);
  void OnWheel(int delta, int x, int y);
  void OnToolButton(int button);
  void CreateTips();
  void PlaceTips();
  LRESULT OnNotify(NMHDR* header);
  void OnClick(int x, int y);
  void ShowVehicleMenu(const Vehicle& vehicle, int x, int y);
  void RaiseEvent(int event, const std::wstring& text1, const std::wstring& text2, const std::wstring& text3);
  void RaiseShape(int event, const std::vector<WorldPoint>& points);
  std::wstring LngText(double wgsLng, double wgsLat, bool latitude) const;

  HWND window_ = nullptr;
  HWND container_ = nullptr;
  HWND tips_ = nullptr;
  MapSettings settings_;
  datum::System system_ = datum::kWgs84;
  WorldPoint centre_{0.5, 0.5};
  int zoom_ = 13;
  bool cluster_ = false;
  bool scaleBar_ = true;
  bool repaintAsked_ = false;
  bool frameTimerArmed_ = false;
  ULONGLONG frameDue_ = 0;
  ULONGLONG lastFrameTick_ = 0;
  MAP_ClickMenuCB clickCb_ = nullptr;
  void* clickUser_ = nullptr;
  MAP_MapMarkerCB markerCb_ = nullptr;
  void* markerUser_ = nullptr;

  MapScene scene_;
  Toolbar toolbar_;
  DrawTool draw_;
  TextPainter text_;
  TileCache baseTiles_{192};
  TileCache userTiles_{192};
  std::set<std::tuple<int, int, int>> missingUserTiles_;
  std::unique_ptr<TileLoader> loader_;
  cairo_surface_t* frame_ = nullptr;
  // The frame of the size before, kept: a program shows its map at two sizes
  // as its pages switch, and a fresh frame faults its memory in at every switch.
  cairo_surface_t* spareFrame_ = nullptr;

  bool pressed_ = false;
  bool dragged_ = false;
  int pressX_ = 0, pressY_ = 0;
  WorldPoint pressCentre_{0, 0};
};

}  // namespace vuz

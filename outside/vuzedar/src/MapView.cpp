/*
 * Runs one map as a child window of a client's container: it turns input into changes of centre,
 * zoom and selection, and paints the result. State changes ask for a repaint through Changed or,
 * for frequent ones, ChangedWithin; WM_PAINT then makes Render compose a complete frame off
 * screen, which Paint copies to the window. The centre is a point in a world of 0 to 1 on both
 * axes, projected from WGS-84. ToWorld and LngText convert from and to the coordinate system that
 * belongs to the map type. Events to the client are raised as the last step of a handler, because
 * the client may free the map while it handles them.
 */
#include "MapView.h"

#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Basemap.h"
#include "Log.h"
#include "MapStyle.h"
#include "Settings.h"
#include "TileLoader.h"
#include "qw/Paths.h"

namespace vuz {
namespace {

const wchar_t kMapClass[] = L"VuzedarMap";
// Carries a heap-allocated TileResult in lParam, and whoever takes the message from the queue has
// to delete it.
constexpr UINT kTileMessage = WM_APP + 0x5A1;
// Vehicle reports are drawn no more often than this.
constexpr UINT_PTR kFrameTimer = 0x5A1;
// Applies to vehicle reports alone; other changes are not held back by it.
constexpr ULONGLONG kVehicleFrameMs = 1000;
// A view moved by selections is drawn no more often than this.
constexpr ULONGLONG kMoveFrameMs = 40;
// How far outside the window a vehicle's icon and texts may still reach into it.
constexpr double kVehicleReach = 160;
constexpr double kDragThreshold = 4;
// A country is named only once its extent covers at least this many pixels at the current zoom.
constexpr int kLabelMinPixels = 48;
constexpr int kProvinceLabelZoom = 5;
constexpr double kCityDotRadius = 3.5;
constexpr double kLabelGap = 3;
// The centre used when the settings have none or theirs cannot be converted. It is projected
// directly, without passing through the map type's system.
constexpr double kDefaultLng = 116.397, kDefaultLat = 39.909;

// Types 0 and 2 exchange GCJ-02 coordinates with the client and type 3 BD-09; any other value
// means WGS-84, unknown types included.
datum::System SystemOfMapType(int mapType) {
  if (mapType == 0 || mapType == 2) return datum::kGcj02;
  if (mapType == 3) return datum::kBd09;
  return datum::kWgs84;
}

// Registers once per process and remembers the outcome, a failure too. The class starts with
// DefWindowProcW, since no MapView can be reached while its window is still being created; Create
// puts Proc in place later. CS_DBLCLKS is what makes Windows send double clicks at all.
bool RegisterMapClass() {
  static const bool registered = [] {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    info.style = CS_DBLCLKS;
    info.lpfnWndProc = DefWindowProcW;
    info.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    info.lpszClassName = kMapClass;
    return RegisterClassExW(&info) != 0;
  }();
  return registered;
}

// Keeps the centre on the world, so that panning cannot lose the map altogether.
WorldPoint InWorld(WorldPoint at) { return {std::clamp(at.x, 0.0, 1.0), std::clamp(at.y, 0.0, 1.0)}; }

// Six decimals with trailing zeros, so 116.397 is sent as 116.397000.
std::wstring Number(double value) {
  wchar_t text[40];
  std::swprintf(text, 40, L"%.6f", value);
  return text;
}

}  // namespace

// Returns null when the container is no window, or when the class or the window cannot be made.
// The system is set before ToWorld is called, because that conversion depends on it.
std::unique_ptr<MapView> MapView::Create(HWND container, const MapSettings& settings) {
  if (!IsWindow(container) || !RegisterMapClass()) return nullptr;
  std::unique_ptr<MapView> view(new MapView);
  view->container_ = container;
  view->settings_ = settings;
  view->system_ = SystemOfMapType(settings.mapType);
  view->zoom_ = std::clamp(settings.zoom, kMinZoom, kMaxZoom);
  WorldPoint centre{0.5, 0.5};
  if (!settings.hasCentre || !view->ToWorld(settings.centreLng, settings.centreLat, &centre)) {
    centre = Project(kDefaultLng, kDefaultLat);
  }
  view->centre_ = centre;
  RECT area{};
  GetClientRect(container, &area);
  view->window_ = CreateWindowExW(0, kMapClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                  area.right - area.left, area.bottom - area.top, container, nullptr, nullptr, nullptr);
  if (view->window_ == nullptr) return nullptr;
  // The object's pointer goes in before the procedure that reads it. CreateTips has to follow
  // both, because the tooltip control subclasses the window, and setting the procedure afterwards
  // would cut it off.
  SetWindowLongPtrW(view->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view.get()));
  SetWindowLongPtrW(view->window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MapView::Proc));
  view->toolbar_.SetChecked(kToolNames, view->scene_.ShowNames());
  view->toolbar_.SetChecked(kToolScaleBar, view->scaleBar_);
  view->CreateTips();
  Basemap::Instance().Load(qw::ProgramFolder() + "/MapData");
  return view;
}

// The order matters: the loader goes before the queue is drained, so that results it has posted by
// then are still found and freed.
MapView::~MapView() {
  loader_.reset();
  if (IsWindow(window_)) {
    // Tiles posted but not yet handled die with the window's messages: free them.
    MSG pending;
    while (PeekMessageW(&pending, window_, kTileMessage, kTileMessage, PM_REMOVE)) {
      delete reinterpret_cast<TileResult*>(pending.lParam);
    }
    // DestroyWindow sends further messages. With the pointer cleared, Proc gives them to the
    // default procedure rather than to an object being destroyed.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    if (IsWindow(tips_)) DestroyWindow(tips_);
    DestroyWindow(window_);
  }
  if (frame_ != nullptr) cairo_surface_destroy(frame_);
  if (spareFrame_ != nullptr) cairo_surface_destroy(spareFrame_);
}

void MapView::SetCallbacks(MAP_ClickMenuCB click, void* clickUser) {
  clickCb_ = click;
  clickUser_ = clickUser;
}

void MapView::SetMarkerCallback(MAP_MapMarkerCB marker, void* markerUser) {
  markerCb_ = marker;
  markerUser_ = markerUser;
}

// An empty spec returns to the built-in basemap. Loaded tiles and the list of missing ones belong
// to the former source and are dropped first, in any case. A spec that gives no source returns
// false and leaves the map on the basemap, as the old loader is already gone.
bool MapView::SetTileSource(const std::string& spec) {
  loader_.reset();
  userTiles_.Clear();
  missingUserTiles_.clear();
  if (!spec.empty()) {
    auto source = TileSource::Create(spec, Settings::TileCacheFolder());
    if (source == nullptr) {
      Log("tile source not usable: " + spec);
      Changed();
      return false;
    }
    loader_ = std::make_unique<TileLoader>(std::move(source), window_, kTileMessage);
  }
  Changed();
  return true;
}

// The window does not follow its container by itself; this fits it to the container's client area
// again.
void MapView::FollowContainer() {
  RECT area{};
  GetClientRect(container_, &area);
  MoveWindow(window_, 0, 0, area.right - area.left, area.bottom - area.top, TRUE);
  Changed();
}

// Calls made before the next Render collapse into one request, as the flag is cleared only there.
// The background need not be erased, because a frame covers the whole window.
void MapView::Changed() {
  if (repaintAsked_) return;
  repaintAsked_ = true;
  InvalidateRect(window_, nullptr, FALSE);
}

// Both positions count: a vehicle that has just left the view must still be wiped from it. The
// selected vehicle counts wherever it is, since its balloon is kept inside the window even when
// the vehicle is not. If a repaint is already due, that frame will show the change anyway.
void MapView::VehicleChanged(int key, bool wasPlaced, WorldPoint before, bool placed, WorldPoint after) {
  if (repaintAsked_) return;
  const Viewport view = View();
  const bool shown = (placed && ShowsVehicleAt(view, after)) || (wasPlaced && ShowsVehicleAt(view, before));
  if (!shown && key != scene_.SelectedVehicle()) return;
  ChangedWithin(kVehicleFrameMs);
}

// Moves the view without an immediate repaint, so that a quick run of selections draws at most one
// frame per kMoveFrameMs. An unplaced vehicle is selected but leaves the view where it is.
void MapView::SelectVehicle(const Vehicle& vehicle) {
  scene_.SetSelectedVehicle(vehicle.key);
  scene_.SetSelectedMarker(0);
  if (vehicle.placed) Aim(vehicle.at);
  ChangedWithin(kMoveFrameMs);
}

// Asks for a frame as soon as frameMs have passed since the last one. With the last frame at
// 10000, a limit of 1000 and a call at 10300, the timer is set for 700 milliseconds. A later call
// with a shorter limit brings the frame forward; one with a longer limit changes nothing.
void MapView::ChangedWithin(ULONGLONG frameMs) {
  if (repaintAsked_) return;
  const ULONGLONG now = GetTickCount64();
  const ULONGLONG due = lastFrameTick_ + frameMs;
  if (now >= due) {
    Changed();
  } else if (!frameTimerArmed_ || due < frameDue_) {
    // The same timer id replaces the running timer. If SetTimer fails, the flag stays false and
    // the next change tries again.
    frameTimerArmed_ = SetTimer(window_, kFrameTimer, static_cast<UINT>(due - now), nullptr) != 0;
    frameDue_ = due;
  }
}

bool MapView::ShowsVehicleAt(const Viewport& view, WorldPoint at) const {
  return view.Shows(view.ScreenX(at), view.ScreenY(at), kVehicleReach);
}

void MapView::OnFrameTimer() {
  // Windows timers repeat until killed, and this one is meant to fire once.
  StopFrameTimer();
  Changed();
}

// A frame drawn for any reason shows the vehicles as they are.
void MapView::StopFrameTimer() {
  KillTimer(window_, kFrameTimer);
  frameTimerArmed_ = false;
}

// Takes coordinates in the client's system. On failure it returns false with none of the outputs
// written, which lets callers prefill a fallback.
bool MapView::ToWorld(double lng, double lat, WorldPoint* at, double* wgsLng, double* wgsLat) const {
  datum::LngLat wgs{};
  if (!datum::Convert(system_, {lng, lat}, datum::kWgs84, &wgs)) return false;
  *at = Project(wgs.lng, wgs.lat);
  if (wgsLng != nullptr) *wgsLng = wgs.lng;
  if (wgsLat != nullptr) *wgsLat = wgs.lat;
  return true;
}

void MapView::CentreOn(WorldPoint at) {
  centre_ = InWorld(at);
  Changed();
}

// Unlike SelectVehicle, this repaints without waiting for a frame interval.
void MapView::Locate(WorldPoint at) {
  Aim(at);
  Changed();
}

// Zooms in to the configured level but does not zoom out: with 12 configured, a view at 5 goes to
// 12 and one at 15 stays. It asks for no repaint, which is left to the caller.
void MapView::Aim(WorldPoint at) {
  zoom_ = std::max(zoom_, std::clamp(settings_.zoom, kMinZoom, kMaxZoom));
  centre_ = InWorld(at);
}

// Returns early when the limits leave the zoom as it is, so wheel steps at either end cause no
// repaint.
void MapView::SetZoom(int zoom, double anchorX, double anchorY) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (zoom == zoom_) return;
  // The world point under the anchor stays under it.
  Viewport before = View();
  WorldPoint anchor = before.World(anchorX, anchorY);
  zoom_ = zoom;
  double scale = WorldPixels(zoom_);
  // An anchor 200 pixels right of the middle must be 200 pixels right of it at the new scale too,
  // so the new centre lies that distance, in new world units, left of the anchor. CentreOn then
  // clamps the centre, and near the world's edge the anchor can shift.
  centre_.x = anchor.x - (anchorX - before.width / 2.0) / scale;
  centre_.y = anchor.y - (anchorY - before.height / 2.0) / scale;
  CentreOn(centre_);
}

void MapView::SetClustering(bool on) {
  cluster_ = on;
  toolbar_.SetState(kToolCluster, on ? 1 : 0);
  toolbar_.SetChecked(kToolCluster, on);
  Changed();
}

// Computed anew on each call from the window's size and the current centre, so it should be
// fetched again after either changes. A minimum of one pixel per side keeps a collapsed window
// from giving an empty frame.
Viewport MapView::View() const {
  RECT area{};
  GetClientRect(window_, &area);
  Viewport view;
  view.zoom = zoom_;
  view.width = std::max<int>(1, area.right - area.left);
  view.height = std::max<int>(1, area.bottom - area.top);
  view.left = centre_.x * view.Scale() - view.width / 2.0;
  view.top = centre_.y * view.Scale() - view.height / 2.0;
  return view;
}

LRESULT CALLBACK MapView::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* view = reinterpret_cast<MapView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // There is no object before Create has stored it and after the destructor has cleared it. A tile
  // arriving then still has to be freed.
  if (view == nullptr) {
    if (message == kTileMessage) delete reinterpret_cast<TileResult*>(lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return view->Handle(message, wParam, lParam);
}

// The coordinates are unpacked for all messages but mean something only for mouse ones.
LRESULT MapView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased; letting Windows fill it before each frame would flicker.
      return 1;
    case WM_SIZE:
      Changed();
      return 0;
    case WM_LBUTTONDOWN:
      // A child window gets key presses only while it has the focus, and Escape is needed to
      // cancel a drawing.
      SetFocus(window_);
      OnButtonDown(x, y);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(x, y);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(x, y, (wParam & MK_LBUTTON) != 0);
      return 0;
    // The second press of a double click comes as this message instead of WM_LBUTTONDOWN, so
    // pressed_ is not set and the release after it does not count as another click.
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(x, y);
      return 0;
    case WM_RBUTTONUP:
      OnRightClick(x, y);
      return 0;
    case WM_MOUSEWHEEL: {
      // The wheel message gives screen coordinates, unlike the other mouse messages handled here.
      POINT at{x, y};
      ScreenToClient(window_, &at);
      OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), at.x, at.y);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && draw_.Active()) {
        draw_.Cancel();
        toolbar_.SetActive(0);
        Changed();
      }
      return 0;
    // Another window taking the mouse ends the drag, as the release may not arrive here. Our own
    // ReleaseCapture leads here too, which is why dragged_ is left alone: OnButtonUp still reads
    // it afterwards.
    case WM_CAPTURECHANGED:
      pressed_ = false;
      return 0;
    case kTileMessage:
      OnTileLoaded(lParam);
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_TIMER:
      if (wParam != kFrameTimer) return DefWindowProcW(window_, message, wParam, lParam);
      OnFrameTimer();
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void MapView::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  Render();
  int width = cairo_image_surface_get_width(frame_), height = cairo_image_surface_get_height(frame_);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height says that the rows run from the top down, as cairo stores them. Four-byte
  // RGB24 pixels have the layout that a 32-bit BI_RGB bitmap expects, so no conversion is needed.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  cairo_surface_flush(frame_);
  SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, cairo_image_surface_get_data(frame_), &info,
                    DIB_RGB_COLORS);
  EndPaint(window_, &ps);
}

// Paints from the bottom up: tiles, place names, the scene, the shape being drawn, scale bar,
// credit and toolbar. The flag and the timer are cleared at the start, because this frame already
// satisfies whatever was asked for before it.
void MapView::Render() {
  repaintAsked_ = false;
  lastFrameTick_ = GetTickCount64();
  if (frameTimerArmed_) StopFrameTimer();
  Viewport view = View();
  const auto fits = [&view](cairo_surface_t* frame) {
    return frame != nullptr && cairo_image_surface_get_width(frame) == view.width &&
           cairo_image_surface_get_height(frame) == view.height;
  };
  // Two frames are kept, so a window switching between two sizes, such as maximised and restored,
  // reuses its surfaces. When neither fits, the spare is replaced and the two trade places; the
  // former frame becomes the spare.
  if (!fits(frame_)) {
    // Every pixel is painted below, so a kept frame shows nothing of before.
    if (!fits(spareFrame_)) {
      if (spareFrame_ != nullptr) cairo_surface_destroy(spareFrame_);
      spareFrame_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, view.width, view.height);
    }
    std::swap(frame_, spareFrame_);
  }
  cairo_t* cr = cairo_create(frame_);
  DrawTiles(cr, view);
  DrawLabels(cr, view);
  // Must come before the scene is drawn, since pop-ups take their upper limit from it.
  scene_.SetTopInset(toolbar_.Bottom());
  scene_.Draw(cr, view, cluster_, text_);
  draw_.Draw(cr, view, text_);
  if (scaleBar_) DrawScaleBar(cr, view);
  DrawAttribution(cr, view);
  toolbar_.Draw(cr, view.width, text_);
  cairo_destroy(cr);
  PlaceTips();
}

// One tool per toolbar button, its text asked for when shown, so a button's
// tip follows its state and the language.
void MapView::CreateTips() {
  tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                          0, window_, nullptr, nullptr, nullptr);
  // Without a tooltip window the map works on; PlaceTips tests for it as well.
  if (tips_ == nullptr) return;
  for (int button = 1; button <= Toolbar::kButtons; ++button) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = static_cast<UINT_PTR>(button);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// Tools are found again by window and button number, the same pair as in CreateTips. Done after
// each frame, so the areas follow the toolbar when the window's width changes.
void MapView::PlaceTips() {
  if (tips_ == nullptr) return;
  for (int button = 1; button <= Toolbar::kButtons; ++button) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = window_;
    tool.uId = static_cast<UINT_PTR>(button);
    tool.rect = toolbar_.ButtonRect(button);
    SendMessageW(tips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

LRESULT MapView::OnNotify(NMHDR* header) {
  if (header == nullptr || header->hwndFrom != tips_ || header->code != TTN_GETDISPINFOW) return 0;
  auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
  // The tool's id is the button number given in CreateTips. Asking the toolbar for the state now
  // lets a toggled button change its tip without any update being sent.
  int button = static_cast<int>(header->idFrom);
  info->lpszText = const_cast<wchar_t*>(Toolbar::Tip(button, toolbar_.State(button), Settings::Chinese()));
  return 0;
}

// Ownership of the result depends on the cache: a tile that was put there belongs to it, while one
// drawn before the basemap data was loaded belongs to the caller. DrawTiles tells the two apart by
// looking the tile up again.
cairo_surface_t* MapView::BaseTile(int z, int x, int y) {
  cairo_surface_t* tile = baseTiles_.Find(z, x, y);
  if (tile != nullptr) return tile;
  tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTileSize, kTileSize);
  cairo_t* cr = cairo_create(tile);
  Basemap::Instance().RenderTile(cr, z, x, y, settings_.mapType == 1 ? style::kLocalPalette : style::kWebPalette);
  cairo_destroy(cr);
  // Tiles drawn before the data arrived are drawn again later.
  if (Basemap::Instance().Loaded()) baseTiles_.Put(z, x, y, tile);
  return tile;
}

// Columns repeat around the globe and rows do not, so the backdrop painted first, in the water
// colour, is what shows above and below the world. Where a user tile is not there yet, the
// basemap's tile fills its place.
void MapView::DrawTiles(cairo_t* cr, const Viewport& view) {
  int count = 1 << view.zoom;
  // Rounds down for negative values too: 10 pixels left of the world is column -1, where a plain
  // cast would give 0 and leave a strip unpainted.
  int firstX = int(std::floor(view.left / kTileSize)), lastX = int(std::floor((view.left + view.width) / kTileSize));
  int firstY = int(std::floor(view.top / kTileSize)), lastY = int(std::floor((view.top + view.height) / kTileSize));
  std::set<std::tuple<int, int, int>> wanted;
  cairo_set_source_rgb(cr, 0.667, 0.827, 0.875);
  cairo_paint(cr);
  for (int ty = std::max(0, firstY); ty <= std::min(count - 1, lastY); ++ty) {
    for (int tx = firstX; tx <= lastX; ++tx) {
      // At zoom 3 there are 8 columns, so column -1 shows tile 7 and column 8 shows tile 0. The
      // second step is needed because % keeps the sign in C++.
      int wrapped = ((tx % count) + count) % count;
      double x = tx * double(kTileSize) - view.left, y = ty * double(kTileSize) - view.top;
      cairo_surface_t* tile = nullptr;
      if (loader_ != nullptr) {
        tile = userTiles_.Find(view.zoom, wrapped, ty);
        auto key = std::make_tuple(view.zoom, wrapped, ty);
        // Tiles that failed before are not requested again until the tile source changes.
        if (tile == nullptr && missingUserTiles_.count(key) == 0) {
          wanted.insert(key);
          loader_->Request(view.zoom, wrapped, ty);
        }
      }
      bool own = false;
      if (tile == nullptr) {
        tile = BaseTile(view.zoom, wrapped, ty);
        own = baseTiles_.Find(view.zoom, wrapped, ty) != tile;
      }
      cairo_set_source_surface(cr, tile, std::round(x), std::round(y));
      cairo_rectangle(cr, std::round(x), std::round(y), kTileSize, kTileSize);
      cairo_fill(cr);
      // Cairo holds its own reference while the tile is the source, so ours can be dropped at
      // once.
      if (own) cairo_surface_destroy(tile);
    }
  }
  // Passes on the tiles that this frame still lacks, once the whole view has been gone through.
  if (loader_ != nullptr && !wanted.empty()) loader_->Retain(wanted);
}

// Takes over the result posted by the loader. A failure is only noted and needs no repaint, as the
// basemap's tile is already showing in that place.
void MapView::OnTileLoaded(LPARAM lParam) {
  std::unique_ptr<TileResult> result(reinterpret_cast<TileResult*>(lParam));
  if (!result) return;
  if (!result->ok) {
    missingUserTiles_.insert({result->z, result->x, result->y});
    return;
  }
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, result->width, result->height);
  cairo_surface_flush(tile);
  unsigned char* data = cairo_image_surface_get_data(tile);
  int stride = cairo_image_surface_get_stride(tile);
  for (int row = 0; row < result->height; ++row) {
    std::memcpy(data + size_t(row) * stride, &result->pixels[size_t(row) * result->width], result->width * 4);
  }
  cairo_surface_mark_dirty(tile);
  userTiles_.Put(result->z, result->x, result->y, tile);
  // A tile for a zoom that has been left is cached for a return to it, but there is nothing to
  // redraw now.
  if (result->z == zoom_) Changed();
}

// Countries come first, then cities, then provinces, and the earlier one keeps its place.
// drawnLabels_ ends up holding the names that found room in this frame.
void MapView::DrawLabels(cairo_t* cr, const Viewport& view) {
  drawnLabels_.clear();
  const Basemap& basemap = Basemap::Instance();
  // A user's tiles carry their own names.
  if (loader_ != nullptr || !basemap.Loaded() || view.zoom < 3) return;
  bool chinese = Settings::Chinese();
  double scale = view.Scale();
  // Labels are placed in order of importance, after the names of the user's
  // markers drawn over them; one that would overlap a placed one is left out.
  std::vector<LabelBox> placed = scene_.MarkerNameBoxes(cr, view, text_);
  // Falls back to the English name where the Chinese one is empty.
  auto nameOf = [chinese](const std::string& zh, const std::string& en) -> const std::string& {
    return chinese && !zh.empty() ? zh : en;
  };
  for (const CountryLabel& label : basemap.Labels()) {
    if (label.extent * scale < kLabelMinPixels) continue;
    // Extents are in world units, so multiplied by the scale they give pixels; a country over 400
    // pixels gets the larger letters.
    double size = label.extent * scale > 400 ? 14 : 11;
    PlaceLabel(cr, view, label.at, nameOf(label.nameZh, label.nameEn), size, style::kLabel, false, &placed);
  }
  for (const CityLabel& label : basemap.CityLabels()) {
    // Ends the loop instead of skipping one entry, so it relies on the cities being sorted by
    // rising minZoom.
    if (label.minZoom > view.zoom) break;
    PlaceLabel(cr, view, label.at, nameOf(label.nameZh, label.nameEn), 11, style::kLabel, true, &placed);
  }
  if (view.zoom < kProvinceLabelZoom) return;
  for (const CountryLabel& label : basemap.ProvinceLabels()) {
    PlaceLabel(cr, view, label.at, nameOf(label.nameZh, label.nameEn), 12, style::kProvinceLabel, false, &placed);
  }
}

// A label centred on its point, or for a city beside a dot on it.
void MapView::PlaceLabel(cairo_t* cr, const Viewport& view, WorldPoint at, const std::string& name, double size,
                         unsigned colour, bool city, std::vector<LabelBox>* placed) {
  double x = std::round(view.ScreenX(at)), y = std::round(view.ScreenY(at));
  if (!view.Shows(x, y, 0)) return;
  cairo_surface_t* sprite = text_.Sprite(cr, name, size, colour, style::kLabelHalo);
  const int margin = TextPainter::kSpriteMargin;
  // A sprite has a margin on each side of its text. Taking it off leaves the text's own size for
  // placing and for the overlap test.
  const int w = cairo_image_surface_get_width(sprite) - 2 * margin;
  const int h = cairo_image_surface_get_height(sprite) - 2 * margin;
  const double left = city ? x + kCityDotRadius + 2 : std::round(x - w / 2.0), top = std::round(y - h / 2.0);
  // A city's box includes its dot. At x 200 with a 60-pixel name, the text starts at 205.5 and the
  // box runs from 196.5 to 265.5, while another label of that width would take 170 to 230.
  LabelBox box{city ? x - kCityDotRadius : left, top, left + w, top + h};
  // Names that touch read as one: each keeps a gap to the others.
  const double gap = kLabelGap;
  for (const LabelBox& other : *placed) {
    if (box.left < other.right + gap && other.left < box.right + gap && box.top < other.bottom + gap &&
        other.top < box.bottom + gap) {
      return;
    }
  }
  placed->push_back(box);
  drawnLabels_.push_back(name);
  if (city) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, kCityDotRadius - 0.5, 0, 2 * M_PI);
    SetColour(cr, style::kLabelHalo);
    cairo_fill_preserve(cr);
    SetColour(cr, style::kCityDot);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  text_.DrawSprite(cr, sprite, left, top);
}

// GeoNames' city names are CC BY 4.0, which asks for the credit.
void MapView::DrawAttribution(cairo_t* cr, const Viewport& view) {
  // The city list is the loading thread's until the basemap is loaded.
  const Basemap& basemap = Basemap::Instance();
  // Loaded() has to be asked first: the && keeps the list untouched while the loading thread may
  // still be filling it.
  const bool cities = basemap.Loaded() && !basemap.CityLabels().empty();
  const char* credit = cities ? "\xC2\xA9 Natural Earth, GeoNames" : "\xC2\xA9 Natural Earth";
  int w = 0, h = 0;
  text_.Measure(cr, credit, 10, false, &w, &h);
  text_.Draw(cr, credit, view.width - w - 8, view.height - 16, 10, false, 0xFF6B7280, 0xB0FFFFFF);
}

// Picks the longest of 1, 2, 5 or 10 times a power of ten that fits into 100 pixels. At 37 metres
// per pixel the target is 3700, so the bar stands for 2 km and is 54 pixels long. It holds for the
// latitude of the map's centre, since metres per pixel vary with latitude.
void MapView::DrawScaleBar(cairo_t* cr, const Viewport& view) {
  double lng, lat;
  Unproject(centre_, &lng, &lat);
  double metresPerPixel = MetresPerPixel(lat, view.zoom);
  double target = metresPerPixel * 100;
  double unit = std::pow(10.0, std::floor(std::log10(target)));
  double length = unit;
  for (double step : {2.0, 5.0, 10.0}) {
    if (unit * step <= target) length = unit * step;
  }
  double pixels = length / metresPerPixel;
  char text[32];
  if (length >= 1000) {
    std::snprintf(text, sizeof(text), "%g km", length / 1000);
  } else {
    std::snprintf(text, sizeof(text), "%g m", length);
  }
  double x = 12, y = view.height - 14;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y - 6);
  cairo_line_to(cr, x, y);
  cairo_line_to(cr, x + pixels, y);
  cairo_line_to(cr, x + pixels, y - 6);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_set_line_width(cr, 4);
  // The wide white line keeps its path, and the narrow dark one drawn along it leaves a light rim
  // visible on any background.
  cairo_stroke_preserve(cr);
  SetColour(cr, style::kText);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  text_.Draw(cr, text, x + 4, y - 19, 11, false, style::kText, style::kLabelHalo);
}

// A press on the toolbar leaves pressed_ false, and OnButtonUp takes that as the sign to run a
// button. Capturing the mouse lets a drag go on outside the window.
void MapView::OnButtonDown(int x, int y) {
  if (toolbar_.HitTest(x, y) != 0) return;
  pressed_ = true;
  dragged_ = false;
  pressX_ = x;
  pressY_ = y;
  pressCentre_ = centre_;
  SetCapture(window_);
}

void MapView::OnMouseMove(int x, int y, bool leftDown) {
  // A shape being drawn follows the pointer with no button held, so this comes before the test for
  // a drag.
  if (draw_.Active()) {
    draw_.Hover(View().World(x, y));
    Changed();
  }
  if (!pressed_ || !leftDown) return;
  // Small movements still count as a click. Once the threshold is passed, dragged_ stays set, so
  // returning to the starting point does not turn the drag back into a click.
  if (!dragged_ && std::hypot(x - pressX_, y - pressY_) < kDragThreshold) return;
  dragged_ = true;
  double scale = WorldPixels(zoom_);
  // Measured from the position and centre at the press, not from the previous move, so rounding
  // does not add up. The centre goes against the pointer, which makes the map go with it.
  CentreOn({pressCentre_.x - (x - pressX_) / scale, pressCentre_.y - (y - pressY_) / scale});
}

// Reached with pressed_ false after a press on the toolbar, after a double click or when the
// capture was lost; then only a button under the pointer is acted on.
void MapView::OnButtonUp(int x, int y) {
  int button = toolbar_.HitTest(x, y);
  if (!pressed_) {
    if (button != 0) OnToolButton(button);
    return;
  }
  pressed_ = false;
  ReleaseCapture();
  if (!dragged_) OnClick(x, y);
}

// While a shape is being drawn, the click belongs to the tool and the selection stays. Otherwise
// empty ground and markers clear the selected vehicle, while clusters and track markers leave it
// selected.
void MapView::OnClick(int x, int y) {
  Viewport view = View();
  if (draw_.Active()) {
    Changed();
    // The event comes last: its handler may free this map.
    if (draw_.Click(view.World(x, y))) RaiseShape(DrawTool::EventOf(draw_.Button()), draw_.Points());
    return;
  }
  const HitItem* hit = scene_.HitTest(x, y);
  const bool vehicleWasSelected = scene_.SelectedVehicle() != 0;
  scene_.SetSelectedMarker(0);
  if (hit == nullptr) {
    scene_.SetSelectedVehicle(0);
  } else if (hit->kind == HitItem::kCluster) {
    // Zooms in by two levels around the cluster's centre, which usually splits it into smaller
    // groups.
    WorldPoint at = hit->at;
    zoom_ = std::min(zoom_ + 2, kMaxZoom);
    CentreOn(at);
  } else if (hit->kind == HitItem::kVehicle) {
    int key = hit->id;
    scene_.SetSelectedVehicle(key);
    Changed();
    // Event 102 reports the selected vehicle's key in the third text, also when that vehicle was
    // selected already.
    RaiseEvent(102, L"", L"", std::to_wstring(key));
    return;
  } else if (hit->kind == HitItem::kMarker) {
    scene_.SetSelectedVehicle(0);
    scene_.SetSelectedMarker(hit->id);
  }
  Changed();
  // The event comes last: its handler may free this map.
  if (vehicleWasSelected && scene_.SelectedVehicle() == 0) RaiseEvent(102, L"", L"", L"0");
}

void MapView::OnDoubleClick(int x, int y) {
  if (draw_.Active()) {
    // The repaint is asked for first, because this object may no longer exist once the event has
    // been handled.
    Changed();
    if (draw_.DoubleClick(View().World(x, y))) RaiseShape(DrawTool::EventOf(draw_.Button()), draw_.Points());
    return;
  }
  SetZoom(zoom_ + 1, x, y);
}

// A right click gives up a shape in progress; only without one does it open the menu of the
// vehicle under the pointer.
void MapView::OnRightClick(int x, int y) {
  if (draw_.Active()) {
    draw_.Cancel();
    toolbar_.SetActive(0);
    Changed();
    return;
  }
  const HitItem* hit = scene_.HitTest(x, y);
  if (hit == nullptr || hit->kind != HitItem::kVehicle) return;
  const Vehicle* vehicle = scene_.FindVehicle(hit->id);
  // The hit list dates from the last frame, and the vehicle may have been deleted since then, so
  // the key is looked up again.
  if (vehicle != nullptr && !vehicle->menus.Empty()) ShowVehicleMenu(*vehicle, x, y);
}

void MapView::ShowVehicleMenu(const Vehicle& vehicle, int x, int y) {
  // Command = base + item * 256 + sub-item + 1; a menu without sub-items gives sub-item 0.
  HMENU menu = CreatePopupMenu();
  const MenuTexts& texts = scene_.VehicleMenuTexts();
  const std::vector<VehicleMenus::Entry>& entries = vehicle.menus.Entries();
  // Takes the entries in runs of the same item, which requires an item's entries to be adjacent
  // with its own entry first. An item marked as having sub-items but followed by none becomes a
  // plain command.
  for (size_t at = 0; at < entries.size();) {
    const VehicleMenus::Entry& own = entries[at];
    size_t end = at + 1;
    while (end < entries.size() && entries[end].Item() == own.Item()) ++end;
    if (own.hasSubItems && end > at + 1) {
      HMENU sub = CreatePopupMenu();
      for (size_t n = at + 1; n < end; ++n) {
        AppendMenuW(sub, MF_STRING, kMenuBase + entries[n].slot, texts.At(entries[n].text).c_str());
      }
      // Once appended, the submenu belongs to the menu, and the single DestroyMenu below frees
      // both.
      AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), texts.At(own.text).c_str());
    } else {
      AppendMenuW(menu, MF_STRING, kMenuBase + own.Item() * 256 + 1, texts.At(own.text).c_str());
    }
    at = end;
  }
  POINT at{x, y};
  ClientToScreen(window_, &at);
  // Copied beforehand because TrackPopupMenu handles messages while the menu is open, and vehicles
  // may be moved in memory or deleted meanwhile. The reference must not be used after it.
  int key = vehicle.key;
  UINT command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
  DestroyMenu(menu);
  // A menu closed without a choice returns 0, which falls below the base and ends here.
  if (command < kMenuBase || clickCb_ == nullptr) return;
  command -= kMenuBase;
  // Undoes the numbering: item 3 without sub-items has 769 above the base, which gives item 3 and
  // sub-item 0, and 771 gives sub-item 2. This is the last step, with no member touched after the
  // callback.
  clickCb_(key, int(command / 256), std::max(0, int(command % 256) - 1), clickUser_);
}

// Only the direction counts: each message moves one level, however large its delta.
void MapView::OnWheel(int delta, int x, int y) {
  if (delta == 0) return;
  SetZoom(zoom_ + (delta > 0 ? 1 : -1), x, y);
}

// The buttons zoom around the middle of the window, unlike the wheel and the double click, which
// zoom around the pointer.
void MapView::OnToolButton(int button) {
  Viewport view = View();
  switch (button) {
    case kToolZoomIn: SetZoom(zoom_ + 1, view.width / 2.0, view.height / 2.0); return;
    case kToolZoomOut: SetZoom(zoom_ - 1, view.width / 2.0, view.height / 2.0); return;
    case kToolMaximise: RaiseEvent(5, L"", L"", L""); return;
    // A new map type restarts the client; the view it leaves goes with the
    // events that lead to the change, for the client to come back to.
    case kToolMapTypeMenu: {
      double lng, lat;
      Unproject(centre_, &lng, &lat);
      RaiseEvent(6, LngText(lng, lat, false), LngText(lng, lat, true), std::to_wstring(zoom_));
      return;
    }
    case kToolSaveView: {
      double lng, lat;
      Unproject(centre_, &lng, &lat);
      RaiseEvent(7, LngText(lng, lat, false), LngText(lng, lat, true), std::to_wstring(zoom_));
      return;
    }
    case kToolNextMapType: {
      const auto& types = settings_.mapTypes;
      if (types.empty()) return;
      auto at = std::find(types.begin(), types.end(), settings_.mapType);
      // Goes round the configured list: with 0, 2 and 3, type 3 is followed by 0. A current type
      // that is not in the list leads to the first one.
      int next = (at == types.end() || at + 1 == types.end()) ? types.front() : *(at + 1);
      double lng, lat;
      Unproject(centre_, &lng, &lat);
      // The first text is taken by the new type, so longitude and latitude share the second one,
      // separated by a comma.
      RaiseEvent(8, std::to_wstring(next), LngText(lng, lat, false) + L"," + LngText(lng, lat, true),
                 std::to_wstring(zoom_));
      return;
    }
    case kToolHome: {
      // Prefilled with the default place, which remains if the configured centre cannot be
      // converted. Zoom is set outright here, so unlike Aim this can also zoom out.
      WorldPoint home = Project(kDefaultLng, kDefaultLat);
      if (settings_.hasCentre) ToWorld(settings_.centreLng, settings_.centreLat, &home);
      zoom_ = std::clamp(settings_.zoom, kMinZoom, kMaxZoom);
      CentreOn(home);
      return;
    }
    case kToolCluster: SetClustering(!cluster_); return;
    case kToolNames:
      scene_.SetShowNames(!scene_.ShowNames());
      toolbar_.SetChecked(kToolNames, scene_.ShowNames());
      Changed();
      return;
    case kToolScaleBar:
      scaleBar_ = !scaleBar_;
      toolbar_.SetChecked(kToolScaleBar, scaleBar_);
      Changed();
      return;
    case kToolFitVehicles: {
      // The starting values lie outside the world of 0 to 1, so the first placed vehicle replaces
      // all four, and a maxX still below 0 means that there was none.
      double minX = 2, minY = 2, maxX = -1, maxY = -1;
      for (const Vehicle& v : scene_.Vehicles()) {
        if (!v.placed) continue;
        minX = std::min(minX, v.at.x), maxX = std::max(maxX, v.at.x);
        minY = std::min(minY, v.at.y), maxY = std::max(maxY, v.at.y);
      }
      if (maxX < 0) return;
      // Starts at the closest zoom and steps back until the vehicles' box fits into 90 percent of
      // the window both ways. A single vehicle has a box of no size and so ends at kMaxZoom.
      int zoom = kMaxZoom;
      while (zoom > kMinZoom && ((maxX - minX) * WorldPixels(zoom) > view.width * 0.9 ||
                                 (maxY - minY) * WorldPixels(zoom) > view.height * 0.9)) {
        --zoom;
      }
      zoom_ = zoom;
      CentreOn({(minX + maxX) / 2, (minY + maxY) / 2});
      return;
    }
    case kToolClear:
    case kToolPan:
      draw_.Cancel();
      toolbar_.SetActive(0);
      Changed();
      return;
    default:
      if (DrawTool::IsDrawing(button)) {
        draw_.Start(button);
        toolbar_.SetActive(button);
        Changed();
      }
  }
}

// Both coordinates are needed even for one text, as the shift between the systems depends on the
// whole position.
std::wstring MapView::LngText(double wgsLng, double wgsLat, bool latitude) const {
  datum::LngLat out{wgsLng, wgsLat};
  datum::Convert(datum::kWgs84, {wgsLng, wgsLat}, system_, &out);
  return Number(latitude ? out.lat : out.lng);
}

// Sends the shape's points as two comma-separated lists in the client's system, longitudes and
// latitudes in the same order. The third text is a fixed colour, except for the circle below.
void MapView::RaiseShape(int event, const std::vector<WorldPoint>& points) {
  std::wstring lngs, lats, third = L"#FF0000";
  for (const WorldPoint& p : points) {
    double lng, lat;
    Unproject(p, &lng, &lat);
    if (!lngs.empty()) {
      lngs += L",";
      lats += L",";
    }
    lngs += LngText(lng, lat, false);
    lats += LngText(lng, lat, true);
  }
  // Event 10 with two points is a circle: the second point serves only to measure the radius, sent
  // in whole metres as the third text, and the lists are cut back to the centre. With two points a
  // comma is sure to be found in both lists.
  if (event == 10 && points.size() == 2) {
    double lng1, lat1, lng2, lat2;
    Unproject(points[0], &lng1, &lat1);
    Unproject(points[1], &lng2, &lat2);
    third = std::to_wstring(std::lround(Distance(lng1, lat1, lng2, lat2)));
    size_t comma = lngs.find(L',');
    lngs.resize(comma);
    lats.resize(lats.find(L','));
  }
  // Comes after the texts are built, since the points are those of the drawing tool, and before
  // the event, since nothing of this object may be used once the handler has run.
  draw_.Cancel();
  toolbar_.SetActive(0);
  Changed();
  RaiseEvent(event, lngs, lats, third);
}

// The texts are valid only during the call, so a handler that needs them later has to copy them.
// Callers return right after this, as the handler may have freed the map.
void MapView::RaiseEvent(int event, const std::wstring& text1, const std::wstring& text2,
                         const std::wstring& text3) {
  if (markerCb_ != nullptr) markerCb_(event, text1.c_str(), text2.c_str(), text3.c_str(), markerUser_);
}

}  // namespace vuz

// The C interface: checks handles and arguments, records the call for the
// test hook, and hands the work to the map, track or geocoder it names.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "Basemap.h"
#include "Hook.h"
#include "Log.h"
#include "MapRegistry.h"
#include "Settings.h"
#include "TextPainter.h"
#include "qw/Paths.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

using namespace vuz;

namespace {

constexpr size_t kMaxName = 256;
constexpr size_t kMaxText = 64 * 1024;

std::wstring Text(const wchar_t* text, size_t limit = kMaxName) {
  if (text == nullptr) return {};
  return std::wstring(text, wcsnlen(text, limit));
}

std::wstring_view TextView(const wchar_t* text) {
  return text == nullptr ? std::wstring_view() : std::wstring_view(text, wcsnlen(text, kMaxName));
}

// Into the string's own room: a vehicle's texts are replaced at every report.
void AssignText(std::string* to, const wchar_t* text) { AssignUtf8(to, TextView(text)); }

#define HOOK(...)                                         \
  if (auto scripted = HookCall(__VA_ARGS__); scripted) { \
    return *scripted;                                     \
  }

// Parses a position of the map's system into world coordinates.
bool Position(MapView* view, const wchar_t* lng, const wchar_t* lat, WorldPoint* at) {
  double x = 0, y = 0;
  if (!ParseNumber(lng, &x) || !ParseNumber(lat, &y)) return false;
  if (x == 0 && y == 0) return false;  // no fix
  return view->ToWorld(x, y, at);
}

// Moves a vehicle to a position of the map's system; false when it is not one.
bool Place(MapView* view, Vehicle* vehicle, const wchar_t* lng, const wchar_t* lat, int direction) {
  WorldPoint at{};
  if (!Position(view, lng, lat, &at)) return false;
  vehicle->at = at;
  vehicle->placed = true;
  vehicle->direction = direction;
  return true;
}

std::vector<int> TypeList(const std::wstring& text) {
  std::vector<double> values;
  std::vector<int> types;
  std::wstring list = text;
  while (!list.empty() && list.back() == L',') list.pop_back();
  if (ParseNumberList(list, &values)) {
    for (double v : values) types.push_back(int(v));
  }
  return types;
}

Track* FindTrack(int track, MapView** owner) {
  MapView* view = MapRegistry::Instance().TrackMap(track);
  if (owner != nullptr) *owner = view;
  return view == nullptr ? nullptr : view->Scene().FindTrack(track);
}

// The middle of the box around a shape's points.
WorldPoint MiddleOf(const std::vector<WorldPoint>& points) {
  double minX = points.front().x, maxX = minX, minY = points.front().y, maxY = minY;
  for (const WorldPoint& p : points) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  return {(minX + maxX) / 2, (minY + maxY) / 2};
}

}  // namespace

extern "C" {

int MAP_Initialize(void) {
  HOOK("MAP_Initialize");
  // The basemap is read on its own thread from here on, so that the first map
  // a program makes has it at hand instead of waiting for it.
  Basemap::Instance().Load(qw::ProgramFolder() + "/MapData");
  return 0;
}

int MAP_UnInitialize(void) {
  HOOK("MAP_UnInitialize");
  MapRegistry::Instance().Clear();
  return 0;
}

int MAP_SetUseHttps(int use) {
  HOOK("MAP_SetUseHttps", {double(use)});
  return 0;
}

int MAP_SetUseIECore(int version) {
  HOOK("MAP_SetUseIECore", {double(version)});
  return 0;
}

int MAP_InitLangague(const wchar_t* language) {
  HOOK("MAP_InitLangague");
  Settings::SetLanguage(Text(language));
  return 0;
}

int MAP_SetBrowserType(int type) {
  HOOK("MAP_SetBrowserType", {double(type)});
  return 0;
}

int MAP_LoadSkin(int skin) {
  HOOK("MAP_LoadSkin", {double(skin)});
  return 0;
}

int MAP_SetMapIPPort(const wchar_t* address, int port) {
  HOOK("MAP_SetMapIPPort", {double(port)});
  std::wstring host = Text(address);
  if (host.empty() || port <= 0 || port > 65535) return MAP_ERR_PARAM;
  for (wchar_t c : host) {
    if (!(std::iswalnum(c) || c == L'.' || c == L'-' || c == L':')) return MAP_ERR_PARAM;
  }
  Settings::SetServer(ToUtf8(host), port);
  return 0;
}

int MAP_SetMapLoadPos(int fromServer) {
  HOOK("MAP_SetMapLoadPos", {double(fromServer)});
  return 0;
}

int MAP_SetProxyServer(int type, int port, const wchar_t* host, const wchar_t* user, const wchar_t* password) {
  HOOK("MAP_SetProxyServer", {double(type), double(port)});
  return 0;
}

int MAP_IsInstallMapInfo(void) {
  HOOK("MAP_IsInstallMapInfo");
  return 0;
}

int MAP_InitMap(int mapType, HWND container, int zoom, const wchar_t* centreLng, const wchar_t* centreLat,
                int isMain, const wchar_t* style, int autoAddress, const wchar_t* typeList, HMAP* map,
                int toolRight) {
  HOOK("MAP_InitMap", {double(mapType), double(zoom), double(isMain), double(autoAddress), double(toolRight)});
  if (map == nullptr) return MAP_ERR_PARAM;
  *map = nullptr;
  MapSettings settings;
  settings.mapType = mapType;
  settings.zoom = zoom;
  settings.isMain = isMain != 0;
  settings.hasCentre = ParseNumber(centreLng, &settings.centreLng) && ParseNumber(centreLat, &settings.centreLat);
  settings.mapTypes = TypeList(Text(typeList));
  auto view = MapView::Create(container, settings);
  if (view == nullptr) return MAP_ERR_HANDLE;
  *map = MapRegistry::Instance().AddMap(std::move(view));
  if (settings.isMain) Settings::SetMainMapType(mapType);
  return 0;
}

int MAP_FreeMap(HMAP map) {
  HOOK("MAP_FreeMap");
  return MapRegistry::Instance().RemoveMap(map) ? 0 : MAP_ERR_HANDLE;
}

int MAP_IsLoadComplete(HMAP map) {
  HOOK("MAP_IsLoadComplete");
  if (MapRegistry::Instance().FindMap(map) == nullptr) return MAP_ERR_HANDLE;
  return Basemap::Instance().Loaded() ? 0 : 1;
}

int MAP_MoveWnd(HMAP map) {
  HOOK("MAP_MoveWnd");
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr) return MAP_ERR_HANDLE;
  view->FollowContainer();
  return 0;
}

int MAP_ShowToolbar(HMAP map, int button, int show) {
  HOOK("MAP_ShowToolbar", {double(button), double(show)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr) return MAP_ERR_HANDLE;
  if (!view->Tools().Show(button, show != 0)) return MAP_ERR_PARAM;
  view->Changed();
  return 0;
}

int MAP_ChangeToolbar(HMAP map, int button, int state) {
  HOOK("MAP_ChangeToolbar", {double(button), double(state)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr) return MAP_ERR_HANDLE;
  if (!view->Tools().SetState(button, state)) return MAP_ERR_PARAM;
  view->Changed();
  return 0;
}

int MAP_SetClickMenuCB(HMAP map, void* user, MAP_ClickMenuCB callback) {
  HOOK("MAP_SetClickMenuCB");
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr) return MAP_ERR_HANDLE;
  view->SetCallbacks(callback, user);
  return 0;
}

int MAP_SetMapMarkerCB(HMAP map, void* user, MAP_MapMarkerCB callback) {
  HOOK("MAP_SetMapMarkerCB");
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr) return MAP_ERR_HANDLE;
  view->SetMarkerCallback(callback, user);
  return 0;
}

int MAP_SetTileSource(HMAP map, const wchar_t* source) {
  HOOK("MAP_SetTileSource");
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr) return MAP_ERR_HANDLE;
  return view->SetTileSource(ToUtf8(Text(source, 4096))) ? 0 : MAP_ERR_PARAM;
}

int MAP_InsertVehicle(HMAP map, int key) {
  HOOK("MAP_InsertVehicle", {double(key)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr) return MAP_ERR_HANDLE;
  return view->Scene().InsertVehicle(key) ? 0 : MAP_ERR_EXISTS;
}

int MAP_SetVehicleName(HMAP map, int key, const wchar_t* name) {
  HOOK("MAP_SetVehicleName", {double(key)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  Vehicle* vehicle = view == nullptr ? nullptr : view->Scene().FindVehicle(key);
  if (vehicle == nullptr) return MAP_ERR_HANDLE;
  AssignText(&vehicle->name, name);
  view->VehicleChanged(key, vehicle->placed, vehicle->at, vehicle->placed, vehicle->at);
  return 0;
}

int MAP_SetVehiIcon(HMAP map, int key, int kind) {
  HOOK("MAP_SetVehiIcon", {double(key), double(kind)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  Vehicle* vehicle = view == nullptr ? nullptr : view->Scene().FindVehicle(key);
  if (vehicle == nullptr) return MAP_ERR_HANDLE;
  vehicle->kind = kind;
  view->VehicleChanged(key, vehicle->placed, vehicle->at, vehicle->placed, vehicle->at);
  return 0;
}

int MAP_SetVehiMenu(HMAP map, int key, int item, const wchar_t* text, int hasSubItems) {
  HOOK("MAP_SetVehiMenu", {double(key), double(item), double(hasSubItems)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  Vehicle* vehicle = view == nullptr ? nullptr : view->Scene().FindVehicle(key);
  if (vehicle == nullptr) return MAP_ERR_HANDLE;
  if (item < 0 || item > 255) return MAP_ERR_PARAM;
  vehicle->menus.SetItem(view->Scene().VehicleMenuSets(), item, view->Scene().VehicleMenuTexts().Intern(TextView(text)),
                        hasSubItems != 0);
  return 0;
}

int MAP_SetVehiPopMenuName(HMAP map, int key, int item, int subItem, const wchar_t* text) {
  HOOK("MAP_SetVehiPopMenuName", {double(key), double(item), double(subItem)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  Vehicle* vehicle = view == nullptr ? nullptr : view->Scene().FindVehicle(key);
  if (vehicle == nullptr) return MAP_ERR_HANDLE;
  if (item < 0 || item > 255 || subItem < 0 || subItem > 254) return MAP_ERR_PARAM;
  const uint32_t id = view->Scene().VehicleMenuTexts().Intern(TextView(text));
  return vehicle->menus.SetSubItem(view->Scene().VehicleMenuSets(), item, subItem, id) ? 0 : MAP_ERR_PARAM;
}

int MAP_DelVehiPopMenu(HMAP map, int key, int item, int reserved) {
  HOOK("MAP_DelVehiPopMenu", {double(key), double(item)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  Vehicle* vehicle = view == nullptr ? nullptr : view->Scene().FindVehicle(key);
  if (vehicle == nullptr) return MAP_ERR_HANDLE;
  if (item >= 0 && item <= 255) vehicle->menus.RemoveItem(view->Scene().VehicleMenuSets(), item);
  return 0;
}

int MAP_UpdateVehicle(HMAP map, int key, const wchar_t* lng, const wchar_t* lat, int direction, int kind,
                      const wchar_t* text, const wchar_t* time, const wchar_t* balloonHtml) {
  HOOK("MAP_UpdateVehicle", {double(key), double(direction), double(kind)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  Vehicle* vehicle = view == nullptr ? nullptr : view->Scene().FindVehicle(key);
  if (vehicle == nullptr) return MAP_ERR_HANDLE;
  const WorldPoint before = vehicle->at;
  const bool wasPlaced = vehicle->placed;
  if (!Place(view, vehicle, lng, lat, direction)) return MAP_ERR_PARAM;
  vehicle->kind = kind;
  AssignText(&vehicle->speed, text);
  AssignText(&vehicle->time, time);
  vehicle->SetBalloon(ParsePopupHtml(Text(balloonHtml, kMaxText)));
  view->VehicleChanged(key, wasPlaced, before, vehicle->placed, vehicle->at);
  return 0;
}

int MAP_UpdateVehicleEx(HMAP map, int key, const wchar_t* lng, const wchar_t* lat, int direction, int image,
                        const wchar_t* speed, const wchar_t* time, const wchar_t* status, int reserved) {
  HOOK("MAP_UpdateVehicleEx", {double(key), double(direction), double(image)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  Vehicle* vehicle = view == nullptr ? nullptr : view->Scene().FindVehicle(key);
  if (vehicle == nullptr) return MAP_ERR_HANDLE;
  const WorldPoint before = vehicle->at;
  const bool wasPlaced = vehicle->placed;
  if (!Place(view, vehicle, lng, lat, direction)) return MAP_ERR_PARAM;
  vehicle->image = image;
  AssignText(&vehicle->speed, speed);
  AssignText(&vehicle->time, time);
  vehicle->SetStatus(status == nullptr ? std::wstring_view() : std::wstring_view(status, wcsnlen(status, kMaxText)));
  view->VehicleChanged(key, wasPlaced, before, vehicle->placed, vehicle->at);
  return 0;
}

int MAP_UpdateVehicleByList(HMAP map) {
  HOOK("MAP_UpdateVehicleByList");
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr) return MAP_ERR_HANDLE;
  view->Changed();
  return 0;
}

int MAP_SelectVehicle(HMAP map, int key) {
  HOOK("MAP_SelectVehicle", {double(key)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  Vehicle* vehicle = view == nullptr ? nullptr : view->Scene().FindVehicle(key);
  if (vehicle == nullptr) return MAP_ERR_HANDLE;
  view->SelectVehicle(*vehicle);
  return 0;
}

int MAP_DeleteVehicle(HMAP map, int key) {
  HOOK("MAP_DeleteVehicle", {double(key)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  const Vehicle* vehicle = view == nullptr ? nullptr : view->Scene().FindVehicle(key);
  if (vehicle == nullptr) return MAP_ERR_HANDLE;
  const bool placed = vehicle->placed;
  const WorldPoint at = vehicle->at;
  if (!view->Scene().DeleteVehicle(key)) return MAP_ERR_HANDLE;
  view->VehicleChanged(key, placed, at, false, at);
  return 0;
}

int MAP_SetClusterEnable(HMAP map, int off) {
  HOOK("MAP_SetClusterEnable", {double(off)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr) return MAP_ERR_HANDLE;
  view->SetClustering(off == 0);
  return 0;
}

int MAP_IsClusterEnable(HMAP map) {
  HOOK("MAP_IsClusterEnable");
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr) return MAP_ERR_HANDLE;
  return view->Clustering() ? 0 : 1;
}

int MAP_UpdateCluster(HMAP map) {
  HOOK("MAP_UpdateCluster");
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr) return MAP_ERR_HANDLE;
  view->Changed();
  return 0;
}

int MAP_InsertMarker(HMAP map, int* marker) {
  HOOK("MAP_InsertMarker");
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr || marker == nullptr) return view == nullptr ? MAP_ERR_HANDLE : MAP_ERR_PARAM;
  *marker = view->Scene().NewMarker();
  return 0;
}

int MAP_UpdateMarker(HMAP map, int handle, int kind, const wchar_t* name, const wchar_t* lngList,
                     const wchar_t* latList, int category, const wchar_t* colour, const wchar_t* popupHtml,
                     const wchar_t* label) {
  HOOK("MAP_UpdateMarker", {double(handle), double(kind), double(category)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  Marker* marker = view == nullptr ? nullptr : view->Scene().FindMarker(handle);
  if (marker == nullptr) return MAP_ERR_HANDLE;
  std::vector<double> lngs, lats;
  if (!ParseNumberList(Text(lngList, kMaxText), &lngs) || !ParseNumberList(Text(latList, kMaxText), &lats) ||
      lngs.size() != lats.size()) {
    return MAP_ERR_PARAM;
  }
  std::vector<WorldPoint> points;
  for (size_t i = 0; i < lngs.size(); ++i) {
    WorldPoint at{};
    if (!view->ToWorld(lngs[i], lats[i], &at)) return MAP_ERR_PARAM;
    points.push_back(at);
  }
  marker->kind = kind;
  marker->name = Text(name);
  marker->points = std::move(points);
  marker->colour = ParseColour(Text(colour), 0xFF3B82F6);
  marker->popup = ParsePopupHtml(Text(popupHtml, kMaxText));
  marker->label = Text(label);
  marker->defined = true;
  view->Changed();
  return 0;
}

int MAP_DeleteMarker(HMAP map, int handle) {
  HOOK("MAP_DeleteMarker", {double(handle)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr || !view->Scene().DeleteMarker(handle)) return MAP_ERR_HANDLE;
  view->Changed();
  return 0;
}

int MAP_SelectMarker(HMAP map, int handle) {
  HOOK("MAP_SelectMarker", {double(handle)});
  MapView* view = MapRegistry::Instance().FindMap(map);
  Marker* marker = view == nullptr ? nullptr : view->Scene().FindMarker(handle);
  if (marker == nullptr) return MAP_ERR_HANDLE;
  view->Scene().SetSelectedMarker(handle);
  view->Scene().SetSelectedVehicle(0);
  if (!marker->points.empty()) view->Locate(MiddleOf(marker->points));
  view->Changed();
  return 0;
}

int MAP_TKInsertTrack(HMAP map, int* track) {
  HOOK("MAP_TKInsertTrack");
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr || track == nullptr) return view == nullptr ? MAP_ERR_HANDLE : MAP_ERR_PARAM;
  *track = MapRegistry::Instance().AddTrack(view);
  view->Scene().AddTrack(*track);
  return 0;
}

int MAP_TKSetTrackColor(int track, const wchar_t* colour) {
  HOOK("MAP_TKSetTrackColor", {double(track)});
  MapView* view = nullptr;
  Track* found = FindTrack(track, &view);
  if (found == nullptr) return MAP_ERR_HANDLE;
  found->colour = ParseColour(Text(colour), found->colour);
  view->Changed();
  return 0;
}

int MAP_TKPushPoint(int track, const wchar_t* lng, const wchar_t* lat) {
  HOOK("MAP_TKPushPoint", {double(track)});
  MapView* view = nullptr;
  Track* found = FindTrack(track, &view);
  if (found == nullptr) return MAP_ERR_HANDLE;
  WorldPoint at{};
  if (!Position(view, lng, lat, &at)) return MAP_ERR_PARAM;
  found->pending.push_back(at);
  return 0;
}

int MAP_TKDrawPoint(int track) {
  HOOK("MAP_TKDrawPoint", {double(track)});
  MapView* view = nullptr;
  Track* found = FindTrack(track, &view);
  if (found == nullptr) return MAP_ERR_HANDLE;
  found->drawn.insert(found->drawn.end(), found->pending.begin(), found->pending.end());
  found->pending.clear();
  view->Changed();
  return 0;
}

int MAP_TKInsertMarker(int track, int key, int kind) {
  HOOK("MAP_TKInsertMarker", {double(track), double(key), double(kind)});
  Track* found = FindTrack(track, nullptr);
  if (found == nullptr) return MAP_ERR_HANDLE;
  TrackMarker& marker = found->markers[key];
  marker.key = key;
  marker.kind = kind;
  return 0;
}

int MAP_TKUpdateMarker(int track, int key, const wchar_t* name, const wchar_t* lng, const wchar_t* lat,
                       int direction, int kind, const wchar_t* reserved, const wchar_t* status, int show,
                       const wchar_t* speed, const wchar_t* time) {
  HOOK("MAP_TKUpdateMarker", {double(track), double(key), double(direction), double(kind), double(show)});
  MapView* view = nullptr;
  Track* found = FindTrack(track, &view);
  if (found == nullptr) return MAP_ERR_HANDLE;
  WorldPoint at{};
  if (!Position(view, lng, lat, &at)) return MAP_ERR_PARAM;
  TrackMarker& marker = found->markers[key];
  marker.key = key;
  marker.kind = kind;
  marker.direction = direction;
  marker.at = at;
  marker.placed = true;
  marker.show = show != 0;
  marker.name = Text(name);
  marker.status = Text(status, kMaxText);
  marker.speed = Text(speed);
  marker.time = Text(time);
  view->Changed();
  return 0;
}

int MAP_TKSelectMarker(int track, int key) {
  HOOK("MAP_TKSelectMarker", {double(track), double(key)});
  MapView* view = nullptr;
  Track* found = FindTrack(track, &view);
  if (found == nullptr) return MAP_ERR_HANDLE;
  found->selectedMarker = key;
  auto marker = found->markers.find(key);
  if (marker != found->markers.end() && marker->second.placed) view->CentreOn(marker->second.at);
  view->Changed();
  return 0;
}

int MAP_TKDeleteTrack(int track) {
  HOOK("MAP_TKDeleteTrack", {double(track)});
  MapView* view = MapRegistry::Instance().TrackMap(track);
  if (view == nullptr) return MAP_ERR_HANDLE;
  view->Scene().DeleteTrack(track);
  MapRegistry::Instance().RemoveTrack(track);
  view->Changed();
  return 0;
}

int MAP_ConvertGps(int from, double lng, double lat, int to, double* outLng, double* outLat) {
  HOOK("MAP_ConvertGps", {double(from), lng, lat, double(to)});
  if (outLng == nullptr || outLat == nullptr) return MAP_ERR_PARAM;
  auto system = [](int code) { return static_cast<datum::System>(code == 3 ? 1 : code); };
  datum::LngLat out{};
  if (!datum::Convert(system(from), {lng, lat}, system(to), &out)) return MAP_ERR_PARAM;
  *outLng = out.lng;
  *outLat = out.lat;
  return 0;
}

int MAP_OpenGeocoder(int kind, int cacheSize, int workers, HGEOCODER* geocoder) {
  HOOK("MAP_OpenGeocoder", {double(kind), double(cacheSize), double(workers)});
  if (geocoder == nullptr) return MAP_ERR_PARAM;
  *geocoder = MapRegistry::Instance().AddGeocoder(std::make_shared<Geocoder>(kind, cacheSize, workers));
  return 0;
}

int MAP_SetGeocoderCBEx(HGEOCODER geocoder, void* user, MAP_GeocoderCB callback) {
  HOOK("MAP_SetGeocoderCBEx");
  auto found = MapRegistry::Instance().FindGeocoder(geocoder);
  if (found == nullptr) return MAP_ERR_HANDLE;
  found->SetCallback(user, callback);
  return 0;
}

int MAP_SetMapHandle(HGEOCODER geocoder, HMAP map) {
  HOOK("MAP_SetMapHandle");
  auto found = MapRegistry::Instance().FindGeocoder(geocoder);
  if (found == nullptr || MapRegistry::Instance().FindMap(map) == nullptr) return MAP_ERR_HANDLE;
  found->SetMap(map);
  return 0;
}

int MAP_GeocoderAddress(HGEOCODER geocoder, const wchar_t* lng, const wchar_t* lat, void* request) {
  HOOK("MAP_GeocoderAddress");
  auto found = MapRegistry::Instance().FindGeocoder(geocoder);
  if (found == nullptr) return MAP_ERR_HANDLE;
  return found->Request(lng, lat, request) ? 0 : MAP_ERR_PARAM;
}

static int CopyAnswer(const std::wstring& text, wchar_t* out, int size) {
  if (out == nullptr || size <= 0) return MAP_ERR_PARAM;
  size_t n = std::min(text.size(), size_t(size - 1));
  std::wmemcpy(out, text.data(), n);
  out[n] = 0;
  return 0;
}

int MAP_GetCeoAddress(HGEOCODER geocoder, const wchar_t* lng, const wchar_t* lat, wchar_t* address, int size) {
  HOOK("MAP_GetCeoAddress", {double(size)});
  auto found = MapRegistry::Instance().FindGeocoder(geocoder);
  if (found == nullptr) return MAP_ERR_HANDLE;
  if (address == nullptr || size <= 0) return MAP_ERR_PARAM;
  GeoAnswer answer = found->Query(lng, lat);
  if (answer.code != 0) return answer.code;
  return CopyAnswer(answer.address, address, size);
}

int MAP_GetCeoCity(HGEOCODER geocoder, const wchar_t* lng, const wchar_t* lat, wchar_t* city, int size) {
  HOOK("MAP_GetCeoCity", {double(size)});
  auto found = MapRegistry::Instance().FindGeocoder(geocoder);
  if (found == nullptr) return MAP_ERR_HANDLE;
  if (city == nullptr || size <= 0) return MAP_ERR_PARAM;
  GeoAnswer answer = found->Query(lng, lat);
  if (answer.code != 0) return answer.code;
  return CopyAnswer(answer.city.empty() ? answer.address : answer.city, city, size);
}

int MAP_CloseGeocoder(HGEOCODER geocoder) {
  HOOK("MAP_CloseGeocoder");
  return MapRegistry::Instance().RemoveGeocoder(geocoder) ? 0 : MAP_ERR_HANDLE;
}

}  // extern "C"

namespace vuzhook {

HWND MapWindow(HMAP map) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  return view == nullptr ? nullptr : view->Window();
}

int Zoom(HMAP map) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  return view == nullptr ? -1 : view->Zoom();
}

bool Centre(HMAP map, double* lng, double* lat) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr) return false;
  double x, y;
  Unproject(view->Centre(), &x, &y);
  datum::LngLat out{};
  datum::Convert(datum::kWgs84, {x, y}, view->System(), &out);
  *lng = out.lng;
  *lat = out.lat;
  return true;
}

bool ClientPoint(HMAP map, double lng, double lat, POINT* at) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  WorldPoint world{};
  if (view == nullptr || !view->ToWorld(lng, lat, &world)) return false;
  Viewport port = view->View();
  *at = {LONG(std::lround(port.ScreenX(world))), LONG(std::lround(port.ScreenY(world)))};
  return true;
}

bool GroundPoint(HMAP map, double lng, double lat, POINT* at) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view == nullptr) return false;
  const WorldPoint world = Project(lng, lat);
  Viewport port = view->View();
  *at = {LONG(std::lround(port.ScreenX(world))), LONG(std::lround(port.ScreenY(world)))};
  return true;
}

bool VehiclePoint(HMAP map, int key, POINT* at) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  Vehicle* vehicle = view == nullptr ? nullptr : view->Scene().FindVehicle(key);
  if (vehicle == nullptr || !vehicle->placed) return false;
  Viewport port = view->View();
  *at = {LONG(std::lround(port.ScreenX(vehicle->at))), LONG(std::lround(port.ScreenY(vehicle->at)))};
  return true;
}

int SelectedVehicle(HMAP map) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  return view == nullptr ? 0 : view->Scene().SelectedVehicle();
}

std::wstring VehicleStatus(HMAP map, int key) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  const Vehicle* vehicle = view == nullptr ? nullptr : view->Scene().FindVehicle(key);
  return vehicle == nullptr ? std::wstring() : vehicle->Status();
}

std::wstring VehicleSpeedAndTime(HMAP map, int key) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  const Vehicle* vehicle = view == nullptr ? nullptr : view->Scene().FindVehicle(key);
  return vehicle == nullptr ? std::wstring() : FromUtf8(vehicle->speed + " " + vehicle->time);
}

int SelectedMarker(HMAP map) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  return view == nullptr ? 0 : view->Scene().SelectedMarker();
}

bool ToolButtonPoint(HMAP map, int button, POINT* at) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  int x = 0, y = 0;
  if (view == nullptr || !view->Tools().Centre(button, &x, &y)) return false;
  *at = {x, y};
  return true;
}

unsigned MenuCommand(int item, int subItem) { return kMenuBase + item * 256 + subItem + 1; }

int ClusterCount(HMAP map) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  return view == nullptr ? -1 : int(view->Scene().ClusterCount());
}

std::vector<std::string> Labels(HMAP map) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  return view == nullptr ? std::vector<std::string>() : view->DrawnLabels();
}

int TrackPointCount(int track) {
  Track* found = FindTrack(track, nullptr);
  return found == nullptr ? -1 : int(found->drawn.size());
}

void RenderFrame(HMAP map) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view != nullptr) view->Render();
}

void DropTiles(HMAP map) {
  MapView* view = MapRegistry::Instance().FindMap(map);
  if (view != nullptr) view->DropTiles();
}

void SetGeocoderTimeout(int ms) { Settings::SetGeocoderTimeout(ms); }
void SetPinFile(const std::string& path) { Settings::SetPinFile(path); }

}  // namespace vuzhook

// Test hook of the map library: records every call, lets a test script a
// call's result, and reads what a map shows without reading pixels.
#pragma once

#include <string>
#include <vector>

#include "vuzedar.h"

#define VUZEDAR_HOOK_API __attribute__((visibility("default")))

namespace vuzhook {

// Each call as its name followed by its number arguments, blank-separated,
// e.g. "MAP_ShowToolbar 4 0". The newest 20,000 are kept.
VUZEDAR_HOOK_API std::vector<std::string> Calls();
VUZEDAR_HOOK_API void ClearCalls();
// The named call returns `result` without doing anything until cleared.
VUZEDAR_HOOK_API void SetResult(const std::string& call, int result);
VUZEDAR_HOOK_API void ClearResults();
// The library's log lines (bad tiles, failed fetches, geocoder failures).
VUZEDAR_HOOK_API std::vector<std::string> LogLines();
VUZEDAR_HOOK_API void ClearLog();

// Blocks until the offline basemap has been read (or found missing);
// returns its error text, empty when it was read.
VUZEDAR_HOOK_API std::string WaitForBasemap();
VUZEDAR_HOOK_API HWND MapWindow(HMAP map);
VUZEDAR_HOOK_API int Zoom(HMAP map);
// Centre in the map's coordinate system.
VUZEDAR_HOOK_API bool Centre(HMAP map, double* lng, double* lat);
// Where a position of the map's system, or a vehicle, is in the window.
VUZEDAR_HOOK_API bool ClientPoint(HMAP map, double lng, double lat, POINT* at);
VUZEDAR_HOOK_API bool VehiclePoint(HMAP map, int key, POINT* at);
// Where a WGS-84 position, the datum the tiles are drawn in, is in the window.
VUZEDAR_HOOK_API bool GroundPoint(HMAP map, double lng, double lat, POINT* at);
VUZEDAR_HOOK_API int SelectedVehicle(HMAP map);
// The status text a vehicle's balloon shows; empty for an unknown key.
VUZEDAR_HOOK_API std::wstring VehicleStatus(HMAP map, int key);
// The speed and time texts a vehicle's balloon shows, joined by a blank.
VUZEDAR_HOOK_API std::wstring VehicleSpeedAndTime(HMAP map, int key);
VUZEDAR_HOOK_API int SelectedMarker(HMAP map);
// The centre of a toolbar button as last drawn; false when hidden.
VUZEDAR_HOOK_API bool ToolButtonPoint(HMAP map, int button, POINT* at);
// The command id a vehicle's pop-up menu gives for an item and sub-item.
VUZEDAR_HOOK_API unsigned MenuCommand(int item, int subItem);
// Clusters drawn by the last frame.
VUZEDAR_HOOK_API int ClusterCount(HMAP map);
// The basemap's place names drawn by the last frame, in drawing order.
VUZEDAR_HOOK_API std::vector<std::string> Labels(HMAP map);
VUZEDAR_HOOK_API int TrackPointCount(int track);
// Draws one full frame at once (also what a paint does), for benchmarks.
VUZEDAR_HOOK_API void RenderFrame(HMAP map);
// Forgets the map's drawn basemap tiles and names, so the next frame draws them anew.
VUZEDAR_HOOK_API void DropTiles(HMAP map);
VUZEDAR_HOOK_API void SetGeocoderTimeout(int ms);
// The file of pinned server certificates the geocoder trusts the server by.
VUZEDAR_HOOK_API void SetPinFile(const std::string& path);

}  // namespace vuzhook

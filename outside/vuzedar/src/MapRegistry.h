// The library's handles: maps, tracks (which name their map) and geocoders.
// Handles are checked on every call, so a stale one fails instead of crashing.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "Geocoder.h"
#include "MapView.h"

namespace vuz {

class MapRegistry {
 public:
  static MapRegistry& Instance();

  HMAP AddMap(std::unique_ptr<MapView> view);
  MapView* FindMap(HMAP map);
  // Also forgets the map's tracks.
  std::unique_ptr<MapView> RemoveMap(HMAP map);
  int AddTrack(MapView* view);
  MapView* TrackMap(int track);
  void RemoveTrack(int track);

  HGEOCODER AddGeocoder(std::shared_ptr<Geocoder> geocoder);
  std::shared_ptr<Geocoder> FindGeocoder(HGEOCODER geocoder);
  std::shared_ptr<Geocoder> RemoveGeocoder(HGEOCODER geocoder);
  // Frees every map and geocoder (process shut-down).
  void Clear();

 private:
  std::mutex lock_;
  std::map<HMAP, std::unique_ptr<MapView>> maps_;
  std::map<int, MapView*> tracks_;
  int nextTrack_ = 1;
  std::map<HGEOCODER, std::shared_ptr<Geocoder>> geocoders_;
};

}  // namespace vuz

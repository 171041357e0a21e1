#include "MapRegistry.h"

namespace vuz {

MapRegistry& MapRegistry::Instance() {
  static MapRegistry registry;
  return registry;
}

HMAP MapRegistry::AddMap(std::unique_ptr<MapView> view) {
  std::lock_guard<std::mutex> guard(lock_);
  HMAP handle = view.get();
  maps_[handle] = std::move(view);
  return handle;
}

MapView* MapRegistry::FindMap(HMAP map) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = maps_.find(map);
  return found == maps_.end() ? nullptr : found->second.get();
}

std::unique_ptr<MapView> MapRegistry::RemoveMap(HMAP map) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = maps_.find(map);
  if (found == maps_.end()) return nullptr;
  std::unique_ptr<MapView> view = std::move(found->second);
  maps_.erase(found);
  std::erase_if(tracks_, [&](const auto& entry) { return entry.second == view.get(); });
  return view;
}

int MapRegistry::AddTrack(MapView* view) {
  std::lock_guard<std::mutex> guard(lock_);
  int track = nextTrack_++;
  tracks_[track] = view;
  return track;
}

MapView* MapRegistry::TrackMap(int track) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = tracks_.find(track);
  return found == tracks_.end() ? nullptr : found->second;
}

void MapRegistry::RemoveTrack(int track) {
  std::lock_guard<std::mutex> guard(lock_);
  tracks_.erase(track);
}

HGEOCODER MapRegistry::AddGeocoder(std::shared_ptr<Geocoder> geocoder) {
  std::lock_guard<std::mutex> guard(lock_);
  HGEOCODER handle = geocoder.get();
  geocoders_[handle] = std::move(geocoder);
  return handle;
}

std::shared_ptr<Geocoder> MapRegistry::FindGeocoder(HGEOCODER geocoder) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = geocoders_.find(geocoder);
  return found == geocoders_.end() ? nullptr : found->second;
}

std::shared_ptr<Geocoder> MapRegistry::RemoveGeocoder(HGEOCODER geocoder) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = geocoders_.find(geocoder);
  if (found == geocoders_.end()) return nullptr;
  auto removed = std::move(found->second);
  geocoders_.erase(found);
  return removed;
}

void MapRegistry::Clear() {
  std::map<HMAP, std::unique_ptr<MapView>> maps;
  std::map<HGEOCODER, std::shared_ptr<Geocoder>> geocoders;
  {
    std::lock_guard<std::mutex> guard(lock_);
    maps.swap(maps_);
    geocoders.swap(geocoders_);
    tracks_.clear();
  }
}

}  // namespace vuz

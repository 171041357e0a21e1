#include "TileCache.h"

namespace vuz {

TileCache::~TileCache() { Clear(); }

cairo_surface_t* TileCache::Find(int z, int x, int y) {
  auto found = entries_.find(Key(z, x, y));
  if (found == entries_.end()) return nullptr;
  ages_.splice(ages_.begin(), ages_, found->second.age);
  return found->second.surface;
}

void TileCache::Put(int z, int x, int y, cairo_surface_t* surface) {
  uint64_t key = Key(z, x, y);
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    cairo_surface_destroy(found->second.surface);
    found->second.surface = surface;
    ages_.splice(ages_.begin(), ages_, found->second.age);
    return;
  }
  ages_.push_front(key);
  entries_[key] = {surface, ages_.begin()};
  while (entries_.size() > capacity_) {
    auto oldest = entries_.find(ages_.back());
    cairo_surface_destroy(oldest->second.surface);
    entries_.erase(oldest);
    ages_.pop_back();
  }
}

void TileCache::Clear() {
  for (auto& [key, entry] : entries_) cairo_surface_destroy(entry.surface);
  entries_.clear();
  ages_.clear();
}

}  // namespace vuz

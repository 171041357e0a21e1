// Rendered tiles as cairo surfaces, the least recently used dropped first.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

namespace vuz {

class TileCache {
 public:
  explicit TileCache(size_t capacity) : capacity_(capacity) {}
  ~TileCache();
  TileCache(const TileCache&) = delete;
  TileCache& operator=(const TileCache&) = delete;

  // The cached surface (now the most recent) or null.
  cairo_surface_t* Find(int z, int x, int y);
  // Takes the surface's reference.
  void Put(int z, int x, int y, cairo_surface_t* surface);
  void Clear();
  size_t Size() const { return entries_.size(); }

 private:
  static uint64_t Key(int z, int x, int y) {
    return (uint64_t(uint32_t(z)) << 48) ^ (uint64_t(uint32_t(x)) << 24) ^ uint64_t(uint32_t(y));
  }
  struct Entry {
    cairo_surface_t* surface;
    std::list<uint64_t>::iterator age;
  };
  size_t capacity_;
  std::list<uint64_t> ages_;  // most recent first
  std::unordered_map<uint64_t, Entry> entries_;
};

}  // namespace vuz

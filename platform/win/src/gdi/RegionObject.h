// A region handle's object.
#pragma once

#include <mutex>

#include "GdiObject.h"
#include "Region.h"

namespace qw::gdi {

class RegionObject : public GdiObject {
 public:
  explicit RegionObject(Region region) : GdiObject(OBJ_REGION), region_(std::move(region)) {}
  Region Get() const {
    std::lock_guard lock(mutex_);
    return region_;
  }
  void Set(Region region) {
    std::lock_guard lock(mutex_);
    region_ = std::move(region);
  }

 private:
  mutable std::mutex mutex_;
  Region region_;
};

// The region behind a handle, or false for a stale one.
bool ReadRegion(HRGN handle, Region* region);

}  // namespace qw::gdi

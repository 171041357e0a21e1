// The one door to the fence pools: fences are taken by type and given back.
#pragma once

#include "Fence.h"

class CFenceFactory {
 public:
  virtual ~CFenceFactory() = default;

  static CFenceFactory& Instance();
  // FENCE_POLYGON, FENCE_CIRCLE or FENCE_LINE; null for any other type.
  CFence* CreateFence(int type);
  // Gives the fence back to the pool of its current type.
  void ReleaseFence(CFence* fence);
};

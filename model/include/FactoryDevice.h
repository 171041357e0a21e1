// The only place where devices are made and destroyed.
#pragma once

#include "DevBase.h"
#include "StaticObject.h"

class CFactoryDevice : public CStaticObject<CFactoryDevice> {
 public:
  enum { DEV_TYPE_DVS = 3 };

  static CDevBase* Create(int devType);
  // Faults in the memory of at least `count` more objects ahead of a large
  // load; answers how many it made ready (whole slabs of the pool).
  static int Prepare(int count);
  static void Destroy(CDevBase* device);
};

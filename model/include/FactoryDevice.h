// The only place where devices are made and destroyed.
#pragma once

#include "DevBase.h"
#include "StaticObject.h"

class CFactoryDevice : public CStaticObject<CFactoryDevice> {
 public:
  enum { DEV_TYPE_DVS = 3 };

  static CDevBase* Create(int devType);
  // Faults in the memory of `count` more objects ahead of a large load.
  static void Prepare(int count);
  static void Destroy(CDevBase* device);
};

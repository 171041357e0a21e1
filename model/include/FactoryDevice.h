// The only place where devices are made and destroyed.
#pragma once

#include "DevBase.h"
#include "StaticObject.h"

class CFactoryDevice : public CStaticObject<CFactoryDevice> {
 public:
  enum { DEV_TYPE_DVS = 3 };

  static CDevBase* Create(int devType);
  static void Destroy(CDevBase* device);
};

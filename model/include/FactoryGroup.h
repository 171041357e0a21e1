// The only place where group nodes are made and destroyed.
#pragma once

#include "DevGroup.h"
#include "StaticObject.h"

class CFactoryGroup : public CStaticObject<CFactoryGroup> {
 public:
  static CDevGroup* Create();
  static void Destroy(CDevGroup* group);
};

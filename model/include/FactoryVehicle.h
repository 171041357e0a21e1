// The only place where vehicles are made and destroyed.
#pragma once

#include "StaticObject.h"
#include "VehicleBase.h"

class CFactoryVehicle : public CStaticObject<CFactoryVehicle> {
 public:
  static CVehicleBase* Create(int devType);
  // Faults in the memory of at least `count` more objects ahead of a large
  // load; answers how many it made ready (whole slabs of the pool).
  static int Prepare(int count);
  static void Destroy(CVehicleBase* vehicle);
};

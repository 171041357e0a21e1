// The only place where vehicles are made and destroyed.
#pragma once

#include "StaticObject.h"
#include "VehicleBase.h"

class CFactoryVehicle : public CStaticObject<CFactoryVehicle> {
 public:
  static CVehicleBase* Create(int devType);
  // Faults in the memory of `count` more objects ahead of a large load.
  static void Prepare(int count);
  static void Destroy(CVehicleBase* vehicle);
};

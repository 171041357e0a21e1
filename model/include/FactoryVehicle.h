// The only place where vehicles are made and destroyed.
#pragma once

#include "StaticObject.h"
#include "VehicleBase.h"

class CFactoryVehicle : public CStaticObject<CFactoryVehicle> {
 public:
  static CVehicleBase* Create(int devType);
  static void Destroy(CVehicleBase* vehicle);
};

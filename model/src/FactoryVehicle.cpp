#include "FactoryVehicle.h"

#include <new>

CVehicleBase* CFactoryVehicle::Create(int) { return new (std::nothrow) CVehicleBase; }

void CFactoryVehicle::Destroy(CVehicleBase* vehicle) { delete vehicle; }

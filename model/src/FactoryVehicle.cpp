#include "FactoryVehicle.h"

#include <new>

#include "BlockPool.h"

namespace {

// Never destroyed: registries that outlive it give their vehicles back at exit.
CBlockPool& VehiclePool() {
  static auto* pool = new CBlockPool(sizeof(CVehicleBase), alignof(CVehicleBase));
  return *pool;
}

}  // namespace

CVehicleBase* CFactoryVehicle::Create(int) {
  void* block = VehiclePool().Allocate();
  return block != nullptr ? new (block) CVehicleBase : nullptr;
}

void CFactoryVehicle::Destroy(CVehicleBase* vehicle) {
  if (vehicle == nullptr) return;
  void* block = dynamic_cast<void*>(vehicle);
  vehicle->~CVehicleBase();
  VehiclePool().Free(block);
}


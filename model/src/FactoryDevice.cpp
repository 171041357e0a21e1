#include "FactoryDevice.h"

#include <algorithm>
#include <new>

#include "BlockPool.h"
#include "DevDvs.h"
#include "DevMDVR.h"

namespace {

// One block size fits both device classes. Never destroyed: registries that
// outlive it give their devices back at exit.
CBlockPool& DevicePool() {
  static auto* pool = new CBlockPool(std::max(sizeof(CDevDvs), sizeof(CDevMDVR)),
                                     std::max(alignof(CDevDvs), alignof(CDevMDVR)));
  return *pool;
}

}  // namespace

CDevBase* CFactoryDevice::Create(int devType) {
  void* block = DevicePool().Allocate();
  if (block == nullptr) return nullptr;
  if (devType == DEV_TYPE_DVS) return new (block) CDevDvs;
  return new (block) CDevMDVR;
}

void CFactoryDevice::Destroy(CDevBase* device) {
  if (device == nullptr) return;
  void* block = dynamic_cast<void*>(device);
  device->~CDevBase();
  DevicePool().Free(block);
}


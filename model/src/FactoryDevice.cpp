#include "FactoryDevice.h"

#include <new>

#include "DevDvs.h"
#include "DevMDVR.h"

CDevBase* CFactoryDevice::Create(int devType) {
  if (devType == DEV_TYPE_DVS) return new (std::nothrow) CDevDvs;
  return new (std::nothrow) CDevMDVR;
}

void CFactoryDevice::Destroy(CDevBase* device) { delete device; }

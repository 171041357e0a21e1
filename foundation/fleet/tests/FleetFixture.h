// Vehicles and devices registered in the process-wide registries, and a
// language file whose texts are "T<number>". The registries only grow, so
// every key is unique across the test program.
#pragma once

#include <afx.h>

#include <string>
#include <vector>

#include "DevBase.h"
#include "VehicleBase.h"

namespace fleetfix {

struct Fleet {
  CVehicleBase* vehicle;
  CDevBase* device;
  std::string devIdno;
};

std::string UniqueIdno(const char* stem);
// A vehicle with one device carrying every named channel.
Fleet AddVehicle(const char* name, const std::vector<const char*>& channelNames);
void UseLanguage();
CString T(int id);
// A fresh folder below the temporary folder, with a trailing backslash.
CString TempFolder();

}  // namespace fleetfix

// Fleet objects registered in the process-wide registries for tests. Every
// key is unique across the test program, since the registries only grow.
#pragma once

#include <atlstr.h>

#include <string>

#include "DevBase.h"
#include "VehicleBase.h"

namespace fleettest {

struct Fleet {
  CVehicleBase* vehicle;
  CDevBase* device;
};

// A unique IDNO with the given stem.
std::string UniqueIdno(const char* stem);
int UniqueDevId();
// A vehicle with one device of the given type, registered like the loader
// does it; the device IDNO equals the vehicle IDNO.
Fleet AddVehicle(const std::string& idno, int devType = 1, int online = 0, const char* name = nullptr);
CDevBase* AddDevice(CVehicleBase* vehicle, const std::string& devIdno, int devType = 1, int online = 0);
// A language file with the texts the status texts and tips use: "T<number>".
void UseFleetLanguage();
CString T(int id);

}  // namespace fleettest

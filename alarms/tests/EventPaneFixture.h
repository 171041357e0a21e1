// Vehicles of the process-wide registry for the event pane's tests, and a
// main window with the main-thread task pool.
#pragma once

#include "VehicleBase.h"
#include "qt/FleetFixture.h"

namespace eventtest {

// A registered vehicle with one device; ids are unique in the process.
inline CVehicleBase* AddVehicle(const char* name, int online = 1) {
  qt::FleetVehicle wanted;
  wanted.online = online;
  return qt::AddFleetVehicle(name, wanted);
}

}  // namespace eventtest

using EventPaneFixture = qt::MainWindowFixture;

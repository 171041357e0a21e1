// The sim fleet of the record search tests and screenshots: one vehicle with
// one four-channel device, IDNO "42001".
#pragma once

#include <string>

#include "MediaServer.h"

inline qorvisim::Fleet RecordFleet(const std::string& plate) {
  qorvisim::Fleet fleet;
  qorvisim::SimVehicle vehicle;
  vehicle.id = 1;
  vehicle.plate = plate;
  qorvisim::SimDevice device;
  device.id = 1;
  device.idno = "42001";
  device.channels = 4;
  device.sim = "13800004201";
  vehicle.devices.push_back(device);
  fleet.vehicles.push_back(vehicle);
  return fleet;
}

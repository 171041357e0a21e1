// The client's vehicles for the sim's fleet, for the file-task window tests.
#pragma once

#include <string>
#include <vector>

#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/SimLogin.h"

// Every vehicle of the sim's fleet as the client knows it, its first device
// online; added to the registry when the login did not load it.
inline std::vector<CVehicleBase*> OnlineFleetVehicles(qt::SimLogin& login) {
  std::vector<CVehicleBase*> vehicles;
  for (const auto& simVehicle : login.GetFleet().vehicles) {
    const std::string& idno = simVehicle.devices[0].idno;
    login.Sim().SetOnline(idno, true);
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
    if (vehicle == nullptr) vehicle = qt::AddFleetVehicle(simVehicle.plate.c_str(), {.online = 1, .idno = idno.c_str()});
    vehicles.push_back(vehicle);
  }
  return vehicles;
}

// The running-state channel that the device pane feeds carries every kind of
// device an in-process qorvi-sim serves: each kind's pushed state reaches its
// vehicle, which the monitored rows, the tree and the map show.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DevTreeFixture.h"
#include "DlgPaneDev.h"
#include "Fleet.h"
#include "SimServer.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VehicleRunning.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"

namespace {

using namespace std::chrono_literals;
using devtreetest::AddGroup;

class RunningStateSimTest : public DevTreeFixture {
 protected:
  RunningStateSimTest() : DevTreeFixture(REAL_CLOCK) {}
};

bool HasPushedState(CVehicleBase* vehicle) {
  const _GPSVehicleState* state = vehicle->GetGpsState();
  return state != nullptr && state->Gps.Time.Day() != 0;
}

TEST_F(RunningStateSimTest, EveryKindOfDevicePushesItsStateToItsVehicle) {
  // Ten vehicles: one of each kind of main device the sim serves.
  qt::SimLogin login("running-state", 10, 84);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  const int group = AddGroup(0, "!Running Kinds Co")->GetInfo()->nID;
  struct Watched {
    int devType;
    CVehicleBase* vehicle;
  };
  std::vector<Watched> watched;
  std::set<int> kinds;
  for (const qorvisim::SimVehicle& simVehicle : login.GetFleet().vehicles) {
    const qorvisim::SimDevice& device = simVehicle.devices.front();
    if (!kinds.insert(device.type).second) continue;
    qt::FleetVehicle wanted;
    wanted.groupId = group;
    wanted.online = 1;
    wanted.devType = device.type;
    wanted.idno = device.idno.c_str();
    watched.push_back({device.type, qt::AddFleetVehicle(simVehicle.plate.c_str(), wanted)});
  }
  ASSERT_EQ((std::set<int>{1, 2, 3, 6, 7, 8, 12}), kinds);

  CVehicleRunning* running = CVehicleRunning::GetInstance();
  ASSERT_EQ(0, running->Start());
  CDlgPaneDev pane(&host_);
  ASSERT_TRUE(pane.Create(CDlgPaneDev::IDD, &host_));
  pane.LoadDevInfo();
  qt::PumpUntilIdle();

  // The server pushes once a second what the channel watches.
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  const auto allPushed = [&] {
    for (const Watched& entry : watched) {
      if (!HasPushedState(entry.vehicle)) return false;
    }
    return true;
  };
  while (!allPushed() && std::chrono::steady_clock::now() < deadline) {
    login.Sim().Tick(1.0);
    qt::PumpUntilIdle();
    std::this_thread::sleep_for(50ms);
  }
  for (const Watched& entry : watched) {
    EXPECT_TRUE(HasPushedState(entry.vehicle)) << "device type " << entry.devType;
  }

  running->Stop();
  pane.DestroyWindow();
  RunTasks();
}

}  // namespace

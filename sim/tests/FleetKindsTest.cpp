// The fleets the sim serves hold a terminal of every kind the client offers
// its own commands for, vehicles with two devices, and vehicle ids unlike
// their devices' ids.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Fleet.h"
#include "TestDataDir.h"

namespace {

using qorvisim::Fleet;
using qorvisim::SimDevice;

bool Bit(const SimDevice& device, int bit) { return ((device.flags >> bit) & 1) != 0; }

// What the client's menus and windows branch on, one capability a row.
const struct {
  const char* capability;
  std::function<bool(const SimDevice&)> has;
} kCapabilities[] = {
    {"recorder with video", [](const SimDevice& d) { return d.type == 1 && Bit(d, 0); }},
    {"second talk-back module", [](const SimDevice& d) { return Bit(d, 4); }},
    {"text messages", [](const SimDevice& d) { return Bit(d, 3) && !d.sim.empty(); }},
    {"oil and power control", [](const SimDevice& d) { return Bit(d, 1) && Bit(d, 2); }},
    {"motion detection", [](const SimDevice& d) { return d.protocol == 1 && Bit(d, 0); }},
    {"recording on the device", [](const SimDevice& d) { return d.factoryType == 4; }},
    {"special model", [](const SimDevice& d) { return d.protocol == 1 && d.factoryType == 7; }},
    {"fuel sensor", [](const SimDevice& d) { return Bit(d, 7); }},
    {"engine speed", [](const SimDevice& d) { return Bit(d, 9); }},
    {"video server", [](const SimDevice& d) { return d.type == 3; }},
    {"upgrade notices", [](const SimDevice& d) { return d.protocol == 6; }},
    {"two disks", [](const SimDevice& d) { return d.diskType == 3; }},
    {"tracking only", [](const SimDevice& d) { return d.flags == 0; }},
};

void ExpectEveryKind(const Fleet& fleet) {
  for (const auto& capability : kCapabilities) {
    bool found = false;
    for (const auto& vehicle : fleet.vehicles) {
      for (const SimDevice& device : vehicle.devices) found = found || capability.has(device);
    }
    EXPECT_TRUE(found) << capability.capability;
  }
  int twoDevices = 0, idsDiffer = 0;
  for (const auto& vehicle : fleet.vehicles) {
    if (vehicle.devices.size() == 2) ++twoDevices;
    if (vehicle.id != vehicle.devices.front().id) ++idsDiffer;
  }
  EXPECT_GT(twoDevices, 0);
  EXPECT_GT(idsDiffer, static_cast<int>(fleet.vehicles.size()) / 2);
}

TEST(FleetKinds, GeneratedAndDefaultFleetsHoldEveryKindOfTerminal) {
  {
    SCOPED_TRACE("generated");
    ExpectEveryKind(Fleet::Generate(30, 7, ""));
  }
  {
    SCOPED_TRACE("default");
    std::string error;
    const auto fleet = Fleet::Load(std::string(QORVI_TEST_DATA_DIR) + "/../fleets/default.json", &error);
    ASSERT_TRUE(fleet) << error;
    ExpectEveryKind(*fleet);
  }
}

TEST(FleetKinds, TheCapabilitiesSurviveTheFleetFile) {
  const Fleet generated = Fleet::Generate(10, 3, "");
  std::string error;
  const auto reread = Fleet::Parse(generated.ToJson(), &error);
  ASSERT_TRUE(reread) << error;
  ASSERT_EQ(generated.vehicles.size(), reread->vehicles.size());
  for (size_t v = 0; v < generated.vehicles.size(); ++v) {
    const SimDevice& before = generated.vehicles[v].devices.front();
    const SimDevice& after = reread->vehicles[v].devices.front();
    SCOPED_TRACE(before.idno);
    EXPECT_EQ(before.type, after.type);
    EXPECT_EQ(before.flags, after.flags);
    EXPECT_EQ(before.protocol, after.protocol);
    EXPECT_EQ(before.factoryType, after.factoryType);
    EXPECT_EQ(before.factoryDevType, after.factoryDevType);
    EXPECT_EQ(before.diskType, after.diskType);
  }
}

}  // namespace

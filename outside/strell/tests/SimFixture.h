// A media server of the sim with one small device on a free loopback port.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "MediaServer.h"
#include "RecordArchive.h"
#include "strell_testhook.h"

inline qorvisim::Fleet SmallFleet() {
  qorvisim::Fleet fleet;
  qorvisim::SimVehicle vehicle;
  vehicle.id = 1;
  vehicle.plate = "A12345";
  qorvisim::SimDevice device;
  device.id = 1;
  device.idno = "10001";
  device.channels = 4;
  device.sim = "13800000001";
  vehicle.devices.push_back(device);
  device.id = 2;
  device.idno = "10002";
  vehicle.devices.push_back(device);
  fleet.vehicles.push_back(vehicle);
  return fleet;
}

class SimFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    qorvisim::MediaSettings settings;
    settings.mainWidth = 96;
    settings.mainHeight = 64;
    settings.subWidth = 64;
    settings.subHeight = 48;
    settings.clipFrames = 10;
    settings.gop = 5;
    settings.startTime = qorvisim::EndOfDay(std::time(nullptr));  // all of today's files recorded
    server_ = std::make_unique<qorvisim::MediaServer>(SmallFleet(), settings);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    server_->Passes()->Grant("media-test", 0);
    StrellHookSetServer("127.0.0.1", server_->Port(), server_->Fingerprint().c_str(), "media-test");
  }

  std::unique_ptr<qorvisim::MediaServer> server_;
};

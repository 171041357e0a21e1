// A sim media server with one four-channel device (IDNO "42001") for the
// tests of searches, playbacks and downloads, and a window that collects
// what they post.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "MediaServer.h"
#include "qt/MessageRecorder.h"
#include "strell_testhook.h"

class MediaSimFixture : public ::testing::Test {
 protected:
  static qorvisim::Fleet OneDeviceFleet() {
    qorvisim::Fleet fleet;
    qorvisim::SimVehicle vehicle;
    vehicle.id = 1;
    vehicle.plate = "R42";
    qorvisim::SimDevice device;
    device.id = 1;
    device.idno = "42001";
    device.channels = 4;
    device.sim = "13800004201";
    vehicle.devices.push_back(device);
    fleet.vehicles.push_back(vehicle);
    return fleet;
  }

  void SetUp() override {
    qorvisim::MediaSettings settings;
    settings.mainWidth = 96;
    settings.mainHeight = 64;
    settings.clipFrames = 10;
    settings.gop = 5;
    server_ = std::make_unique<qorvisim::MediaServer>(OneDeviceFleet(), settings);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    StrellHookSetServer("127.0.0.1", server_->Port());
  }

  static std::tm Today() {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    return today;
  }

  std::unique_ptr<qorvisim::MediaServer> server_;
  qt::MessageRecorder owner_;
};

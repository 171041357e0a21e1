// A sim media server with one four-channel device (IDNO "42001") for the
// tests of searches, playbacks and downloads, and a window that collects
// what they post.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "MediaServer.h"
#include "RecordArchive.h"
#include "RecFileItem.h"
#include "RecordFleet.h"
#include "TodaysFiles.h"
#include "Search.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/MessageRecorder.h"
#include "strell_testhook.h"

class MediaSimFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    qorvisim::MediaSettings settings;
    settings.mainWidth = 96;
    settings.mainHeight = 64;
    settings.clipFrames = 10;
    settings.gop = 5;
    settings.startTime = qorvisim::EndOfDay(std::time(nullptr));  // all of today's files recorded
    server_ = std::make_unique<qorvisim::MediaServer>(RecordFleet("R42"), settings);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    server_->Passes()->Grant("media-test", 0);
    StrellHookSetServer("127.0.0.1", server_->Port(), server_->Fingerprint().c_str(), "media-test");
  }

  static std::tm Today() {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    return today;
  }

  // The client's vehicle "R42" of the sim's device, added once.
  static CVehicleBase* RecordVehicle() {
    static CVehicleBase* vehicle = [] {
      qt::FleetVehicle wanted;
      wanted.idno = "42001";
      wanted.channels = 4;
      return qt::AddFleetVehicle("R42", wanted);
    }();
    return vehicle;
  }

  // Today's files of that type on the device "42001", all channels.
  static std::vector<RecFileInfo> DeviceFiles(int fileType) {
    std::vector<RecFileInfo> files = SearchTodaysFiles(fileType);
    EXPECT_FALSE(files.empty());
    return files;
  }

  std::unique_ptr<qorvisim::MediaServer> server_;
  qt::MessageRecorder owner_;
};

// A sim media server with one four-channel device (IDNO "42001") for the
// tests of searches, playbacks and downloads, and a window that collects
// what they post.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "MediaServer.h"
#include "RecordFleet.h"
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
    server_ = std::make_unique<qorvisim::MediaServer>(RecordFleet("R42"), settings);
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

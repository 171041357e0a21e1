// Live streams from an in-process media server of the sim, recorded by the
// recording library into a temporary folder, with an event pane to receive
// the recordings' events. Each test adds its own vehicles; the server knows
// the devices of those passed to StartServer.
#pragma once

#include <afxwin.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PVDataProc.h"
#include "RecordingScene.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"

namespace recordtest {

// A consumer standing for a cell's player: keeps what it is handed.
class Viewer : public CPVDataProc {
 public:
  void DoRealMsg(int code) override {
    std::lock_guard guard(lock_);
    messages_.push_back(code);
    changed_.notify_all();
  }
  void DoRealData(const char*, int, int frameType, int, int) override {
    std::lock_guard guard(lock_);
    frameTypes_.push_back(frameType);
    changed_.notify_all();
  }
  bool WaitFrames(size_t count) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(20), [&] { return frameTypes_.size() >= count; });
  }
  std::vector<int> Messages() {
    std::lock_guard guard(lock_);
    return messages_;
  }
  std::vector<int> FrameTypes() {
    std::lock_guard guard(lock_);
    return frameTypes_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<int> messages_;
  std::vector<int> frameTypes_;
};

class RecordRecvFixture : public qt::MainWindowFixture {
 protected:
  explicit RecordRecvFixture(Clock clock = REAL_CLOCK) : qt::MainWindowFixture(clock) {}

  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    scene_.Open("record-test", &main_);
  }

  void TearDown() override {
    scene_.Close();
    qt::MainWindowFixture::TearDown();
  }

  // A vehicle of two channels whose device id equals its id.
  static CVehicleBase* AddVan(const char* name) {
    const int id = qt::NextFleetId();
    const std::string idno = "RV" + std::to_string(id);
    return qt::AddFleetVehicle(name, {0, 1, 1, 2, idno.c_str(), id});
  }

  void StartServer(const std::vector<CVehicleBase*>& known) { scene_.StartServer(known); }

  RecordingScene scene_;
};

}  // namespace recordtest

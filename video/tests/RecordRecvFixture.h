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

#include "DlgPaneEvent.h"
#include "Language.h"
#include "MediaServer.h"
#include "PVDataProc.h"
#include "VehicleBase.h"
#include "VideoRecord.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "strell_testhook.h"
#include "tapeli.h"

namespace recordtest {

constexpr int kMainWidth = 96;
constexpr int kSubWidth = 64;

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

// Pumps the window thread until `done` holds or 20 s have passed.
template <class Pred>
bool PumpUntil(Pred done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    qt::PumpUntilIdle();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class RecordRecvFixture : public qt::MainWindowFixture {
 protected:
  RecordRecvFixture() : qt::MainWindowFixture(REAL_CLOCK) {}

  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    root_ = std::filesystem::temp_directory_path() / ("r20-record-" + std::to_string(getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    std::ofstream(root_ / "lang.ini") << "[STRING]\n16004=No right to view\n16033=Video connection lost\n"
                                          "31066=Notice\n39750=Recording failed\n39751=Recording started\n";
    CLanguage::GetInstance()->SetLangFile(CString((root_ / "lang.ini").c_str()));
    setenv("QORVI_STORAGE_ROOT", root_.c_str(), 1);
    TAPELI_Initialize(nullptr, L"\\lumbo\\records\\", 0, 0, 0);
    events_ = std::make_unique<CDlgPaneEvent>(&main_);
    ASSERT_TRUE(events_->Create(CDlgPaneEvent::IDD, &main_));
  }

  void TearDown() override {
    CVideoRecord::GetInstance()->StopAll();
    qt::PumpUntilIdle();
    events_->DestroyWindow();
    events_.reset();
    if (server_) server_->Stop();
    TAPELI_UnInitialize();
    std::filesystem::remove_all(root_);
    qt::MainWindowFixture::TearDown();
  }

  // A vehicle of two channels whose device id equals its id.
  static CVehicleBase* AddVan(const char* name) {
    const int id = qt::NextFleetId();
    const std::string idno = "RV" + std::to_string(id);
    return qt::AddFleetVehicle(name, {0, 1, 1, 2, idno.c_str(), id});
  }

  void StartServer(const std::vector<CVehicleBase*>& known) {
    qorvisim::Fleet fleet;
    for (CVehicleBase* vehicle : known) {
      qorvisim::SimVehicle simVehicle;
      simVehicle.id = vehicle->GetId();
      simVehicle.plate = vehicle->GetIdno();
      qorvisim::SimDevice device;
      device.id = vehicle->GetId();
      device.idno = vehicle->GetIdno();
      device.channels = 2;
      simVehicle.devices.push_back(device);
      fleet.vehicles.push_back(simVehicle);
    }
    qorvisim::MediaSettings settings;
    settings.mainWidth = kMainWidth;
    settings.mainHeight = 64;
    settings.subWidth = kSubWidth;
    settings.subHeight = 48;
    settings.clipFrames = 10;
    settings.gop = 5;
    server_ = std::make_unique<qorvisim::MediaServer>(fleet, settings);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    StrellHookSetServer("127.0.0.1", server_->Port());
  }

  std::filesystem::path root_;
  std::unique_ptr<qorvisim::MediaServer> server_;
  std::unique_ptr<CDlgPaneEvent> events_;
};

}  // namespace recordtest

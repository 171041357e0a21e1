// What a recording test stands on: a language with the recordings' texts, a
// storage folder of its own, the recording library, an event pane for the
// recordings' events and, once started, an in-process media server of the sim
// whose live streams the recordings take.
#pragma once

#include <afxwin.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DlgPaneEvent.h"
#include "Language.h"
#include "MediaServer.h"
#include "VehicleBase.h"
#include "VideoRecord.h"
#include "qt/Pump.h"
#include "strell_testhook.h"
#include "tapeli.h"

namespace recordtest {

constexpr int kMainWidth = 96;
constexpr int kSubWidth = 64;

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

class RecordingScene {
 public:
  // `name` keeps the folders of test programs running side by side apart.
  void Open(const char* name, CWnd* eventParent) {
    root_ = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    std::ofstream(root_ / "lang.ini") << "[STRING]\n16004=No right to view\n16033=Video connection lost\n"
                                          "16034=Device offline\n16035=Refused\n16036=No such channel\n"
                                          "16037=Reconnecting\n16038=Closed by the operator\n"
                                          "31066=Notice\n39750=Recording failed\n39751=Recording started\n"
                                          "16143=%s: no free window for %s\n";
    CLanguage::GetInstance()->SetLangFile(CString((root_ / "lang.ini").c_str()));
    setenv("QORVI_STORAGE_ROOT", root_.c_str(), 1);
    TAPELI_Initialize(nullptr, L"\\lumbo\\records\\", 0, 0, 0);
    events_ = std::make_unique<CDlgPaneEvent>(eventParent);
    ASSERT_TRUE(events_->Create(CDlgPaneEvent::IDD, eventParent));
  }

  void Close() {
    CVideoRecord::GetInstance()->StopAll();
    qt::PumpUntilIdle();
    if (events_) events_->DestroyWindow();
    events_.reset();
    if (server_) server_->Stop();
    TAPELI_UnInitialize();
    std::filesystem::remove_all(root_);
  }

  // Serves the devices of `known`: the vehicle's main device id, its IDNO
  // and channels.
  void StartServer(const std::vector<CVehicleBase*>& known) {
    qorvisim::Fleet fleet;
    for (CVehicleBase* vehicle : known) {
      qorvisim::SimVehicle simVehicle;
      simVehicle.id = vehicle->GetId();
      simVehicle.plate = vehicle->GetIdno();
      qorvisim::SimDevice device;
      device.id = vehicle->GetMainDevId();
      device.idno = vehicle->GetIdno();
      device.channels = vehicle->GetChannelCount();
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
    server_->Passes()->Grant("media-test", 0);
    StrellHookSetServer("127.0.0.1", server_->Port(), server_->Fingerprint().c_str(), "media-test");
  }

  // The media side goes away and comes back on the same port.
  void RestartServer() {
    server_->Stop();
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
  }

  const std::filesystem::path& Root() const { return root_; }
  qorvisim::MediaServer* Server() const { return server_.get(); }
  CDlgPaneEvent* Events() const { return events_.get(); }

 private:
  std::filesystem::path root_;
  std::unique_ptr<qorvisim::MediaServer> server_;
  std::unique_ptr<CDlgPaneEvent> events_;
};

}  // namespace recordtest

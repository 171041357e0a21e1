// What the tests of alarms from an in-process qorvi-sim share: the sample
// alarm plug-in as the program folder holds it, and the server's application
// information as the login's loading stage keeps it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Fleet.h"
#include "DlgAlarmDeal.h"
#include "LoginInfo.h"
#include "PluginAlarmMgr.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "qw/Paths.h"
#include "qt/ScratchFolder.h"

namespace shelltest {

class SamplePlugin {
 public:
  SamplePlugin() {
    root_ = qt::MakeScratchFolder("qvintake");
    const std::filesystem::path built =
        std::filesystem::path(ALARM_PLUGIN_DIR) / "libpluginalarm_Sample" / "libpluginalarm_Sample.so";
    std::filesystem::create_directories(root_ / "libpluginalarm_Sample");
    std::filesystem::copy_file(built, root_ / "libpluginalarm_Sample" / built.filename());
    CPluginAlarmMgr::GetInstance()->ScanFolders(CString(qw::Utf8ToWide(root_.string()).c_str()) + L"\\");
  }
  ~SamplePlugin() {
    CPluginAlarmMgr::GetInstance()->UnloadAll();
    std::filesystem::remove_all(root_);
  }
  SamplePlugin(const SamplePlugin&) = delete;
  SamplePlugin& operator=(const SamplePlugin&) = delete;

 private:
  std::filesystem::path root_;
};

// The server's application information (web host and port, build number);
// false when the download did not end within 30 seconds.
inline bool LoadSimAppInfo() {
  struct Download {
    _GPSAppInfo info{};
    std::atomic<bool> done{false};
  } download;
  void* handle = nullptr;
  WIROX_DOWNOpenAppInfo(&handle);
  WIROX_DOWNRegAppInfoCB(handle, &download, [](int type, const void* record, void* user) {
    auto* into = static_cast<Download*>(user);
    // 1 a record, 2 failed, 3 finished.
    if (type == 1 && record != nullptr) std::memcpy(&into->info, record, sizeof(into->info));
    if (type != 1) into->done = true;
  });
  WIROX_DOWNStartAppInfo(handle);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!download.done.load() && std::chrono::steady_clock::now() < deadline) {
    qt::PumpUntilIdle();
    std::this_thread::yield();
  }
  WIROX_DOWNStopAppInfo(handle);
  WIROX_DOWNCloseAppInfo(handle);
  if (!download.done.load()) return false;
  CLoginInfo::GetInstance()->SetAppInfo(&download.info);
  return true;
}

// Confirms the shown alarm; the outcome's message tip is answered once the
// requests are done (the handling window itself is a dialog the closer must
// not hit). False when the sim did not answer within 30 seconds.
inline bool ConfirmAtTheSim(CDlgAlarmDeal* deal) {
  deal->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgAlarmDeal::IDC_CONFIRM, BN_CLICKED), 0);
  MSG pending;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!::PeekMessageW(&pending, deal->GetSafeHwnd(), WM_ALARM_DEAL_CONFIRMED, WM_ALARM_DEAL_CONFIRMED,
                         PM_NOREMOVE)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  qt::ModalCloser closer;
  closer.CloseNext(IDOK);
  return qt::PumpUntil([&] { return !deal->IsConfirming() && closer.Closed() == 1; }, 30000);
}

// The sim's vehicles in the client's fleet, online, by their first device;
// those already registered are taken as they are.
inline std::vector<CVehicleBase*> RegisterSimVehicles(const qorvisim::Fleet& fleet) {
  std::vector<CVehicleBase*> vehicles;
  for (const qorvisim::SimVehicle& vehicle : fleet.vehicles) {
    const std::string& idno = vehicle.devices.front().idno;
    CVehicleBase* known = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
    if (known == nullptr) {
      qt::FleetVehicle wanted;
      wanted.online = 1;
      wanted.idno = idno.c_str();
      known = qt::AddFleetVehicle(vehicle.plate.c_str(), wanted);
    }
    vehicles.push_back(known);
  }
  return vehicles;
}

// The first device IDNO of every sim vehicle, 32 bytes each.
inline std::vector<char> SimIdnos(const qorvisim::Fleet& fleet) {
  std::vector<char> idnos;
  for (const qorvisim::SimVehicle& vehicle : fleet.vehicles) {
    char entry[32] = {};
    vehicle.devices.front().idno.copy(entry, sizeof(entry) - 1);
    idnos.insert(idnos.end(), entry, entry + sizeof(entry));
  }
  return idnos;
}

}  // namespace shelltest

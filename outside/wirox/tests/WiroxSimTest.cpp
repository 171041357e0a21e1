/*
 * Ties one scratch folder to the library and a sim for the length of a test: OpenScratch must run
 * first, because QuietSimOptions builds the sim's data folder from dir_, and TearDown undoes both.
 */
#include "WiroxSimTest.h"

#include <unistd.h>

#include <cstdlib>

#include "wirox.h"
#include "wirox_testhook.h"

void WiroxSimTest::OpenScratch(const std::string& prefix) {
  const char* temp = std::getenv("TEST_TMPDIR");
  dir_ = std::filesystem::path(temp != nullptr ? temp : std::filesystem::temp_directory_path().string()) /
         (prefix + "-" + std::to_string(::getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // A folder left by an earlier process with the same pid would otherwise feed old pins and sim
  // data into this test.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  wiroxhook::SetPinFile((dir_ / "pins").string());
  wiroxhook::SetReconnectDelay(50);
  wiroxhook::ClearResults();
}

void WiroxSimTest::TearDown() {
  // Logs out while the sim still exists, then drops the sim before removing the folder it serves
  // from.
  WIROX_LogoutDirSvr();
  WIROX_RegLoginMsg(nullptr, nullptr);
  sim_.reset();
  std::filesystem::remove_all(dir_);
}

qorvisim::SimOptions WiroxSimTest::QuietSimOptions(unsigned short port) const {
  qorvisim::SimOptions options;
  options.port = port;
  options.dataDir = (dir_ / "sim").string();
  options.settings.pushIntervalMs = 0;
  options.settings.alarmPerMille = 0;
  // Vehicles stay online unless a test takes one offline: whether a route is in an
  // offline spell depends on the hour the test runs.
  options.settings.offlineSpells = false;
  return options;
}

void WiroxSimTest::StartSim(const qorvisim::SimOptions& options) {
  sim_ = std::make_unique<qorvisim::SimServer>(fleet_, options);
  std::string error;
  ASSERT_TRUE(sim_->Start(&error)) << error;
}

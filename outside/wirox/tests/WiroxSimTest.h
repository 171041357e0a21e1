// A fixture for tests of the library against qorvi-sim: a scratch folder named
// after the test, the library pinning into it and reconnecting quickly, and a
// sim serving a generated fleet from that folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Fleet.h"
#include "SimServer.h"

class WiroxSimTest : public ::testing::Test {
 protected:
  // Makes the scratch folder "<prefix>-<pid>-<test name>" and sets up the library.
  void OpenScratch(const std::string& prefix);
  void TearDown() override;

  // A sim that pushes nothing by itself and raises no alarms.
  qorvisim::SimOptions QuietSimOptions(unsigned short port) const;
  void StartSim(const qorvisim::SimOptions& options);

  std::filesystem::path dir_;
  qorvisim::Fleet fleet_;
  std::unique_ptr<qorvisim::SimServer> sim_;
};

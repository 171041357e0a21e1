// Vehicles of the process-wide registry for the event pane's tests, and a
// main window with the main-thread task pool.
#pragma once

#include <afxwin.h>
#include <gtest/gtest.h>

#include "VehicleBase.h"
#include "qt/TestClock.h"

namespace eventtest {

// A registered vehicle with one device; ids are unique in the process.
CVehicleBase* AddVehicle(const char* name, int online = 1);

}  // namespace eventtest

class EventPaneFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  qt::ManualClock clock_;
  CWnd main_;
  CWinThread thread_;
};

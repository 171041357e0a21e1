// Vehicles of the process-wide registry for the event pane's tests, and a
// main window with the main-thread task pool.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Language.h"
#include "LogUtility.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/SimLogin.h"
#include "wirox_testhook.h"

namespace eventtest {

// A registered vehicle with one device; ids are unique in the process.
inline CVehicleBase* AddVehicle(const char* name, int online = 1) {
  qt::FleetVehicle wanted;
  wanted.online = online;
  return qt::AddFleetVehicle(name, wanted);
}

}  // namespace eventtest

using EventPaneFixture = qt::MainWindowFixture;

// A window test logged in to an in-process sim for the whole suite, in
// English, with an empty alarm shield and a clear record of library calls.
// A suite starts the sim from its SetUpTestSuite with its own user.
class SimWindowFixture : public EventPaneFixture {
 protected:
  SimWindowFixture() : EventPaneFixture(REAL_CLOCK) {}
  static void StartSim(const char* user) {
    sim_ = new qt::SimLogin(user, 2, 7);
    std::string error;
    if (!sim_->Start(&error)) ADD_FAILURE() << error;
  }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  void SetUp() override {
    EventPaneFixture::SetUp();
    CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\english");
    CVMgrDeviceUserAlarmShield::GetInstance()->SetUserShield({});
    wiroxhook::ClearCalls();
  }
  void TearDown() override {
    CVMgrDeviceUserAlarmShield::GetInstance()->SetUserShield({});
    EventPaneFixture::TearDown();
  }

  static inline qt::SimLogin* sim_ = nullptr;
};

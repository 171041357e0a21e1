// Set-up shared by the tests of the fleet's windows: a main window that owns
// the main-thread task pool, a manual clock, and vehicles and groups added to
// the process-wide registries (which only grow, so ids are unique in the
// process and every test builds its own part of the fleet).
#pragma once

#include <afxwin.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "qt/TestClock.h"

class CDevGroup;
class CVehicleBase;
struct _GPSVehicleInfo;

namespace qt {

int NextFleetId();
CDevGroup* AddFleetGroup(int parentId, const char* name, int id = 0);

struct FleetVehicle {
  int groupId = 0;
  int online = 0;
  int devType = 1;
  int channels = 2;
  const char* idno = nullptr;  // null: made from the id
  int id = 0;                  // 0: the next free one
  int module = 0;              // the device's module bits
  const char* sim = nullptr;   // the device's SIM number
  int devId = 0;               // 0: the vehicle's id
  // The vehicle's other fields (driver, company, ...); the ones above win.
  const _GPSVehicleInfo* details = nullptr;
};
// A vehicle with one device of `wanted.devType`; its device id equals its id
// unless `wanted.devId` is set.
// A vehicle whose IDNO is already known is not added again: that one is
// returned.
CVehicleBase* AddFleetVehicle(const char* name, const FleetVehicle& wanted);
// `count` vehicles named "<prefix>-<n>" whose ids are each the device id of the
// vehicle before them, as on a server of version 2, where a vehicle's id and
// its device's are counted apart: vehicle n has id b+n and device id b+n+1.
std::vector<CVehicleBase*> AddCrossedFleet(const char* prefix, int count, FleetVehicle wanted = {});

class MainWindowFixture : public ::testing::Test {
 protected:
  // Without the manual clock, for tests whose far end runs on real time.
  enum Clock { MANUAL_CLOCK, REAL_CLOCK };
  explicit MainWindowFixture(Clock clock = MANUAL_CLOCK);

  void SetUp() override;
  void TearDown() override;
  // Pumps and lets the main-thread pool run what is queued, as the modal
  // loop's idle moments do.
  void RunTasks();

  std::optional<ManualClock> clock_;
  CWnd main_;
  CWinThread thread_;
};

}  // namespace qt

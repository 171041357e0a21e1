// Selecting a vehicle asks an in-process qorvi-sim for the vehicle's alarms of
// today and lists them in the vehicle-alarm pane.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ConfigNames.h"
#include "ConfigSelvoINI.h"
#include "DevTreeFixture.h"
#include "DlgPaneDev.h"
#include "DlgPaneVehicleAlarm.h"
#include "Fleet.h"
#include "PluginAlarmMgr.h"
#include "SimServer.h"
#include "VMgrVehicle.h"
#include "qt/ConfigSetting.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"


namespace {

// Turns the recent-alarm query on for its lifetime.
class VehicleAlarmSwitch {
 public:
  // The destructor switches the query off even when a failed ASSERT leaves the test early. It
  // writes 0 rather than restoring an earlier value.
  VehicleAlarmSwitch() { ConfigSelvoINIPeer::SetConfigInt(SECTION_CUSTOM, L"IS_SHOW_VEHICLE_ALARM", 1); }
  ~VehicleAlarmSwitch() { ConfigSelvoINIPeer::SetConfigInt(SECTION_CUSTOM, L"IS_SHOW_VEHICLE_ALARM", 0); }
};

using namespace std::chrono_literals;
using devtreetest::AddGroup;
using devtreetest::FindCompany;

// Plugin callback that turns an alarm record into text. It reads the 16-bit type at byte 112, with
// memcpy because the address may not be aligned, so type 11 becomes "Alarm 11". The size limit
// counts wide characters, not bytes.
int FormatByType(const void* alarmInfo, int, wchar_t* typeText, wchar_t*, int size) {
  int16_t type = 0;
  std::memcpy(&type, static_cast<const char*>(alarmInfo) + 112, sizeof(type));
  swprintf(typeText, static_cast<size_t>(size), L"Alarm %d", type);
  return 1;
}

// Pumps until the condition holds; the far end answers over the network.
bool PumpUntil(const std::function<bool()>& condition) {
  // A steady clock keeps the 20 second limit unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // The condition is tested before the deadline, so one that already holds returns true without
  // pumping.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    qt::PumpUntilIdle();
    std::this_thread::yield();
  }
  return true;
}

// The sim's clock runs on real time, so the window system's does too.
class RecentAlarmSimTest : public DevTreeFixture {
 protected:
  RecentAlarmSimTest() : DevTreeFixture(REAL_CLOCK) {}
};

TEST_F(RecentAlarmSimTest, SelectingAVehicleListsItsAlarmsOfToday) {
  // Declared first and therefore destroyed last, so the login outlives the panes that use it.
  qt::SimLogin login("recent-alarm", 3, 11);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  qorvisim::SimServer& sim = login.Sim();
  const qorvisim::Fleet& fleet = login.GetFleet();

  const std::string watched = fleet.vehicles[0].devices[0].idno;
  const std::string other = fleet.vehicles[1].devices[0].idno;
  // Types 11 and 52 belong to the watched device and 12 to another one, raised in between. The
  // list must therefore hold exactly two rows, 11 and then 52.
  sim.RaiseAlarm(watched, 11, 0);
  sim.RaiseAlarm(other, 12, 0);
  sim.RaiseAlarm(watched, 52, 0);

  // The registries only grow: a repeated run finds the vehicle of the first.
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(watched.c_str());
  if (vehicle == nullptr) {
    qt::FleetVehicle wanted;
    wanted.groupId = AddGroup(0, "!Recent Alarm Co")->GetInfo()->nID;
    wanted.online = 1;
    // The shared device number ties the vehicle in the tree to the simulated device whose alarms
    // were raised.
    wanted.idno = watched.c_str();
    vehicle = qt::AddFleetVehicle("Alarmed Van", wanted);
  }
  auto plugin = std::make_unique<CPluginAlarmEntity>();
  plugin->PA_FormatAlarmString = FormatByType;
  // The manager takes ownership of the plugin here, so the test later removes it by this same
  // name.
  CPluginAlarmMgr::GetInstance()->AddPlugin(L"libpluginalarm_sim.so", std::move(plugin));
  VehicleAlarmSwitch queryOn;

  CDlgPaneVehicleAlarm alarms(&host_);
  ASSERT_TRUE(alarms.Create(CDlgPaneVehicleAlarm::IDD, &host_));
  int stale = 0;
  // This old row shows that a selection replaces the list's contents instead of adding to them.
  alarms.AddAlarmItem(&stale, L"OLD", L"2001-01-01 00:00:00", 1);
  CDlgPaneDev pane(&host_);
  ASSERT_TRUE(pane.Create(CDlgPaneDev::IDD, &host_));
  // Loads the tree only after the vehicle has been registered, so that its item can be found
  // below.
  pane.LoadDevInfo();
  CWndTree& tree = pane.GetTree();
  tree.Expand(FindCompany(tree, L"!Recent Alarm Co"), TVE_EXPAND);
  const HTREEITEM item = pane.FindVehicleItem(vehicle->GetId());
  ASSERT_NE(nullptr, item);
  // Selecting the item starts the query; the answer arrives later, while messages are being
  // pumped.
  tree.SelectItem(item);

  CXListCtrl& list = alarms.GetList();
  // Waiting for a non-empty list alone would end at once on the old row. The count is tested
  // first, so row 0 is read only when it exists.
  ASSERT_TRUE(PumpUntil([&] { return list.GetItemCount() > 0 && list.GetItemText(0, 0) != L"OLD"; }));
  ASSERT_EQ(2, list.GetItemCount()) << "the other device's alarm is not asked for";
  const CString idno(watched.c_str());
  EXPECT_EQ(idno, list.GetItemText(0, 0));
  EXPECT_EQ(L"Alarm 11", list.GetItemText(0, 2));
  EXPECT_EQ(L"Alarm 52", list.GetItemText(1, 2));
  SYSTEMTIME today;
  GetLocalTime(&today);
  CString date;
  date.Format(L"%04d-%02d-%02d ", today.wYear, today.wMonth, today.wDay);
  // A result of 0 means the text begins with today's date; the trailing space in the format marks
  // where the time follows.
  EXPECT_EQ(0, list.GetItemText(1, 1).Find(date)) << "the time as the server sent it";

  // The plugin manager is shared by the whole process, so the entry has to go before other tests
  // run.
  CPluginAlarmMgr::GetInstance()->RemovePlugin(L"libpluginalarm_sim.so");
  pane.DestroyWindow();
  alarms.DestroyWindow();
  RunTasks();
}

}  // namespace

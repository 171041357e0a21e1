#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DlgPaneEvent.h"
#include "EventPaneFixture.h"
#include "GpsRecords.h"
#include "qt/Pump.h"

using eventtest::AddVehicle;

namespace {

class DlgPaneEventTest : public EventPaneFixture {
 protected:
  void SetUp() override {
    EventPaneFixture::SetUp();
    pane_ = std::make_unique<CDlgPaneEvent>(&main_);
    ASSERT_TRUE(pane_->Create(CDlgPaneEvent::IDD, &main_));
  }
  void TearDown() override {
    if (pane_->GetSafeHwnd()) pane_->DestroyWindow();
    pane_.reset();
    EventPaneFixture::TearDown();
  }
  void PostRow(const CString& text) {
    _tagEventInfo* row = CDlgPaneEvent::EventPool().Get();
    ASSERT_NE(nullptr, row);
    row->strText = text;
    ASSERT_TRUE(::PostMessageW(pane_->GetSafeHwnd(), WM_PANE_EVENT_ADD, reinterpret_cast<WPARAM>(row), 0));
  }
  static int RowsOutsideThePool() {
    return CDlgPaneEvent::EventPool().GetCount() - CDlgPaneEvent::EventPool().GetFreeCount();
  }

  std::unique_ptr<CDlgPaneEvent> pane_;
};

// A row both listed and free would be handed to the next writer: taking
// every free row and writing into it must leave the listed texts alone.
TEST_F(DlgPaneEventTest, PostedRowsAreListedOnceAndTheOldestGoBackToThePool) {
  const int outside = RowsOutsideThePool();
  for (int n = 0; n < CDlgPaneEvent::kMaxRows + 3; ++n) PostRow(L"row " + CString(std::to_wstring(n).c_str()));
  qt::PumpUntilIdle();
  ASSERT_EQ(CDlgPaneEvent::kMaxRows, pane_->GetRowCount());
  EXPECT_EQ(outside + CDlgPaneEvent::kMaxRows, RowsOutsideThePool());
  std::vector<_tagEventInfo*> taken;
  while (CDlgPaneEvent::EventPool().GetFreeCount() > 0) {
    taken.push_back(CDlgPaneEvent::EventPool().Get());
    taken.back()->strText = L"reused";
  }
  EXPECT_EQ(CString(L"row 514"), pane_->GetRow(0).strText);
  EXPECT_EQ(CString(L"row 3"), pane_->GetRow(CDlgPaneEvent::kMaxRows - 1).strText);
  for (int n = 0; n < pane_->GetRowCount(); ++n) ASSERT_NE(CString(L"reused"), pane_->GetRow(n).strText) << n;
  for (_tagEventInfo* row : taken) CDlgPaneEvent::EventPool().Release(row);
}

TEST_F(DlgPaneEventTest, RowsStillQueuedWhenThePaneGoesAreReturned) {
  const int outside = RowsOutsideThePool();
  PostRow(L"late 1");
  PostRow(L"late 2");
  pane_->DestroyWindow();
  qt::PumpUntilIdle();
  EXPECT_EQ(outside, RowsOutsideThePool());
}

TEST_F(DlgPaneEventTest, AMonitoredVehicleCarriesItsRecordUntilItIsRemoved) {
  CVehicleBase* vehicle = AddVehicle("Monitored");
  EXPECT_EQ(0, pane_->DelVehiRunning(vehicle)) << "not monitored";
  EXPECT_EQ(1, pane_->AddVehiRunning(vehicle, 1, 1));
  EXPECT_EQ(1, pane_->AddVehiRunning(vehicle, 1, 1));
  EXPECT_EQ(1, pane_->GetMonitorCount());
  ASSERT_NE(nullptr, vehicle->GetMonitorEntry());
  pane_->SelectVehicle(vehicle->GetId());
  EXPECT_EQ(vehicle->GetId(), pane_->GetSelectedVehicleId());
  EXPECT_EQ(1, pane_->DelVehiRunning(vehicle));
  EXPECT_EQ(nullptr, vehicle->GetMonitorEntry());
  EXPECT_EQ(-1, pane_->GetSelectedVehicleId()) << "removing the selected vehicle clears the selection";
  EXPECT_EQ(1, pane_->AddVehiRunning(vehicle, 1, 1)) << "a removed vehicle can be added again";
  EXPECT_TRUE(pane_->IsMonitored(vehicle->GetId()));
  pane_->DestroyWindow();
  EXPECT_EQ(nullptr, vehicle->GetMonitorEntry()) << "the pane lets go of its vehicles when it goes";
}

TEST_F(DlgPaneEventTest, PushesForOneVehicleQueueOneRefreshAtATime) {
  CVehicleBase* watched = AddVehicle("Watched");
  CVehicleBase* other = AddVehicle("Other");
  pane_->AddVehiRunning(watched, 0, 0);
  EXPECT_EQ(0, CDlgPaneEvent::PostUpdateVehicle(other)) << "not monitored";
  EXPECT_EQ(1, CDlgPaneEvent::PostUpdateVehicle(watched));
  EXPECT_EQ(0, CDlgPaneEvent::PostUpdateVehicle(watched)) << "one is already waiting";
  const int state = watched->GetUpdateState();
  main_.SendMessage(0x036A, 0, 0);
  qt::PumpUntilIdle();
  EXPECT_EQ(1, CDlgPaneEvent::PostUpdateVehicle(watched)) << "the first has run";
  EXPECT_EQ(state, watched->GetUpdateState()) << "the device tree's refresh state is its own";
  main_.SendMessage(0x036A, 0, 0);
}

TEST_F(DlgPaneEventTest, AlarmsAreCopiedNewestFirstAndTheListIsBounded) {
  CVehicleBase* vehicle = AddVehicle("Alarmed");
  _GPSVehicleAlarm alarm = {};
  strncpy(alarm.szDevIDNO, vehicle->GetIdno(), sizeof(alarm.szDevIDNO) - 1);
  for (int n = 0; n <= CDlgPaneEvent::kMaxRows; ++n) {
    alarm.sAlarmInfo = static_cast<int16_t>(n);
    pane_->AddVehiAlarm(&alarm, 0);
  }
  ASSERT_EQ(CDlgPaneEvent::kMaxRows, pane_->GetAlarmCount());
  EXPECT_EQ(CDlgPaneEvent::kMaxRows, pane_->GetAlarm(0)->sAlarmInfo);
  EXPECT_EQ(1, pane_->GetAlarm(CDlgPaneEvent::kMaxRows - 1)->sAlarmInfo);
  pane_->AddVehiRunning(vehicle, 0, 0);
  pane_->AddVehiAlarm(&alarm, 1);
  EXPECT_EQ(vehicle->GetId(), pane_->GetSelectedVehicleId()) << "a flagged alarm selects its vehicle";
}

}  // namespace

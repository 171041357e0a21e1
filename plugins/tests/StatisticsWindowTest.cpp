// The fleet statistics window: the status tabs' rows from the status record,
// and rows that lead back to their own vehicle. Its vehicles join the
// process-wide registry, which the report pane's tests expect empty: this
// file sorts after theirs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DevBase.h"
#include "DlgDevCostsTotal.h"
#include "GpsRecords.h"
#include "Language.h"
#include "UnitText.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"

namespace {

constexpr int kTabOffline = 1;
constexpr int kColumnSpeed = 5;
constexpr int kColumnRecorderStatus = 7;

// An offline report of 2020, valid, ACC on, at 45.6 km/h.
void ReportOffline(CVehicleBase* vehicle) {
  _GPSVehicleState state{};
  std::strncpy(state.szDevIDNO, vehicle->GetMainDevice()->GetIdno(), sizeof(state.szDevIDNO) - 1);
  state.Gps.Time.SetYear(2020);
  state.Gps.Time.SetMonth(5);
  state.Gps.Time.SetDay(4);
  state.Gps.Time.SetHour(8);
  state.Gps.nLongitude = 114000000;
  state.Gps.nLatitude = 22500000;
  state.Gps.uSpeedFuel = 456;
  state.Gps.nStatus[0] = 1 | (1 << 1);
  vehicle->UpdateStatus(&state, 0);
}

class FleetStatisticsTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    ASSERT_TRUE(stats_.Create(CDlgDevCostsTotal::IDD, &main_));
  }
  void TearDown() override {
    stats_.DestroyWindow();
    MainWindowFixture::TearDown();
  }
  void Show(int tab, const std::vector<CVehicleBase*>& vehicles) {
    stats_.m_mapVehicles.clear();
    for (CVehicleBase* vehicle : vehicles) stats_.m_mapVehicles[vehicle->GetIdno()] = vehicle;
    stats_.SelectTab(tab, TRUE);
    qt::PumpUntilIdle();
  }

  CDlgDevCostsTotal stats_;
};

TEST_F(FleetStatisticsTest, StatusRowsShowTheSpeedAndTheRecordersStatus) {
  const struct {
    const char* name;
    int devType;
    bool recorder;
  } cases[] = {{"STATS-RECORDER", 1, true}, {"STATS-MOBILE", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CVehicleBase* vehicle = qt::AddFleetVehicle(c.name, {.devType = c.devType});
    ReportOffline(vehicle);
    Show(kTabOffline, {vehicle});
    CXListCtrl& list = stats_.ListOf(kTabOffline);
    ASSERT_EQ(1, list.GetItemCount());
    const CString speed = list.GetItemText(0, kColumnSpeed);
    EXPECT_EQ(GetSpeedDirectionText(*vehicle->GetGpsState()), speed);
    EXPECT_NE(-1, speed.Find(L"45.6")) << CStringA(speed).GetString();
    const CString status = list.GetItemText(0, kColumnRecorderStatus);
    EXPECT_EQ(c.recorder, !status.IsEmpty()) << CStringA(status).GetString();
    EXPECT_EQ(-1, status.Find(L'<')) << "a cell holds plain text";
  }
}

// A click on a row finds its vehicle by the vehicle's own id; on a server of
// version 2 that may be another vehicle's device id.
TEST_F(FleetStatisticsTest, EveryTabKeysItsRowsByTheVehiclesOwnId) {
  const std::vector<CVehicleBase*> fleet = qt::AddCrossedFleet("STATS-CROSSED", 2);
  for (CVehicleBase* vehicle : fleet) ReportOffline(vehicle);
  for (int tab : {kTabOffline, static_cast<int>(CDlgDevCostsTotal::TAB_LOST)}) {
    SCOPED_TRACE(tab);
    Show(tab, fleet);
    CXListCtrl& list = stats_.ListOf(tab);
    ASSERT_EQ(2, list.GetItemCount());
    for (int row = 0; row < 2; ++row) {
      EXPECT_EQ(fleet[static_cast<size_t>(row)]->GetName(), list.GetItemText(row, 1));
      EXPECT_EQ(fleet[static_cast<size_t>(row)]->GetId(), static_cast<int>(list.GetItemKey(row)));
    }
  }
}

}  // namespace

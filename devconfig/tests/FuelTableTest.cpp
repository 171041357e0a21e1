// The fuel table page: the point rules as tables, and edit, copy, save and
// download again against the sim.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DevUserAnswer.h"
#include "DlgOilResistance.h"
#include "Language.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"

namespace {

// Drives the oil-resistance page through its own calls: a table of resistance and fuel points is
// filled, refused, saved, copied and read back. The fixture loads the English texts before a test
// and keeps the pages and their host windows until TearDown, which destroys what a test left open.
// Rows turns a page's list into strings, so that a whole table can be compared at once. One test
// works on the list alone, one on the records the page holds, and one on a sim login, where
// results come through the message loop and have to be pumped for.
class FuelTableTest : public qt::MainWindowFixture {
 protected:
  FuelTableTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, which then
    // finds both vectors empty.
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
  }
  void TearDown() override {
    // Pages go before the hosts they are children of. A page whose saved table has already closed
    // its host has a null handle and is passed over.
    for (auto& page : pages_) {
      if (page->GetSafeHwnd() != nullptr) page->DestroyWindow();
    }
    for (auto& host : hosts_) {
      if (host->GetSafeHwnd() != nullptr) host->DestroyWindow();
    }
    // The page objects are freed here, the host objects only with the fixture, so no page outlives
    // the host pointer it was built with.
    pages_.clear();
    qt::MainWindowFixture::TearDown();
  }
  // Each page in a host of its own: a saved table closes the host.
  CDlgOilResistance& MakePage() {
    hosts_.push_back(std::make_unique<CWnd>());
    hosts_.back()->CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 600, 500), &main_, 0);
    pages_.push_back(std::make_unique<CDlgOilResistance>(hosts_.back().get()));
    // EXPECT and not ASSERT: gtest's fatal assertions need a function that returns void.
    EXPECT_TRUE(pages_.back()->Create(CDlgOilResistance::IDD, hosts_.back().get()));
    return *pages_.back();
  }
  // Joins both columns of each row in list order, so 100 and 10 become "100->10"; comparing two
  // such vectors checks count, order and text together.
  static std::vector<std::wstring> Rows(CDlgOilResistance& page) {
    std::vector<std::wstring> rows;
    CListCtrl& list = page.GetList();
    for (int row = 0; row < list.GetItemCount(); ++row) {
      rows.push_back(std::wstring(list.GetItemText(row, 0).GetString()) + L"->" + list.GetItemText(row, 1).GetString());
    }
    return rows;
  }
  // Held by pointer so that a growing vector moves no window object: the reference from an earlier
  // MakePage stays valid after the next one.
  std::vector<std::unique_ptr<CWnd>> hosts_;
  std::vector<std::unique_ptr<CDlgOilResistance>> pages_;
};

// Two points fix a direction and a new one has to fit between its neighbours. With 100->10 and
// 200->20, 150 takes 15 but neither 25 nor 5. In the falling table 100->50, 200->30, 150 may
// repeat the 50 before it but not the 30 after it. A single point sets no direction, so 50->99 is
// taken. A resistance already listed, or an empty one, is refused.
TEST_F(FuelTableTest, PointsKeepTheTableSortedAndMonotonic) {
  CDlgOilResistance& page = MakePage();
  const struct {
    // A null text marks an absent point, for the tables that start with one row.
    const wchar_t* table[2][2];
    const wchar_t* resistance;
    const wchar_t* fuel;
    bool added;
    int row;  // where it lands when added
  } cases[] = {
      {{{L"100", L"10"}, {L"200", L"20"}}, L"150", L"15", true, 1},
      {{{L"100", L"10"}, {L"200", L"20"}}, L"150", L"25", false, 0},
      {{{L"100", L"10"}, {L"200", L"20"}}, L"150", L"5", false, 0},
      {{{L"100", L"10"}, {L"200", L"20"}}, L"100", L"30", false, 0},
      {{{L"100", L"10"}, {L"200", L"20"}}, L"250", L"20", false, 0},
      {{{L"100", L"10"}, {L"200", L"20"}}, L"50", L"5", true, 0},
      {{{L"100", L"50"}, {L"200", L"30"}}, L"150", L"40", true, 1},
      {{{L"100", L"50"}, {L"200", L"30"}}, L"150", L"50", true, 1},
      {{{L"100", L"50"}, {L"200", L"30"}}, L"150", L"30", false, 0},
      {{{L"100", L"50"}, {nullptr, nullptr}}, L"50", L"99", true, 0},
      {{{L"100", L"50"}, {nullptr, nullptr}}, L"100", L"1", false, 0},
      {{{L"100", L"50"}, {nullptr, nullptr}}, L"", L"1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.resistance << "->" << c.fuel);
    // The cases share one page; rows left from the last case would be neighbours of the new point.
    page.GetList().DeleteAllItems();
    for (const auto& point : c.table) {
      if (point[0] != nullptr) {
        ASSERT_TRUE(page.InsertPoint(point[0], point[1]));
      }
    }
    const int before = page.GetList().GetItemCount();
    EXPECT_EQ(c.added ? TRUE : FALSE, page.InsertPoint(c.resistance, c.fuel));
    // A refused point must leave the list as it was, not only return FALSE.
    EXPECT_EQ(before + (c.added ? 1 : 0), page.GetList().GetItemCount());
    if (c.added) {
      EXPECT_EQ(CString(c.resistance), page.GetList().GetItemText(c.row, 0));
    }
  }
}

// The tree names vehicles by their own ids, which on a version-2 server are
// not their devices' ids; the statistics time is kept as typed, so a stored
// table passes its own check again.
TEST_F(FuelTableTest, TheTableIsTheGivenVehiclesAndKeepsItsStatisticsTime) {
  const std::vector<CVehicleBase*> vehicles = qt::AddCrossedFleet("Fuel crossed", 2);
  // The rest of the test means something only if this holds: a page that took the selected number
  // for a device id would end up at vehicle 0.
  ASSERT_EQ(vehicles[1]->GetId(), vehicles[0]->GetMainDevId()) << "a vehicle id that is another's device id";
  CDlgOilResistance& page = MakePage();
  DevUserAnswer tips;
  page.SelectDevice(vehicles[1]->GetId());
  ASSERT_TRUE(page.InsertPoint(L"100", L"10"));
  page.SetDlgItemText(CDlgOilResistance::IDC_STAT_TIME, L"30");
  ASSERT_TRUE(page.SaveDevice(vehicles[1]->GetId()));
  OilResistanceRecord record{};
  // Records are found by the device's id text, while selecting and saving take the vehicle's id.
  ASSERT_TRUE(page.FindRecord(CStringA(vehicles[1]->GetMainDevIdnoText()).GetString(), &record));
  EXPECT_EQ(30, record.nStatTime);
  EXPECT_EQ(1u, page.GetRecordCount());

  // Going to the other vehicle and back makes the page fill its list and time from the stored
  // record instead of showing what was typed.
  page.SelectDevice(vehicles[0]->GetId());
  EXPECT_EQ(0, page.GetList().GetItemCount()) << "the other vehicle has no table";
  page.SelectDevice(vehicles[1]->GetId());
  EXPECT_EQ((std::vector<std::wstring>{L"100->10"}), Rows(page));
  CString statTime;
  page.GetDlgItemText(CDlgOilResistance::IDC_STAT_TIME, statTime);
  EXPECT_EQ(CString(L"30"), statTime);
  EXPECT_TRUE(page.SaveDevice(vehicles[1]->GetId()));
  EXPECT_EQ(0, tips.Tips()) << "no refusal of the stored time";
}

// Edit one vehicle's table, copy it to two others, save; a fresh page
// downloads the same tables; a record with 5 and 3 values shows 3 rows.
TEST_F(FuelTableTest, ATableCopiedAndSavedComesBackIdentical) {
  qt::SimLogin login("fuel", 3, 89);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  std::vector<CVehicleBase*> vehicles;
  for (size_t i = 0; i < login.GetFleet().vehicles.size(); ++i) {
    const std::string& idno = login.GetFleet().vehicles[i].devices[0].idno;
    // A vehicle the client already has for this device is reused; one is added only when there is
    // none.
    CVehicleBase* known = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
    const std::string name = "Fuel " + std::to_string(i);
    vehicles.push_back(known != nullptr ? known : qt::AddFleetVehicle(name.c_str(), {.online = 1, .idno = idno.c_str()}));
  }
  CDlgOilResistance& page = MakePage();
  page.SelectDevice(vehicles[0]->GetId());
  for (const auto& point : {std::pair{L"100", L"10"}, {L"200", L"20"}, {L"300", L"35.5"}}) {
    ASSERT_TRUE(page.InsertPoint(point.first, point.second));
  }
  page.SetDlgItemText(CDlgOilResistance::IDC_THRESHOLD, L"7");
  page.SetDlgItemText(CDlgOilResistance::IDC_STAT_TIME, L"45");
  DevUserAnswer tips;
  // The copy also saves: no other call is made before the answer comes, and the three records are
  // the edited table and its two copies.
  page.CopyToVehicles({vehicles[1]->GetId(), vehicles[2]->GetId()});
  ASSERT_TRUE(qt::PumpUntil([&] { return tips.Tips() == 1; }, 10000)) << "the save's answer";
  EXPECT_EQ(3u, page.GetRecordCount());

  EXPECT_TRUE(qt::PumpUntil([&] { return page.GetSafeHwnd() == nullptr; }, 5000)) << "the saved table closes its host";
  CDlgOilResistance& again = MakePage();
  // The download runs while messages are pumped, so no table may be selected before all three
  // records are in.
  ASSERT_TRUE(qt::PumpUntil([&] { return again.GetRecordCount() >= 3; }, 10000));
  for (CVehicleBase* vehicle : vehicles) {
    again.SelectDevice(vehicle->GetId());
    EXPECT_EQ((std::vector<std::wstring>{L"100->10", L"200->20", L"300->35.5"}), Rows(again));
    CString threshold;
    again.GetDlgItemText(CDlgOilResistance::IDC_THRESHOLD, threshold);
    EXPECT_EQ(CString(L"7"), threshold);
    CString statTime;
    again.GetDlgItemText(CDlgOilResistance::IDC_STAT_TIME, statTime);
    EXPECT_EQ(CString(L"45"), statTime) << "the statistics time as typed";
  }
  // Only whole pairs make rows: 4 and 5 have no partner in the shorter list.
  again.BuildRecord(L"1,2,3,4,5", L"1,2,3", 30, 2, vehicles[0]->GetId());
  again.SelectDevice(vehicles[0]->GetId());
  EXPECT_EQ(3, again.GetList().GetItemCount());
}

}  // namespace

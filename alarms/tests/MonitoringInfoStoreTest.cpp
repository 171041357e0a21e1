/*
 * Checks the list of monitored vehicles as a plain data store, with no window: rows are kept in
 * name order, while lookup and removal go by vehicle id or by row. Each test fills a store of its
 * own with vehicles from AddVehicle, whose unique ids keep equal names apart.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "EventPaneFixture.h"
#include "MonitoringInfoStore.h"

using eventtest::AddVehicle;

TEST(MonitoringInfoStoreTest, RowsFollowTheNamesAndAVehicleIsListedOnce) {
  CMonitoringInfoStore store;
  CVehicleBase* bravo = AddVehicle("Bravo");
  CVehicleBase* alpha = AddVehicle("Alpha");
  CVehicleBase* twin1 = AddVehicle("Twin");
  CVehicleBase* twin2 = AddVehicle("Twin");
  MonitoringInfo* first = store.Add(bravo);
  store.Add(alpha);
  store.Add(twin1);
  store.Add(twin2);
  // Adding a listed vehicle again replaces its record, so the count stays at four and the id leads
  // to the new record.
  MonitoringInfo* second = store.Add(bravo);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(4, store.GetCount());
  const CVehicleBase* expected[] = {alpha, bravo, twin1, twin2};
  for (unsigned row = 0; row < 4; ++row) {
    ASSERT_NE(nullptr, store.GetAt(row));
    EXPECT_EQ(expected[row], store.GetAt(row)->pVehicle) << "row " << row;
    EXPECT_EQ(static_cast<int>(row), store.GetAt(row)->nRow);
  }
  EXPECT_EQ(second, store.FindById(bravo->GetId()));
  EXPECT_TRUE(first == second || first->pVehicle == nullptr) << "the replaced record went back to the pool reset";
}

TEST(MonitoringInfoStoreTest, UnknownIdsAndRowsOutOfRangeChangeNothing) {
  CMonitoringInfoStore store;
  CVehicleBase* vehicle = AddVehicle("Only");
  store.Add(vehicle);
  // A marker that is never dereferenced. Unlike null, it shows whether a failed search wrote to
  // the output.
  MonitoringInfo* out = reinterpret_cast<MonitoringInfo*>(0x1);
  EXPECT_EQ(-1, store.FindIndexById(-5, &out));
  EXPECT_EQ(reinterpret_cast<MonitoringInfo*>(0x1), out);
  store.RemoveAt(1);
  // Becomes the largest unsigned value, which a signed range check would let through as -1.
  store.RemoveAt(static_cast<unsigned>(-1));
  store.RemoveById(-5);
  EXPECT_EQ(1, store.GetCount());
  EXPECT_EQ(nullptr, store.GetAt(1));
  EXPECT_EQ(0, store.FindIndexById(vehicle->GetId(), &out));
  EXPECT_EQ(vehicle, out->pVehicle);
}

TEST(MonitoringInfoStoreTest, AVehicleRenamedWhileListedIsStillRemoved) {
  CMonitoringInfoStore store;
  CVehicleBase* vehicle = AddVehicle("Before");
  store.Add(vehicle);
  const CString before = vehicle->GetName();
  _GPSVehicleInfo info = *vehicle->GetVehicleInfo();
  // strncpy fills the rest with zeros, so nothing of the longer "Before" remains.
  strncpy(info.szName, "After", sizeof(info.szName) - 1);
  vehicle->SetVehicleInfo(&info);
  ASSERT_NE(before, vehicle->GetName());
  // The row was sorted in under the old name, so a search by the current name could miss it.
  store.RemoveById(vehicle->GetId());
  EXPECT_EQ(0, store.GetCount());
  EXPECT_EQ(nullptr, store.FindById(vehicle->GetId()));
  EXPECT_EQ(nullptr, store.GetAt(0));
}

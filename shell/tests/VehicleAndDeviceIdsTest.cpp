// Windows that are handed a vehicle by its id find that vehicle, also when
// its device has another id: a vehicle id taken for a device id names
// another vehicle or none.
#include <gtest/gtest.h>

#include <functional>

#include "DlgDevStatus.h"
#include "DlgSetDevFixGPS.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"

namespace {

class VehicleAndDeviceIdsTest : public qt::MainWindowFixture {};

TEST_F(VehicleAndDeviceIdsTest, WindowsGivenAVehicleIdShowThatVehicle) {
  // Each vehicle's device carries the other's id: a mix-up shows the wrong name.
  const int first = qt::NextFleetId();
  const int second = first + 1;
  CVehicleBase* named = qt::AddFleetVehicle("Ids Named", {.online = 1, .idno = "IDS-NAMED", .id = first, .devId = second});
  CVehicleBase* other = qt::AddFleetVehicle("Ids Other", {.online = 1, .idno = "IDS-OTHER", .id = second, .devId = first});
  ASSERT_NE(named, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(named->GetId(), named->GetMainDevId());

  const struct {
    const char* path;
    std::function<CString(CWnd* parent, int vehicleId)> shownName;
  } paths[] = {
      {"device status",
       [](CWnd* parent, int vehicleId) {
         CDlgDevStatus status(parent);
         status.Create(CDlgDevStatus::IDD, parent);
         status.SetVehicle(vehicleId);
         const CString name = status.GetList().GetItemText(1, CDlgDevStatus::COLUMN_VALUE);
         status.DestroyWindow();
         return name;
       }},
      {"fixed position",
       [](CWnd* parent, int vehicleId) {
         CDlgSetDevFixGPS fix(parent);
         fix.Create(CDlgSetDevFixGPS::IDD, parent);
         fix.SetVehicle(vehicleId);
         CString name;
         fix.GetDlgItemTextW(CDlgSetDevFixGPS::IDC_VEHICLE, name);
         fix.DestroyWindow();
         return name;
       }},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.path);
    EXPECT_EQ(CString(L"Ids Named"), path.shownName(&main_, named->GetId()));
    EXPECT_EQ(CString(L"Ids Other"), path.shownName(&main_, other->GetId()));
  }
}

}  // namespace

// The device status list, the all-devices list and the way vehicle
// selections reach the status list.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "DevBase.h"
#include "DevTreeFixture.h"
#include "DlgAllDevInfo.h"
#include "DlgDevStatus.h"
#include "DlgPaneDev.h"
#include "DlgPaneNav.h"
#include "FactoryDevice.h"
#include "Language.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/Pump.h"

using devtreetest::AddGroup;
using devtreetest::AddSecondDevice;
using devtreetest::AddVehicle;
using devtreetest::FindCompany;

namespace {

// Row numbers of the status list. The tests use rows 0, 1 and 3 as plain numbers, for the type,
// the name and the company.
enum {
  ROW_DEVICES = 2,
  ROW_GROUP = 4,
  ROW_STATE = 5,
  ROW_GPS_TIME = 6,
  ROW_POSITION = 7,
  ROW_SPEED = 8,
  ROW_SERVICE = 9
};

// A service period that ended or ends `days` days from now (half a day in).
void SetServiceEnd(CVehicleBase* vehicle, int days) {
  _GPSVehicleInfo info = *vehicle->GetVehicleInfo();
  info.ucPayEnable = 1;
  // With no paid months and no days of grace the period ends at nPayBegin itself, so that one
  // field sets the end.
  info.cPayMonth = 0;
  info.cPayDelayDay = 0;
  const int halfDay = 43200;
  // The half day keeps the count of days steady while the test runs. For 5 the end lies 4.5 days
  // ahead and is shown as 5; for -3 it lies 2.5 days back and is shown as 3. A started day thus
  // counts as a whole one.
  info.nPayBegin = static_cast<int32_t>(std::time(nullptr)) + days * 86400 + (days < 0 ? halfDay : -halfDay);
  vehicle->SetVehicleInfo(&info);
}

void Rename(CVehicleBase* vehicle, const char* name) {
  _GPSVehicleInfo info = *vehicle->GetVehicleInfo();
  memset(info.szName, 0, sizeof(info.szName));
  // One byte less than the field is copied, so the zero written by memset remains as terminator
  // even for a name that is too long.
  strncpy(info.szName, name, sizeof(info.szName) - 1);
  vehicle->SetVehicleInfo(&info);
}

// Counts the cell writes that reach a list.
class CellWrites {
 public:
  // Puts its own window procedure in front of the list's and starts the count at zero. Counter and
  // previous procedure are static because the callback has no object to work with, so only one
  // instance may exist at a time, and it must end before the list window does.
  explicit CellWrites(HWND list) : list_(list) {
    count_ = 0;
    previous_ =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CellWrites::Proc)));
  }
  ~CellWrites() { SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_)); }
  int Count() const { return count_; }

 private:
  static LRESULT CALLBACK Proc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A cell can be written through either message, so both are counted. They are then passed on,
    // and the list still changes as usual.
    if (message == LVM_SETITEMTEXTW || message == LVM_SETITEMW) ++count_;
    return CallWindowProcW(previous_, wnd, message, wParam, lParam);
  }
  static inline int count_ = 0;
  static inline WNDPROC previous_ = nullptr;
  HWND list_;
};

class DevStatusTest : public DevTreeFixture {
 protected:
  void SetUp() override {
    DevTreeFixture::SetUp();
    status_ = std::make_unique<CDlgDevStatus>(&host_);
    ASSERT_TRUE(status_->Create(CDlgDevStatus::IDD, &host_));
    status_->MoveWindow(0, 0, 280, 182);
  }
  void TearDown() override {
    status_->DestroyWindow();
    status_.reset();
    DevTreeFixture::TearDown();
  }
  CString Value(int row) { return status_->GetList().GetItemText(row, CDlgDevStatus::COLUMN_VALUE); }

  std::unique_ptr<CDlgDevStatus> status_;
};

TEST_F(DevStatusTest, RowsShowTheVehicleLabelledInTheFirstColumn) {
  CDevGroup* group = AddGroup(0, "Depot North");
  CVehicleBase* van = AddVehicle(group->GetInfo()->nID, "Twin Van", 1);
  AddSecondDevice(van, "TWIN-B");
  status_->SetVehicle(van->GetId());
  EXPECT_EQ(LangText(39782), status_->GetList().GetItemText(1, 0));
  EXPECT_EQ(L"Twin Van", Value(1));
  EXPECT_EQ(CString(van->GetIdno()) + L",TWIN-B", Value(ROW_DEVICES)) << "every device, in list order";
  EXPECT_EQ(L"Depot North", Value(ROW_GROUP));
  // The vehicle was added online, which gives text 20012; the offline one further down gives
  // 19994.
  EXPECT_EQ(LangText(20012), Value(ROW_STATE));
  EXPECT_EQ(L"", Value(ROW_GPS_TIME));
  EXPECT_EQ(L"", Value(ROW_POSITION)) << "no GPS time, no position";
  EXPECT_EQ(L"", Value(ROW_SPEED));
  EXPECT_EQ(LangText(10087), Value(ROW_SERVICE));

  // The group id is a fresh number for which no group was added, so the lookup of the group must
  // fail.
  CVehicleBase* stray = AddVehicle(qt::NextFleetId(), "Stray", 0);
  status_->SetVehicle(stray->GetId());
  EXPECT_EQ(LangText(11003), Value(ROW_GROUP)) << "a group the registry does not hold";
  EXPECT_EQ(LangText(19994), Value(ROW_STATE));
}

// Each vehicle shown after another shows its own type and company, whatever
// its device type; on a server of version 2 its id may be another vehicle's
// device id.
TEST_F(DevStatusTest, EachVehicleShowsItsOwnTypeAndCompany) {
  const struct {
    int devType;
    const char* company;
    // Vehicles without a company follow ones that have one, so a name left over from the vehicle
    // before would show. Device type 8 has the same type text as 1.
    const wchar_t* type;
  } cases[] = {{1, "Northstar", L"MDVR"}, {2, "Chengdu Coach", L"MOBILE"}, {1, "", L"MDVR"},
               {3, "", L"DVR"}, {8, "Harbour Haul", L"MDVR"}};
  for (const auto& c : cases) {
    _GPSVehicleInfo details = {};
    strncpy(details.szVehiCompany, c.company, sizeof(details.szVehiCompany) - 1);
    const std::string prefix = std::string("STATUS-CROSSED-") + std::to_string(c.devType) + c.company;
    // In a group the tree does not show: the other tests' trees stay as they were.
    CVehicleBase* vehicle = qt::AddCrossedFleet(
        prefix.c_str(), 2, {.groupId = qt::NextFleetId(), .devType = c.devType, .details = &details})[1];
    SCOPED_TRACE(prefix);
    // The list is given the vehicle's id here, unlike the device information window, which takes a
    // device's.
    status_->SetVehicle(vehicle->GetId());
    EXPECT_EQ(vehicle->GetName(), Value(1));
    EXPECT_EQ(c.type, Value(0));
    EXPECT_EQ(CString(c.company), Value(3));
  }
}

// Wide to narrow and back: the two columns fill what the vertical bar leaves,
// and the bar is there only when the ten rows do not fit.
TEST_F(DevStatusTest, ColumnsShareTheWidthTheScrollBarLeaves) {
  struct Size {
    int width;
    int height;
    bool bar;
  };
  CXListCtrl& list = status_->GetList();
  // The sizes alternate between needing the bar and not needing it, so it has to appear and go
  // again, and the columns have to be measured anew each time.
  for (const Size& size : std::vector<Size>{{330, 175, true}, {260, 196, false}, {330, 120, true}, {260, 300, false}}) {
    status_->MoveWindow(0, 0, size.width, size.height);
    CRect client;
    list.GetClientRect(&client);
    EXPECT_EQ((list.GetStyle() & WS_VSCROLL) != 0, size.bar) << size.width << "x" << size.height;
    EXPECT_EQ(list.GetStyle() & WS_HSCROLL, 0u) << size.width << "x" << size.height;
    // The client width already excludes the vertical bar. One pixel of difference is allowed for
    // rounding when the width is split in two.
    EXPECT_NEAR(list.GetColumnWidth(0) + list.GetColumnWidth(1), client.Width(), 1) << size.width << "x" << size.height;
  }
}

TEST_F(DevStatusTest, ServicePeriodTellsExpiredAndEndingDays) {
  CVehicleBase* van = AddVehicle(0, "Fee Van", 1);
  CString expired;
  // The expired text has spaces around the number and the ending text has none; the two formats
  // differ on purpose of the check.
  expired.Format(L"%s %d %s", LangText(10082).GetString(), 3, LangText(68029).GetString());
  CString ending;
  ending.Format(L"%s%d%s", LangText(10085).GetString(), 5, LangText(68029).GetString());
  const struct {
    int days;
    // With 40 days left no number is shown, only the text for a running service, so the notice
    // begins somewhere between 5 and 40 days.
    CString text;
  } cases[] = {{-3, expired}, {5, ending}, {40, LangText(10087)}};
  for (const auto& c : cases) {
    SetServiceEnd(van, c.days);
    status_->SetVehicle(van->GetId());
    EXPECT_EQ(c.text, Value(ROW_SERVICE)) << c.days;
  }
}

TEST_F(DevStatusTest, OnlyChangedCellsAreWrittenAndAnUnknownVehicleChangesNothing) {
  CVehicleBase* van = AddVehicle(0, "Calm Van", 1);
  status_->SetVehicle(van->GetId());
  // Counting starts after the first fill, whose writes would otherwise be included.
  CellWrites writes(status_->GetList().GetSafeHwnd());
  status_->RefreshStatus();
  EXPECT_EQ(0, writes.Count()) << "nothing changed, nothing redrawn";
  Rename(van, "Renamed Van");
  status_->RefreshStatus();
  // The count runs on from 0, so the new name cost exactly one cell write and the other rows were
  // left alone.
  EXPECT_EQ(1, writes.Count());
  status_->SetVehicle(qt::NextFleetId());
  EXPECT_EQ(L"Renamed Van", Value(1)) << "a vehicle the registry does not hold leaves the rows";
  status_->SetVehicle(-1);
  EXPECT_EQ(L"Renamed Van", Value(1));
}

TEST_F(DevStatusTest, TheTimerBringsTheVehicleUpToDateEveryTenSeconds) {
  CVehicleBase* van = AddVehicle(0, "Timed Van", 1);
  status_->SetVehicle(van->GetId());
  Rename(van, "Timed Van 2");
  // One millisecond short of the period the old name must still stand; the next two milliseconds
  // carry the clock just past it.
  qt::PumpFor(CDlgDevStatus::kUpdatePeriodMs - 1);
  EXPECT_EQ(L"Timed Van", Value(1));
  qt::PumpFor(2);
  EXPECT_EQ(L"Timed Van 2", Value(1));
}

class NavStatusTest : public DevTreeFixture {};

TEST_F(NavStatusTest, StatusListSitsBelowTheTreeAndFollowsTheSelection) {
  CDevGroup* company = AddGroup(0, "!Nav Status Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "Followed Van", 1);
  CDlgPaneNav nav(&host_);
  ASSERT_TRUE(nav.Create(CDlgPaneNav::IDD, &host_));
  nav.MoveWindow(0, 0, 240, 500);
  ASSERT_NE(nullptr, nav.GetDevStatus());
  // The pane's list is also the shared instance, the one through which UpdateVehicleViews reaches
  // the status list.
  EXPECT_EQ(nav.GetDevStatus(), CDlgDevStatus::GetInstance());
  CRect status;
  nav.GetDevStatus()->GetWindowRect(&status);
  nav.ScreenToClient(&status);
  // The top edge is 500 - 204 + 22 = 318, which leaves the list 182 pixels of height down to the
  // bottom of the pane.
  EXPECT_EQ(CRect(0, 500 - 204 + 22, 240, 500), status) << "in the camera pane, below its tabs";
  EXPECT_TRUE(nav.GetDevStatus()->GetStyle() & WS_VISIBLE);

  CDlgPaneDev* pane = nav.GetPaneDev();
  pane->LoadDevInfo();
  CWndTree& tree = pane->GetTree();
  tree.Expand(FindCompany(tree, L"!Nav Status Co"), TVE_EXPAND);
  const HTREEITEM item = pane->FindVehicleItem(van->GetId());
  ASSERT_NE(nullptr, item);
  // Selects the first channel below the vehicle and not the vehicle itself. The channel's item
  // data is only an index, so the vehicle has to be found through the parent item.
  tree.SelectItem(tree.GetChildItem(item));
  EXPECT_EQ(van->GetId(), nav.GetDevStatus()->GetVehicleId()) << "a channel stands for its vehicle";
  EXPECT_EQ(L"Followed Van", nav.GetDevStatus()->GetList().GetItemText(1, CDlgDevStatus::COLUMN_VALUE));
  RunTasks();
  nav.DestroyWindow();
}

class AllDevInfoTest : public DevTreeFixture {};

TEST_F(AllDevInfoTest, ListsVehiclesByIdnoWithoutThoseWhoseServiceExpired) {
  CVehicleBase* later = AddVehicle(0, "Listed Later", 0);
  CVehicleBase* expired = AddVehicle(0, "Expired", 1);
  CVehicleBase* ending = AddVehicle(0, "Ending Soon", 1);
  // This vehicle is online, so only its ended service can keep it out of the list. The next one,
  // with 2.5 days left, still has to appear.
  SetServiceEnd(expired, -2);
  SetServiceEnd(ending, 3);
  CDlgAllDevInfo dialog(&host_);
  ASSERT_TRUE(dialog.Create(CDlgAllDevInfo::IDD, &host_));
  CXListCtrl& list = dialog.GetList();
  EXPECT_EQ(9, list.GetHeaderCtrl()->GetItemCount());
  EXPECT_EQ(CDlgAllDevInfo::kColumnWidth, list.GetColumnWidth(8));
  const CString laterIdno(later->GetIdno()), expiredIdno(expired->GetIdno()), endingIdno(ending->GetIdno());
  std::vector<std::vector<CString>> rows;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    const CString idno = list.GetItemText(row, 1);
    // The registry also holds vehicles of other tests, so only the three added here are picked
    // out. Their order in the list is kept.
    if (idno == laterIdno || idno == expiredIdno || idno == endingIdno) rows.push_back({list.GetItemText(row, 0), idno});
  }
  // By name Ending Soon would come first; the expected order is that of the IDNOs.
  const std::vector<std::vector<CString>> expected = {{L"Listed Later", laterIdno}, {L"Ending Soon", endingIdno}};
  EXPECT_EQ(expected, rows);
  dialog.DestroyWindow();
}

}  // namespace

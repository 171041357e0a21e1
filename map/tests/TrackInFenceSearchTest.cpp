/*
 * Exercises the search for vehicle passages through a map area, from the text form of the area's
 * points up to the window that lists the passages. The search tests drive the search object
 * against the hooked wirox library, which records calls as text and lets a test push results into
 * an open handle; those come back as window messages. The window tests extend the same fixture, so
 * recorded calls and preset results are cleared for them too. They post records straight to the
 * dialog, which lists them once messages are pumped.
 */
#include <gtest/gtest.h>

#include <afxcmn.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "qt/FleetFixture.h"
#include "AreaPointsText.h"
#include "DevBase.h"
#include "DevTrackInFenceSearch.h"
#include "DlgDevSearchFence.h"
#include "DlgDevStatus.h"
#include "DlgDevTree.h"
#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "Language.h"
#include "LogUtility.h"
#include "MyMapInfo.h"
#include "PackedTime.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/InputDriver.h"
#include "qt/MessageRecorder.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

// The points are floats, so 116.4 is held as about 116.400002, which is why the expected texts
// below do not end in zeros. Type 3 and coordinate type 1 turn up again in the recorded start
// call.
_tagMyMapInfo TwoPointArea() {
  _tagMyMapInfo area{};
  area.Info.nType = 3;
  area.Info.wCoordType = 1;  // the points' coordinate system
  area.Points = {{116.4f, 39.9f}, {116.5f, 40.0f}};
  return area;
}

// The row that starts with "1" shows that new values are appended behind a comma, while an empty
// text gets no leading comma. The row without points leaves both texts as they were.
TEST(AreaPointsTextTest, AppendsSixDecimalPoints) {
  const struct {
    const char* longitudes;
    bool points;
    const char* expectLongitudes;
    const char* expectLatitudes;
  } cases[] = {
      {"", true, "116.400002,116.500000", "39.900002,40.000000"},
      {"1", true, "1,116.400002,116.500000", "39.900002,40.000000"},
      {"1", false, "1", ""},
  };
  for (const auto& c : cases) {
    _tagMyMapInfo area = TwoPointArea();
    if (!c.points) area.Points.clear();
    CStringA longitudes(c.longitudes);
    CStringA latitudes;
    AreaPointsToText(area, longitudes, latitudes);
    EXPECT_STREQ(longitudes.GetString(), c.expectLongitudes) << c.longitudes;
    EXPECT_STREQ(latitudes.GetString(), c.expectLatitudes) << c.longitudes;
  }
}

// The one text serves as first argument and as idno, so the result list shows it twice, as in
// SF-11(SF-11).
CVehicleBase* AddVehicle(int id, const char* idno) {
  return qt::AddFleetVehicle(idno, {.online = 1, .channels = 0, .idno = idno, .id = id});
}

// Builds the 32-bit time the records carry. The value starts at zero and each setter fills in its
// own part.
uint32_t Packed(int year, int month, int day, int hour, int minute, int second) {
  tagPackedTime time{0};
  time.SetYear(year);
  time.SetMonth(month);
  time.SetDay(day);
  time.SetHour(hour);
  time.SetMinute(minute);
  time.SetSecond(second);
  return time.value;
}

// Places are in millionths of a degree: 116400000 is listed as 116.400000. An exitTime of 0 stands
// for a passage without an exit, and its exit time column stays empty.
FenceTrackRecord Record(int devId, uint32_t exitTime) {
  FenceTrackRecord record{};
  record.nDevId = devId;
  record.uEnterTime = Packed(2026, 3, 4, 5, 6, 7);
  record.uExitTime = exitTime;
  record.nEnterLng = 116400000;
  record.nEnterLat = 39900000;
  record.nExitLng = 116500000;
  record.nExitLat = 40000000;
  return record;
}

std::vector<std::string> CallsStartingWith(const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& call : wiroxhook::Calls()) {
    // Searching backwards from position 0 can match only at the very start, so a call that merely
    // contains the prefix further on is not counted.
    if (call.rfind(prefix, 0) == 0) found.push_back(call);
  }
  return found;
}

class TrackInFenceSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A result preset by one test, such as the refused start, would otherwise make the start fail
    // in the next one.
    wiroxhook::ClearResults();
    wiroxhook::ClearCalls();
  }
  // Handles messages still queued at the end, so that they do not run into the following test.
  void TearDown() override { qt::PumpUntilIdle(); }
};

TEST_F(TrackInFenceSearchTest, StartsOnceWithTheIdsAndStopsByClosing) {
  qt::MessageRecorder notify;
  CDevTrackInFenceSearch search(notify.hwnd());
  std::list<int> none;
  SYSTEMTIME begin{2026, 3, 0, 4, 0, 0, 0, 0};
  SYSTEMTIME end{2026, 3, 0, 4, 23, 59, 59, 0};
  EXPECT_EQ(search.StartSearch(none, &begin, &end, 1, 3, "116.4", "39.9", 0), 0);
  EXPECT_TRUE(wiroxhook::Calls().empty()) << "an empty list opens nothing";
  std::list<int> ids{7, 9};
  EXPECT_EQ(search.StartSearch(ids, &begin, &end, 1, 3, "116.4", "39.9", 0), 1);
  EXPECT_TRUE(ids.empty()) << "the list is consumed";
  EXPECT_EQ(CallsStartingWith("WIROX_VTStart"), (std::vector<std::string>{"WIROX_VTStartVehiTrackInFence 2 1 3 0"}));
  // The return value is 1 here as well, so it does not tell a fresh start from a running search;
  // the number of recorded start calls does.
  std::list<int> again{5};
  EXPECT_EQ(search.StartSearch(again, &begin, &end, 1, 3, "116.4", "39.9", 0), 1);
  EXPECT_EQ(CallsStartingWith("WIROX_VTStart").size(), 1u) << "no second start while one runs";

  void* handle = wiroxhook::OpenHandles("TrackFence").back();
  FenceTrackRecord record = Record(7, 0);
  ASSERT_TRUE(wiroxhook::PushTrackFence(handle, &record));
  ASSERT_TRUE(wiroxhook::PushQueryMsg(handle, WIROX_QUERY_FINISHED, 0));
  // Pushed results travel through the message queue, so the recorder sees nothing until messages
  // are pumped.
  qt::PumpUntilIdle();
  const auto data = notify.MessagesOf(WM_TRACK_FENCE_DATA);
  ASSERT_EQ(data.size(), 1u);
  // The message carries a heap copy of the record that belongs to the receiver, hence the
  // unique_ptr.
  std::unique_ptr<FenceTrackRecord> copy(reinterpret_cast<FenceTrackRecord*>(data[0].wParam));
  EXPECT_EQ(std::memcmp(copy.get(), &record, sizeof(record)), 0);
  const auto progress = notify.MessagesOf(WM_TRACK_FENCE_MSG);
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0].wParam, static_cast<WPARAM>(WIROX_QUERY_FINISHED));

  EXPECT_EQ(search.StopSearch(), 1);
  EXPECT_FALSE(search.IsSearching());
  EXPECT_TRUE(wiroxhook::OpenHandles("TrackFence").empty()) << "stopping closes the handle";
}

TEST_F(TrackInFenceSearchTest, RefusedStartLeavesItIdle) {
  // The nonzero result makes the start call fail after the handle was opened. The inner scope
  // below ends the search object, so its destructor has run before the open handles are checked.
  wiroxhook::SetResult("WIROX_VTStartVehiTrackInFence", 2);
  qt::MessageRecorder notify;
  {
    CDevTrackInFenceSearch search(notify.hwnd());
    std::list<int> ids{7};
    SYSTEMTIME time{2026, 3, 0, 4, 0, 0, 0, 0};
    EXPECT_EQ(search.StartSearch(ids, &time, &time, 0, 2, "", "", 0), 0);
  }
  EXPECT_TRUE(wiroxhook::OpenHandles("TrackFence").empty()) << "the destructor closes the opened handle";
}

// The window around the search, with the English texts and a tree holding
// the vehicles the test ticks.
class DevSearchFenceTest : public TrackInFenceSearchTest {
 protected:
  void SetUp() override {
    TrackInFenceSearchTest::SetUp();
    // The language is chosen before the windows are created, because the tests compare English
    // captions such as Stop and Search.
    CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\english");
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 800),
                               nullptr, 0));
    ASSERT_TRUE(dialog_.Create(CDlgDevSearchFence::IDD, &main_));
    dialog_.SetArea(TwoPointArea());
  }
  void TearDown() override {
    // The dialog goes before the main window that owns it, and the base class then drains what
    // both left in the queue.
    dialog_.DestroyWindow();
    main_.DestroyWindow();
    TrackInFenceSearchTest::TearDown();
  }

  // The item data holds the vehicle pointer. State 0x2000 is state image 2 (2 shifted left by 12),
  // the ticked box of a tree with standard check boxes. If the tree is still empty, the item
  // becomes its root.
  void TickVehicle(CVehicleBase* vehicle) {
    CWndTree& tree = dialog_.GetDevTree()->GetTree();
    HTREEITEM top = tree.GetRootItem();
    HTREEITEM item = tree.InsertItem(vehicle->GetName(), 15, 15, top != nullptr ? top : TVI_ROOT);
    tree.SetItemData(item, reinterpret_cast<intptr_t>(vehicle));
    tree.SetItemState(item, 0x2000, TVIS_STATEIMAGEMASK);
  }
  CString OkCaption() {
    CString text;
    dialog_.GetDlgItemText(IDOK, text);
    return text;
  }
  void SetEndTime(WORD hour, WORD minute, WORD second) {
    // The third field of SYSTEMTIME is the day of the week, so this is 1 January 2026; the control
    // needs a valid date along with the time of day.
    SYSTEMTIME time{2026, 1, 0, 1, hour, minute, second, 0};
    CWnd::FromHandleAs<CDateTimeCtrl>(::GetDlgItem(dialog_.GetSafeHwnd(), CDlgDevSearchFence::IDC_END_TIME))->SetTime(&time);
  }
  void PostRecord(const FenceTrackRecord& record) {
    // Ownership of the heap copy passes to the dialog with the message, so it is not deleted here.
    dialog_.PostMessage(WM_TRACK_FENCE_DATA, reinterpret_cast<WPARAM>(new FenceTrackRecord(record)), 0);
  }

  CWnd main_;
  CDlgDevSearchFence dialog_;
  qt::ModalCloser closer_;
};

TEST_F(DevSearchFenceTest, RefusesWithoutVehiclesOrWithoutAPeriod) {
  // The closer has to be armed before the search is started, since the modal message box would
  // hold up the call until someone closes it.
  closer_.CloseNext(IDOK);
  dialog_.OnSearch();
  EXPECT_EQ(closer_.Closed(), 1) << "text 60020";
  TickVehicle(AddVehicle(970001, "SF-1"));
  // A vehicle is ticked now, so the refusal comes from the period alone. Closed() keeps counting
  // within the test, hence 2 below.
  SetEndTime(0, 0, 0);
  closer_.CloseNext(IDOK);
  dialog_.OnSearch();
  EXPECT_EQ(closer_.Closed(), 2) << "begin equal to end: text 27029";
  EXPECT_EQ(GetFocus(), dialog_.GetDlgItem(CDlgDevSearchFence::IDC_END_TIME)->GetSafeHwnd());
  EXPECT_FALSE(dialog_.IsSearching());
  EXPECT_TRUE(CallsStartingWith("WIROX_VTStart").empty());
}

TEST_F(DevSearchFenceTest, SearchListsPassagesOfKnownVehicles) {
  CVehicleBase* vehicle = AddVehicle(970011, "SF-11");
  TickVehicle(vehicle);
  dialog_.OnSearch();
  ASSERT_TRUE(dialog_.IsSearching());
  EXPECT_EQ(OkCaption(), L"Stop");
  const std::vector<std::string> starts = CallsStartingWith("WIROX_VTStart");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].substr(starts[0].size() - 6), " 1 3 0") << "the area's coordinate system and kind";
  PostRecord(Record(970011, Packed(2026, 3, 4, 8, 0, 0)));
  PostRecord(Record(979999, 0));  // no vehicle owns this device
  PostRecord(Record(970011, 0));
  qt::PumpUntilIdle();
  CXListCtrl& list = dialog_.GetResultList();
  ASSERT_EQ(list.GetItemCount(), 2);
  // Columns are counted from the right end, so the test does not depend on how many lie between
  // the name and the enter time. Offsets 0 to 3 are enter time, enter place, exit time and exit
  // place; two more columns follow.
  const int enterColumn = list.GetHeaderCtrl()->GetItemCount() - 6;
  EXPECT_EQ(list.GetItemText(0, 0), L"1");
  EXPECT_EQ(list.GetItemText(1, 0), L"2") << "row numbers stay consecutive";
  EXPECT_EQ(list.GetItemText(0, 1), L"SF-11(SF-11)");
  EXPECT_EQ(list.GetItemText(0, enterColumn), L"2026-03-04 05:06:07");
  EXPECT_EQ(list.GetItemText(0, enterColumn + 1), L"116.400000,39.900000");
  EXPECT_EQ(list.GetItemText(0, enterColumn + 2), L"2026-03-04 08:00:00");
  EXPECT_EQ(list.GetItemText(0, enterColumn + 3), L"116.500000,40.000000");
  EXPECT_EQ(list.GetItemText(1, enterColumn + 2), L"") << "no exit within the period";
  // The row's key is the vehicle pointer, which leads from a row back to its vehicle.
  EXPECT_EQ(list.GetItemKey(0), reinterpret_cast<intptr_t>(vehicle));

  // OK again stops; records still queued are listed afterwards.
  PostRecord(Record(970011, 0));
  dialog_.OnSearch();
  EXPECT_FALSE(dialog_.IsSearching());
  EXPECT_EQ(OkCaption(), L"Search");
  qt::PumpUntilIdle();
  EXPECT_EQ(list.GetItemCount(), 3);

  // SendMessage returns after the dialog has handled it, so no pumping is needed before the check.
  dialog_.SendMessage(WM_SEARCH_FENCE_AREA);
  EXPECT_EQ(list.GetItemCount(), 0) << "a new area clears the results";
}

TEST_F(DevSearchFenceTest, RowClickShowsTheRowsVehicleInTheStatusWindow) {
  CDlgDevStatus status(&main_);
  ASSERT_TRUE(status.Create(CDlgDevStatus::IDD, &main_));
  CVehicleBase* vehicle = AddVehicle(970031, "SF-31");
  TickVehicle(vehicle);
  dialog_.OnSearch();
  PostRecord(Record(970031, 0));
  qt::PumpUntilIdle();
  // This second call stops the search; the row listed so far stays and can be clicked.
  dialog_.OnSearch();
  dialog_.ShowWindow(SW_SHOW);
  qt::PumpUntilIdle();
  CXListCtrl& list = dialog_.GetResultList();
  ASSERT_EQ(list.GetItemCount(), 1);
  CRect row;
  list.GetItemRect(0, &row, LVIR_BOUNDS);
  CRect client;
  list.GetClientRect(&client);

  // With a single row in the list, a point 4 pixels above the lower edge of the client area lies
  // below it.
  qt::Click(list.GetSafeHwnd(), row.left + 20, client.bottom - 4);
  qt::PumpUntilIdle();
  EXPECT_EQ(status.GetVehicleId(), -1) << "a click below the rows selects nothing";

  qt::Click(list.GetSafeHwnd(), row.left + 20, row.CenterPoint().y);
  qt::PumpUntilIdle();
  EXPECT_EQ(status.GetVehicleId(), vehicle->GetId());
  EXPECT_EQ(status.GetList().GetItemText(1, CDlgDevStatus::COLUMN_VALUE), L"SF-31");
  // The status window is a local object under main_, so it is destroyed here, before TearDown
  // destroys main_.
  status.DestroyWindow();
}

TEST_F(DevSearchFenceTest, ServerFailureEndsTheSearchWithItsText) {
  TickVehicle(AddVehicle(970021, "SF-21"));
  dialog_.OnSearch();
  ASSERT_TRUE(dialog_.IsSearching());
  closer_.CloseNext(IDOK);
  // The failure text appears in a modal box while SendMessage is still running, so the closer is
  // armed beforehand. The end state must match that of a stop by the user: caption back, handle
  // closed.
  dialog_.SendMessage(WM_TRACK_FENCE_MSG, WIROX_QUERY_FAILED, 5);
  EXPECT_EQ(closer_.Closed(), 1);
  EXPECT_FALSE(dialog_.IsSearching());
  EXPECT_EQ(OkCaption(), L"Search");
  EXPECT_TRUE(wiroxhook::OpenHandles("TrackFence").empty());
}

}  // namespace

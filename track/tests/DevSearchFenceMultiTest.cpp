// The multi-area track search: areas added from drawn objects, the chained
// per-area queries over the client network library's test hook, the pruning
// to vehicles found in every area, and the area editor's checks.
#include <gtest/gtest.h>

#include <afxcmn.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "DevTrackInFenceSearch.h"
#include "DevBase.h"
#include "DlgDevSearchFenceMulti.h"
#include "DlgDevTree.h"
#include "DlgFenceTime.h"
#include "Language.h"
#include "MyMapInfo.h"
#include "PackedTime.h"
#include "SearchArea.h"
#include "SimServer.h"
#include "TrackSimSuite.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/InputDriver.h"
#include "qt/ModalCloser.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

// A triangle as the map would hand it over. Name, id and colour stay zeroed, so the "FF0000" and
// the ids from 30000 that tests read later come from the dialog. Points are longitude first; the
// floats matter, since 116.4f prints with six decimals as 116.400002.
_tagMyMapInfo DrawnArea() {
  _tagMyMapInfo area{};
  area.Info.nAreaType = 4;
  area.Points = {{116.4f, 39.9f}, {116.5f, 39.9f}, {116.5f, 40.0f}};
  return area;
}

// Minute and second keep the zero of the initial value, so PackedAt(4, 8) is listed as 2026-03-04
// 08:00:00.
uint32_t PackedAt(int day, int hour) {
  tagPackedTime time{0};
  time.SetYear(2026);
  time.SetMonth(3);
  time.SetDay(day);
  time.SetHour(hour);
  return time.value;
}

// The area editor's answer is scripted: a name (or Cancel) per area.
class ScriptedSearch : public CDlgDevSearchFenceMulti {
 public:
  using CDlgDevSearchFenceMulti::CDlgDevSearchFenceMulti;
  // Taken from the front, one per area added. An exhausted queue answers like nullptr, so an area
  // added without a queued name is cancelled.
  std::deque<const wchar_t*> names;  // nullptr: Cancel
  SYSTEMTIME start{};                 // used when its year is set
  // Copied together with start. While start has year 0 both are ignored and the area keeps the
  // range the dialog gave it.
  SYSTEMTIME end{};

 protected:
  // Stands in for the modal editor that AddArea would run: it fills in the area as a user would
  // and returns the button pressed. The entry is popped before the Cancel check, so a nullptr uses
  // up its turn too.
  INT_PTR RunFenceTime(_tagSearchArea& area) override {
    const wchar_t* name = names.empty() ? nullptr : names.front();
    if (!names.empty()) names.pop_front();
    if (name == nullptr) return IDCANCEL;
    // szName is a narrow char field, hence the conversion. At most size - 1 bytes are copied and a
    // shorter name is padded with zeros; the last byte of the field is not written here.
    const CStringA ansi(name);
    strncpy(area.Map.Info.szName, ansi.GetString(), sizeof(area.Map.Info.szName) - 1);
    if (start.wYear != 0) {
      area.Start = start;
      area.End = end;
    }
    return IDOK;
  }
  // These tests have no map pane, so the dialog is told there is none to draw on.
  CDlgPaneMap* GetAreaMap() const override { return nullptr; }
};

// Picks the area queries out of the recorded library calls, in the order made. rfind with position
// 0 is a prefix test; the whole string is kept because its arguments follow the name.
std::vector<std::string> FenceStarts() {
  std::vector<std::string> found;
  for (const std::string& call : wiroxhook::Calls()) {
    if (call.rfind("WIROX_VTStartVehiTrackInFence", 0) == 0) found.push_back(call);
  }
  return found;
}

// Drives the dialog without a server. TickVehicle and AddCheckedAreas set up what is searched,
// OnSearchButton starts the query, Found plays one record of the library's reply and EndArea its
// end. Rows and ButtonText then read what the user would see. Since the messages are sent and not
// posted, each step has taken effect when its helper returns.
class DevSearchFenceMultiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook's forced results and call log outlive a test, so both are emptied before the dialog
    // can make a call.
    wiroxhook::ClearResults();
    wiroxhook::ClearCalls();
    // The owner window has to exist before the dialog is created on it. A failed ASSERT here skips
    // the test body.
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 800),
                               nullptr, 0));
    ASSERT_TRUE(search_.Create(CDlgDevSearchFenceMulti::IDD, &main_));
    // The tree fills from the process-wide fleet, which other tests of this program add
    // to (with ticked vehicles); each test here ticks its own.
    CWndTree& tree = search_.GetDevTree()->GetTree();
    // Just the children go; the root stays because TickVehicle hangs its rows under it. The first
    // child is asked for afresh each turn, as a deleted item's handle is no longer valid.
    if (const HTREEITEM root = tree.GetRootItem()) {
      while (const HTREEITEM child = tree.GetChildItem(root)) tree.DeleteItem(child);
    }
  }
  void TearDown() override {
    // The dialog goes before its owner, and the pump then works off messages still queued so that
    // they do not reach the next test.
    search_.DestroyWindow();
    main_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  // Adds an online vehicle to the fleet and a ticked row for it to the tree. The idno doubles as
  // the name, which is why result rows read like "MA-V(MA-V)". Ids must differ between tests, as
  // the fleet is shared by the whole program.
  CVehicleBase* TickVehicle(int id, const char* idno) {
    CVehicleBase* vehicle = qt::AddFleetVehicle(idno, {.online = 1, .channels = 0, .idno = idno, .id = id});
    CWndTree& tree = search_.GetDevTree()->GetTree();
    HTREEITEM top = tree.GetRootItem();
    // Without a root item the row becomes a top-level one.
    HTREEITEM item = tree.InsertItem(vehicle->GetName(), 15, 15, top != nullptr ? top : TVI_ROOT);
    // The row leads back to its vehicle through the item data, so it has to be set before a search
    // reads the ticked rows.
    tree.SetItemData(item, reinterpret_cast<intptr_t>(vehicle));
    // State image 2 shifted left by 12 bits, which is the ticked box of a tree view with check
    // boxes; image 1 (0x1000) would be the empty box.
    tree.SetItemState(item, 0x2000, TVIS_STATEIMAGEMASK);
    return vehicle;
  }
  // The name is queued first because AddArea asks for it at once. The new area is the last row,
  // which is the one ticked, so a nullptr name must not be passed: it would add no row and the
  // tick would land on an earlier one.
  void AddCheckedAreas(std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) {
      search_.names.push_back(name);
      search_.AddArea(DrawnArea());
      search_.GetAreaList().SetCheck(search_.GetAreaList().GetItemCount() - 1, TRUE);
    }
  }
  // Plays one entry into the area at 08:00 of the given day in March 2026, left again at 09:00. An
  // exit time of 0 means the vehicle is still inside.
  void Found(int devId, int day, bool left) {
    FenceTrackRecord record{};
    record.nDevId = devId;
    record.uEnterTime = PackedAt(day, 8);
    record.uExitTime = left ? PackedAt(day, 9) : 0;
    // The record is made with new and not freed here: it passes to the window along with the
    // message.
    search_.SendMessage(WM_TRACK_FENCE_DATA, reinterpret_cast<WPARAM>(new FenceTrackRecord(record)));
  }
  // Ends the reply for the current area. With another ticked area waiting the dialog starts that
  // query inside this call; otherwise the search is over.
  void EndArea() { search_.SendMessage(WM_TRACK_FENCE_MSG, WIROX_QUERY_FINISHED); }
  // Joins number, area and vehicle of each row, for example "1 A MA-V(MA-V)". The times are left
  // out and compared separately where they matter.
  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> rows;
    CXListCtrl& list = search_.GetResultList();
    for (int row = 0; row < list.GetItemCount(); ++row) {
      rows.push_back(std::wstring(list.GetItemText(row, 0)) + L" " + list.GetItemText(row, 1).GetString() + L" " +
                     list.GetItemText(row, 2).GetString());
    }
    return rows;
  }
  // The search button is also the stop button, so its text tells the two states apart: 27009 when
  // idle, 27026 while searching.
  std::wstring ButtonText() {
    CString text;
    search_.GetDlgItemText(IDOK, text);
    return text.GetString();
  }

  CWnd main_;
  ScriptedSearch search_;
  // Closes message boxes that would otherwise block the test. CloseNext must be called before the
  // action that opens the box; Closed is a running total, so tests compare it with the value read
  // beforehand.
  qt::ModalCloser closer_;
};

TEST_F(DevSearchFenceMultiTest, AreasTakeIdsInOrderOfConfirmationAndCancelledOnesNone) {
  // The second of the three areas is cancelled. B must still get 30001, the number right after
  // A's, which shows that an id is given on confirmation.
  search_.names = {L"A", nullptr, L"B"};
  for (int i = 0; i < 3; ++i) search_.AddArea(DrawnArea());
  CXListCtrl& list = search_.GetAreaList();
  ASSERT_EQ(list.GetItemCount(), 2);
  const struct {
    const wchar_t* name;
    int id;
  } expected[] = {{L"A", 30000}, {L"B", 30001}};
  for (int row = 0; row < 2; ++row) {
    // The row's key is the area itself, so the fields can be checked along with the text shown.
    const auto* area = reinterpret_cast<const _tagSearchArea*>(list.GetItemKey(row));
    EXPECT_EQ(list.GetItemText(row, 0), expected[row].name);
    EXPECT_EQ(area->Map.Info.nId, expected[row].id);
    EXPECT_STREQ(area->Map.Info.szColor, "FF0000");
    // The three parts are unsigned, so their sum is 0 just when hour, minute and second are all 0.
    EXPECT_EQ(area->Start.wHour + area->Start.wMinute + area->Start.wSecond, 0) << "from today's midnight";
    EXPECT_EQ(list.GetItemText(row, 1), L"116.400002,116.500000,116.500000");
    // Ten characters of date, a space and eight of time. The length is checked because the date is
    // today's and changes with the run.
    EXPECT_EQ(list.GetItemText(row, 3).GetLength(), 19) << "start as YYYY-MM-DD hh:mm:ss";
  }
  // Sets the row that DeleteArea works on. With A gone, B moves up to row 0.
  search_.SetAreaRow(0);
  search_.DeleteArea();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.GetItemText(0, 0), L"B");
  search_.ClearAreas();
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(DevSearchFenceMultiTest, SearchRefusesWithoutVehiclesOrAreas) {
  // The first round has an area but no ticked vehicle, the second a vehicle but no area. The order
  // matters: the vehicle ticked in round two stays ticked, while the areas are cleared after each
  // round.
  const struct {
    bool vehicle;
    bool area;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    if (c.vehicle) TickVehicle(971001, "MA-1");
    if (c.area) AddCheckedAreas({L"A"});
    // Armed before the press, because the refusal is a modal box and OnSearchButton does not
    // return until it is closed.
    closer_.CloseNext(IDOK);
    const int shown = closer_.Closed();
    search_.OnSearchButton();
    EXPECT_EQ(closer_.Closed(), shown + 1) << "60020 or 40410";
    EXPECT_FALSE(search_.IsSearching());
    search_.ClearAreas();
  }
  // Neither refusal may get as far as the library.
  EXPECT_TRUE(FenceStarts().empty());
}

// V is inside A and B, W only inside A: only V's rows are kept, grouped
// and numbered; the second area is searched among A's vehicles only.
TEST_F(DevSearchFenceMultiTest, ChainedAreasKeepVehiclesFoundInEveryArea) {
  TickVehicle(971011, "MA-V");
  TickVehicle(971012, "MA-W");
  AddCheckedAreas({L"A", L"B"});
  // Starts the query for A alone; B waits until A's reply has ended.
  search_.OnSearchButton();
  ASSERT_TRUE(search_.IsSearching());
  EXPECT_EQ(ButtonText(), LangText(27026).GetString());
  // The areas must not change while their queries are chained.
  EXPECT_FALSE(search_.GetAreaList().IsWindowEnabled());
  Found(971011, 4, true);
  Found(971012, 4, true);
  Found(979999, 4, true);  // no vehicle owns it
  EndArea();
  ASSERT_TRUE(search_.IsSearching()) << "B is searched next";
  const std::vector<std::string> starts = FenceStarts();
  ASSERT_EQ(starts.size(), 2u);
  // The name has 29 characters, so 32 covers the name, a space, the vehicle count and the space
  // after it. That last space keeps a count such as 20 from matching.
  EXPECT_EQ(starts[1].substr(0, 32), "WIROX_VTStartVehiTrackInFence 2 ") << "only the two vehicles found in A";
  // MA-W gets no record in B, so its row from A has to disappear when B ends.
  Found(971011, 5, false);
  EndArea();
  EXPECT_FALSE(search_.IsSearching());
  EXPECT_EQ(ButtonText(), LangText(27009).GetString());
  // MA-V's row from A comes first, then the one from B, and the numbers are given after the
  // pruning: 1 and 2 with no gap for MA-W.
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"1 A MA-V(MA-V)", L"2 B MA-V(MA-V)"}));
  CXListCtrl& list = search_.GetResultList();
  EXPECT_EQ(list.GetItemText(0, 3), L"2026-03-04 08:00:00");
  EXPECT_EQ(list.GetItemText(0, 5), L"2026-03-04 09:00:00");
  EXPECT_EQ(list.GetItemText(1, 5), L"") << "still inside: no exit";
}

// The records arrive in the order X, Y, X. At the end of the area both entries of X stand together
// before Y and the numbers run 1 to 3, so a vehicle that entered twice keeps both rows.
TEST_F(DevSearchFenceMultiTest, OneAreaListsEveryEntryGroupedByVehicle) {
  TickVehicle(971021, "MA-X");
  TickVehicle(971022, "MA-Y");
  AddCheckedAreas({L"A"});
  search_.OnSearchButton();
  Found(971021, 4, true);
  Found(971022, 4, true);
  Found(971021, 6, true);
  EndArea();
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"1 A MA-X(MA-X)", L"2 A MA-X(MA-X)", L"3 A MA-Y(MA-Y)"}));
}

TEST_F(DevSearchFenceMultiTest, StoppingOrFailingKeepsTheRowsFound) {
  // A stop by the user is silent, while a failed query is told in one box.
  const struct {
    bool failure;
    int dialogs;
  } cases[] = {{false, 0}, {true, 1}};
  // Each round takes a new id and plate, as vehicles of earlier rounds stay in the fleet and in
  // the tree.
  int vehicleId = 971031;
  for (const auto& c : cases) {
    const std::string idno = "MA-S" + std::to_string(vehicleId);
    TickVehicle(vehicleId, idno.c_str());
    AddCheckedAreas({L"A"});
    search_.OnSearchButton();
    ASSERT_TRUE(search_.IsSearching());
    Found(vehicleId, 4, true);
    Found(vehicleId, 5, true);
    const int shown = closer_.Closed();
    if (c.failure) {
      closer_.CloseNext(IDOK);
      // The box opens inside this SendMessage, so the closer has to be armed on the line before
      // it.
      search_.SendMessage(WM_TRACK_FENCE_MSG, WIROX_QUERY_FAILED, 5);
    } else {
      // The same button pressed during a search stops it.
      search_.OnSearchButton();
    }
    EXPECT_EQ(closer_.Closed(), shown + c.dialogs);
    EXPECT_FALSE(search_.IsSearching());
    EXPECT_TRUE(search_.GetResultList().IsWindowEnabled());
    EXPECT_EQ(search_.GetResultList().GetItemCount(), 2);
    // Both ways out must close the library's query handle, or the query would outlive the search.
    EXPECT_TRUE(wiroxhook::OpenHandles("TrackFence").empty());
    if (!c.failure) {
      EXPECT_EQ(search_.GetResultList().GetItemText(1, 0), L"2") << "numbered on stop";
    }
    search_.ClearAreas();
    ++vehicleId;
  }
}

// A query the library refuses to start is told and leaves the window idle,
// not searching for a reply that will never come.
TEST_F(DevSearchFenceMultiTest, ARefusedQueryStartLeavesTheWindowIdle) {
  TickVehicle(971051, "MA-S971051");
  AddCheckedAreas({L"R"});
  // Forces the start call to return 2 until ClearResults is called, so the refusal does not wear
  // off by itself.
  wiroxhook::SetResult("WIROX_VTStartVehiTrackInFence", 2);
  const int shown = closer_.Closed();
  closer_.CloseNext(IDOK);
  search_.OnSearchButton();
  EXPECT_EQ(closer_.Closed(), shown + 1);
  EXPECT_FALSE(search_.IsSearching());
  EXPECT_EQ(ButtonText(), LangText(27009).GetString());
  EXPECT_TRUE(search_.GetAreaList().IsWindowEnabled());
  // The same window, vehicle and area are used again without the forced result: the refusal must
  // leave nothing behind that blocks a second try.
  wiroxhook::ClearResults();
  search_.OnSearchButton();
  EXPECT_TRUE(search_.IsSearching()) << "the next press searches again";
  // This press stops the running search, so no query is open when the window goes.
  search_.OnSearchButton();
  search_.ClearAreas();
}

// Clicks on the area list: the first column ticks an area that has a time
// range; the right-click menu works on the row under the mouse only.
TEST_F(DevSearchFenceMultiTest, AreaListMouse) {
  // The clicks below go through real input at window positions, so the dialog has to be visible
  // and laid out.
  search_.ShowWindow(SW_SHOW);
  qt::PumpUntilIdle();
  CXListCtrl& list = search_.GetAreaList();
  qt::ModalScript script;
  // This answer is not used up by the empty list. It stays queued for the first menu that does
  // open, the one below the rows further down.
  script.AnswerMenu(CDlgDevSearchFenceMulti::ID_DELETE_AREA);
  qt::RightClick(list.GetSafeHwnd(), 40, 40);  // an empty list offers no menu
  qt::PumpUntilIdle();
  EXPECT_TRUE(script.Shown().empty());

  search_.names = {L"A", L"B"};
  search_.AddArea(DrawnArea());
  search_.AddArea(DrawnArea());
  qt::PumpUntilIdle();
  CRect first;
  list.GetItemRect(0, &first, LVIR_BOUNDS);
  CRect second;
  list.GetItemRect(1, &second, LVIR_BOUNDS);
  // 40 pixels in from the left edge of the row, which still lies in the first column.
  const int x = first.left + 40;

  qt::Click(list.GetSafeHwnd(), x, first.CenterPoint().y);
  qt::PumpUntilIdle();
  EXPECT_TRUE(list.GetCheck(0)) << "ticked";
  // An area without a time range is not ticked; the click's notice is sent
  // straight so that only the message tip runs a modal loop.
  reinterpret_cast<_tagSearchArea*>(list.GetItemKey(1))->Start.wYear = 0;
  // The notice below carries window, control and code but no row, so the dialog can tell the row
  // just from where the mouse is. It has to stand over the second row first.
  qt::MoveTo(list.GetSafeHwnd(), x, second.CenterPoint().y);
  qt::PumpUntilIdle();
  NMHDR click{list.GetSafeHwnd(), CDlgDevSearchFenceMulti::IDC_AREA_LIST, static_cast<UINT>(NM_CLICK)};
  closer_.CloseNext(IDOK);
  search_.SendMessage(WM_NOTIFY, CDlgDevSearchFenceMulti::IDC_AREA_LIST, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(closer_.Closed(), 1) << "69116";
  EXPECT_FALSE(list.GetCheck(1));

  // The menu opens here and the answer queued at the start picks delete, but there is no row under
  // the mouse, so both areas stay.
  qt::RightClick(list.GetSafeHwnd(), x, second.bottom + 40);
  qt::PumpUntilIdle();
  EXPECT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(list.GetItemCount(), 2) << "below the rows: no area to delete";
  // The first answer is spent, so a second is queued. This time the mouse is over A, and A is
  // deleted.
  script.AnswerMenu(CDlgDevSearchFenceMulti::ID_DELETE_AREA);
  qt::RightClick(list.GetSafeHwnd(), x, first.CenterPoint().y);
  qt::PumpUntilIdle();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.GetItemText(0, 0), L"B");
}

// The editor, run modeless so that the test can fill it.
class FenceTimeProbe : public CDlgFenceTime {
 public:
  using CDlgFenceTime::CDlgFenceTime;
  // Text ids of the refusals, in order. They replace message boxes, which would block the test.
  std::vector<int> tips;

 protected:
  void ShowTip(int textId) override { tips.push_back(textId); }
};

TEST_F(DevSearchFenceMultiTest, EditorRefusesEmptyAndTakenNames) {
  search_.names = {L"A", L"B"};
  search_.AddArea(DrawnArea());
  search_.AddArea(DrawnArea());
  CXListCtrl& list = search_.GetAreaList();
  // The editor works on B, the area of row 1, and is given the whole list to compare the new name
  // with.
  auto* area = reinterpret_cast<_tagSearchArea*>(list.GetItemKey(1));
  // "A" belongs to the other row and is refused. "a" passes because the comparison heeds case, and
  // "B" passes because it is the name this very area was added under.
  const struct {
    const wchar_t* name;
    bool accepted;
    int tip;
  } cases[] = {{L"", false, 69407}, {L"A", false, 10530}, {L"a", true, 0}, {L"B", true, 0}};
  for (const auto& c : cases) {
    // A fresh editor for each case, so its tips start out empty. It is created modeless and
    // Confirm is called directly, with the same outcome a user's OK would have.
    FenceTimeProbe editor(area, &list, &main_);
    ASSERT_TRUE(editor.Create(CDlgFenceTime::IDD, &main_));
    editor.SetDlgItemText(CDlgFenceTime::IDC_NAME, c.name);
    editor.SetDlgItemText(CDlgFenceTime::IDC_DESC, L"lost bag");
    EXPECT_EQ(editor.Confirm(), c.accepted) << CStringA(c.name).GetString();
    EXPECT_EQ(editor.tips, c.accepted ? std::vector<int>{} : std::vector<int>{c.tip});
    if (c.accepted) {
      EXPECT_STREQ(area->Map.Info.szName, CStringA(c.name).GetString());
      EXPECT_STREQ(area->Map.Info.szColor, "FF0000") << "the colour goes back as it came";
      EXPECT_STREQ(area->Map.Info.szDesc, "lost bag");
    }
    editor.DestroyWindow();
  }
}

// The same search against the sim over a logged-in session: the whole world
// holds every vehicle the sim had on the road, an empty stretch of sea none.
class AreaSearchSimTest : public TrackSimSuite<AreaSearchSimTest> {
 protected:
  // Runs once for the suite, so its tests share one sim and one session.
  static void SetUpTestSuite() { StartSim("areasearch", 4); }
  void SetUp() override {
    ASSERT_TRUE(started_);
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP, CRect(0, 0, 1200, 800), nullptr, 0));
    ASSERT_TRUE(search_.Create(CDlgDevSearchFenceMulti::IDD, &main_));
    // The fields are year, month, day of week, day and then the time: 1 December 2026, 08:00 to
    // 09:00. A year other than 0 makes ScriptedSearch put this range into each area it confirms.
    search_.start = SYSTEMTIME{2026, 12, 0, 1, 8, 0, 0, 0};
    search_.end = SYSTEMTIME{2026, 12, 0, 1, 9, 0, 0, 0};
  }
  void TearDown() override {
    search_.DestroyWindow();
    main_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  // The corners run anticlockwise from the south-west, and the first is not repeated at the end.
  static _tagMyMapInfo Box(float west, float south, float east, float north) {
    _tagMyMapInfo area{};
    area.Info.nAreaType = 4;
    area.Points = {{west, south}, {east, south}, {east, north}, {west, north}};
    return area;
  }
  // Ticks every vehicle of the sim's fleet; their ids.
  std::vector<int> TickFleet() {
    std::vector<int> ids;
    CWndTree& tree = search_.GetDevTree()->GetTree();
    // Vehicles hang under the root item; one is made if the tree has none yet.
    HTREEITEM top = tree.GetRootItem();
    if (top == nullptr) top = tree.InsertItem(L"fleet", 0, 0, TVI_ROOT);
    for (const auto& vehicle : login_->GetFleet().vehicles) {
      const auto& device = vehicle.devices.front();
      // The session may already have brought the vehicle into the fleet. It is added by hand just
      // when no vehicle is found for its first device, so that there are no two vehicles for one
      // device.
      CVehicleBase* known = CVMgrVehicle::GetInstance()->FindByDevIdno(device.idno.c_str());
      if (known == nullptr) {
        known = qt::AddFleetVehicle(device.idno.c_str(), {.online = 1, .idno = device.idno.c_str(), .id = device.id});
      }
      HTREEITEM item = tree.InsertItem(known->GetName(), 15, 15, top);
      tree.SetItemData(item, reinterpret_cast<intptr_t>(known));
      tree.SetItemState(item, 0x2000, TVIS_STATEIMAGEMASK);
      // The id is read from the vehicle object, as RunSearch does for its rows, so that the two
      // lists can be compared.
      ids.push_back(known->GetId());
    }
    return ids;
  }
  // Vehicle id of every result row, top to bottom.
  std::vector<int> RunSearch() {
    search_.OnSearchButton();
    // Here the replies come from the sim over the network, so messages are pumped until the last
    // area ends, for at most two minutes. It is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(qt::PumpUntil([&] { return !search_.IsSearching(); }, 120000));
    std::vector<int> rows;
    CXListCtrl& list = search_.GetResultList();
    for (int row = 0; row < list.GetItemCount(); ++row) {
      rows.push_back(reinterpret_cast<CVehicleBase*>(list.GetItemKey(row))->GetId());
    }
    return rows;
  }

  CWnd main_;
  ScriptedSearch search_;
};

TEST_F(AreaSearchSimTest, VehiclesInsideEveryAreaDuringItsTime) {
  const std::vector<int> ticked = TickFleet();
  ASSERT_FALSE(ticked.empty());
  const _tagMyMapInfo world = Box(-179.0f, -89.0f, 179.0f, 89.0f);
  const _tagMyMapInfo sea = Box(-30.0f, -1.0f, -29.0f, 0.0f);

  // One name for the next AddArea; it is used up there, so the name is set again before each
  // further area.
  search_.names = {L"world"};
  search_.AddArea(world);
  search_.GetAreaList().SetCheck(0, TRUE);
  const std::vector<int> once = RunSearch();
  ASSERT_FALSE(once.empty()) << "vehicles on the road are inside the world";
  // No vehicle may turn up that was not ticked.
  for (int id : once) EXPECT_NE(std::find(ticked.begin(), ticked.end(), id), ticked.end());

  search_.names = {L"world again"};
  // The first area stays ticked, so this search chains two queries over the same ground and the
  // pruning must drop nobody.
  search_.AddArea(world);
  search_.GetAreaList().SetCheck(1, TRUE);
  const std::vector<int> twice = RunSearch();
  std::vector<int> expected;
  // Doubles each entry in place: ids {7, 9} become {7, 7, 9, 9}, not {7, 9, 7, 9}.
  for (int id : once) expected.insert(expected.end(), {id, id});
  EXPECT_EQ(twice, expected) << "each vehicle's rows of both areas stand together";

  search_.names = {L"sea"};
  search_.AddArea(sea);
  // All three areas are ticked now. The sea yields nobody, so the rows found in the two world
  // areas must be pruned as well.
  search_.GetAreaList().SetCheck(2, TRUE);
  EXPECT_TRUE(RunSearch().empty()) << "nobody was at sea";
}

}  // namespace

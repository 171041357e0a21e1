// The device picker and the embeddable fleet tree.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "DevConfigBase.h"
#include "DevCtrlMgr.h"
#include "DevTreeFixture.h"
#include "DlgDevCombobox.h"
#include "DlgDevList.h"
#include "DlgDevTree.h"
#include "VehicleBase.h"
#include "qt/Pump.h"

using devtreetest::AddGroup;
using devtreetest::AddVehicle;
using devtreetest::FindChild;
using devtreetest::FindCompany;

namespace {

// State image 2 in the tree's state bits: the index is shifted left by 12, so 2 << 12 is 0x2000.
// With check boxes, image 1 is the empty box and image 2 the ticked one.
constexpr UINT kChecked = 0x2000;

// The ids and vehicles a test compares results with. The pointers are borrowed and nothing here
// frees them.
struct Fleet {
  int companyId = 0;
  int groupId = 0;
  CVehicleBase* first = nullptr;
  CVehicleBase* second = nullptr;
  CVehicleBase* other = nullptr;
};

// Company <name> with group "G1" of two vehicles, and a vehicle directly in the company.
Fleet MakeFleet(const char* name) {
  Fleet fleet;
  fleet.companyId = AddGroup(0, name)->GetInfo()->nID;
  fleet.groupId = AddGroup(fleet.companyId, "G1")->GetInfo()->nID;
  fleet.first = AddVehicle(fleet.groupId, "v-first", 0, 1, 4);
  fleet.second = AddVehicle(fleet.groupId, "v-second", 0, 1, 4);
  fleet.other = AddVehicle(fleet.companyId, "v-other");
  CDevCtrlMgr::GetInstance()->InvalidateLayout();
  return fleet;
}

// Holds one picker at a time in list_. Company and Ok work on that picker, so MakeList has to run
// before either of them.
class DevicePickersTest : public DevTreeFixture {
 protected:
  // The picker is a child of host_, so it goes before the base fixture is torn down. Tests that
  // use only the embedded tree leave list_ null, and one test has already destroyed the window,
  // hence both checks.
  void TearDown() override {
    if (list_ && list_->GetSafeHwnd()) list_->DestroyWindow();
    list_.reset();
    DevTreeFixture::TearDown();
  }
  // Sets the three switches before Create, so they are known by the time the window and its tree
  // exist. A second call in the same test deletes the previous picker, and references to it or its
  // tree then dangle.
  CDlgDevList& MakeList(int checkBox, int channels, int vehicles) {
    list_ = std::make_unique<CDlgDevList>(&host_);
    list_->SetCheckBox(checkBox);
    list_->SetShowChannels(channels);
    list_->SetShowVehicles(vehicles);
    EXPECT_TRUE(list_->Create(CDlgDevList::IDD, &host_));
    list_->ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
    return *list_;
  }
  HTREEITEM Company(const wchar_t* name) { return FindCompany(list_->GetTree(), name); }
  // Presses OK the way a button would. The picker hides and keeps its window and tree, so a test
  // can tick more items and press OK again on the same picker.
  void Ok() {
    list_->SendMessage(WM_COMMAND, IDOK, 0);
    qt::PumpUntilIdle();
  }

  std::unique_ptr<CDlgDevList> list_;
};

TEST_F(DevicePickersTest, MultiSelectReturnsTheTickedVehiclesOnceInTreeOrder) {
  const Fleet fleet = MakeFleet("MultiCo");
  CDlgDevList& list = MakeList(1, 1, 1);
  CWndTree& tree = list.GetTree();
  EXPECT_NE(tree.GetStyle() & TVS_CHECKBOXES, 0u);
  ASSERT_NE(tree.GetImageList(TVSIL_STATE), nullptr);
  EXPECT_EQ(tree.GetImageList(TVSIL_STATE)->GetImageCount(), 4);

  Ok();
  EXPECT_TRUE(list.GetCheckedIds().empty()) << "nothing ticked";
  EXPECT_FALSE(list.IsWindowVisible());

  const HTREEITEM company = Company(L"MultiCo");
  ASSERT_NE(company, nullptr);
  const HTREEITEM group = FindChild(tree, company, L"G1");
  ASSERT_NE(group, nullptr);
  // Only the group's own item is ticked by the test, yet both vehicles below it are expected in
  // the answer.
  tree.SetItemState(group, kChecked, TVIS_STATEIMAGEMASK);
  Ok();
  EXPECT_EQ(list.GetCheckedIds(), (std::list<int>{fleet.first->GetId(), fleet.second->GetId()}));

  // A vehicle ticked under an unticked company counts too.
  tree.SetItemState(FindChild(tree, company, L"v-other"), kChecked, TVIS_STATEIMAGEMASK);
  Ok();
  // Each OK builds the answer anew: three ids here, not the two of the last OK plus three. The
  // vehicles of G1 come before v-other because the group stands above it in the tree.
  EXPECT_EQ(list.GetCheckedIds(),
            (std::list<int>{fleet.first->GetId(), fleet.second->GetId(), fleet.other->GetId()}));
}

TEST_F(DevicePickersTest, SingleSelectChoosesAVehicleOrOneOfItsChannels) {
  const Fleet fleet = MakeFleet("SingleCo");
  CDlgDevList& list = MakeList(0, 1, 1);
  CWndTree& tree = list.GetTree();
  EXPECT_EQ(tree.GetStyle() & TVS_CHECKBOXES, 0u);
  const HTREEITEM vehicle = FindChild(tree, FindChild(tree, Company(L"SingleCo"), L"G1"), L"v-second");
  ASSERT_NE(vehicle, nullptr);
  HTREEITEM channel = tree.GetChildItem(vehicle);
  // Two steps from the first child reach the third channel, number 2 counted from zero. The null
  // check ends the walk early if the vehicle has fewer channels.
  for (int i = 0; i < 2 && channel != nullptr; ++i) channel = tree.GetNextSiblingItem(channel);
  ASSERT_NE(channel, nullptr);

  tree.SelectItem(channel);
  Ok();
  EXPECT_EQ(list.GetChosenId(), fleet.second->GetId());
  EXPECT_EQ(list.GetChosenChannel(), 2);
}

TEST_F(DevicePickersTest, SingleSelectVehicleHasNoChannelAndGroupDoubleClickKeepsThePickerOpen) {
  const Fleet fleet = MakeFleet("DblCo");
  CDlgDevList& list = MakeList(0, 1, 1);
  CWndTree& tree = list.GetTree();
  const HTREEITEM group = FindChild(tree, Company(L"DblCo"), L"G1");
  tree.SelectItem(group);
  // The notification header names no item, so the picker goes by the tree's selection. That is why
  // each double click is sent after a SelectItem and the same header serves twice.
  NMHDR dbl = {tree.m_hWnd, CDlgDevList::IDC_TREE, static_cast<UINT>(NM_DBLCLK)};
  list.SendMessage(WM_NOTIFY, CDlgDevList::IDC_TREE, reinterpret_cast<LPARAM>(&dbl));
  qt::PumpUntilIdle();
  EXPECT_TRUE(list.IsWindowVisible()) << "a group is not a choice";

  tree.SelectItem(FindChild(tree, group, L"v-first"));
  list.SendMessage(WM_NOTIFY, CDlgDevList::IDC_TREE, reinterpret_cast<LPARAM>(&dbl));
  qt::PumpUntilIdle();
  EXPECT_FALSE(list.IsWindowVisible());
  EXPECT_EQ(list.GetChosenId(), fleet.first->GetId());
  // Channels count from zero, so 0 would be a real channel and -1 has to say that none was chosen.
  EXPECT_EQ(list.GetChosenChannel(), -1);
}

TEST_F(DevicePickersTest, GroupModeChoosesAGroupAndNothingUsableLeavesTheDefaults) {
  const Fleet fleet = MakeFleet("GroupCo");
  CDlgDevList& list = MakeList(0, 0, 0);
  CWndTree& tree = list.GetTree();
  const HTREEITEM group = FindChild(tree, Company(L"GroupCo"), L"G1");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(tree.GetChildItem(group), nullptr) << "no vehicles in group mode";
  tree.SelectItem(group);
  Ok();
  EXPECT_EQ(list.GetChosenId(), fleet.groupId);

  // This replaces the first picker, so list, tree and group must not be used from here on. With
  // vehicles shown, a group is no longer a valid choice and the result keeps its defaults, 0 and
  // -1.
  CDlgDevList& vehicles = MakeList(0, 0, 1);
  vehicles.GetTree().SelectItem(FindChild(vehicles.GetTree(), Company(L"GroupCo"), L"G1"));
  Ok();
  EXPECT_EQ(vehicles.GetChosenId(), 0);
  EXPECT_EQ(vehicles.GetChosenChannel(), -1);
}

TEST_F(DevicePickersTest, SearchBoxLocatesTheVehicleInThePickersTree) {
  const Fleet fleet = MakeFleet("FindCo");
  CDlgDevList& list = MakeList(1, 1, 1);
  CDlgDevCombobox* box = list.GetSearchBox();
  ASSERT_NE(box, nullptr);
  CRect place, boxRect;
  list.GetDlgItem(CDlgDevList::IDC_PLACE)->GetWindowRect(&place);
  box->GetWindowRect(&boxRect);
  // Both rectangles are in screen coordinates and can be compared directly. The box starts where
  // the placeholder starts and ends 14 pixels short of its right edge.
  EXPECT_EQ(boxRect.left, place.left);
  EXPECT_EQ(boxRect.right, place.right - 14);

  for (UINT message : {static_cast<UINT>(WM_DEVCOMBO_SELECT), static_cast<UINT>(WM_DEVCOMBO_LOCATE)}) {
    // Cleared for each message, so the second one cannot pass on the selection the first one made.
    list.GetTree().SelectItem(nullptr);
    list.SendMessage(message, static_cast<WPARAM>(fleet.second->GetId()), 0);
    const HTREEITEM selected = list.GetTree().GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(reinterpret_cast<CVehicleBase*>(list.GetTree().GetItemData(selected)), fleet.second);
  }
  // An id of -1 and an id no vehicle has must both be tolerated; the test asks only that the
  // handler returns.
  list.SendMessage(WM_DEVCOMBO_SELECT, static_cast<WPARAM>(-1), 0);
  list.SendMessage(WM_DEVCOMBO_SELECT, 987654321, 0);
}

TEST_F(DevicePickersTest, PickerLeavesTheTreeManagerWhenDestroyed) {
  MakeFleet("GoneCo");
  // Other controls may be registered already, so the test compares with this count rather than
  // with fixed numbers.
  const int before = CDevCtrlMgr::GetInstance()->GetCtrlCount();
  MakeList(1, 1, 1);
  EXPECT_EQ(CDevCtrlMgr::GetInstance()->GetCtrlCount(), before + 1);
  // Only the window goes here while the object stays in list_, which shows that leaving the
  // manager is tied to the window's end and not to the destructor.
  list_->DestroyWindow();
  EXPECT_EQ(CDevCtrlMgr::GetInstance()->GetCtrlCount(), before);
}

// A settings page that may refuse to leave a vehicle.
class TestSink : public CDevConfigBase {
 public:
  // A bare 0 is also a null pointer constant; the cast makes sure a number is passed.
  TestSink() : CDevConfigBase(static_cast<UINT>(0)) {}
  void SelectDevice(int vehicleId) override { selected.push_back(vehicleId); }
  // Notes which vehicle is about to be left and answers with allowLeave; FALSE keeps the tree on
  // that vehicle.
  BOOL SaveDevice(int vehicleId) override {
    asked.push_back(vehicleId);
    return allowLeave;
  }
  std::vector<int> selected;
  std::vector<int> asked;
  BOOL allowLeave = TRUE;
};

TEST_F(DevicePickersTest, EmbeddedTreeAsksItsSinkBeforeLeavingAVehicle) {
  const Fleet fleet = MakeFleet("SinkCo");
  TestSink sink;
  CDlgDevTree tree(&host_);
  tree.SetSink(&sink);
  ASSERT_TRUE(tree.Create(CDlgDevTree::IDD, &host_));
  CWndTree& items = tree.GetTree();
  const HTREEITEM group = FindChild(items, FindCompany(items, L"SinkCo"), L"G1");
  items.SelectItem(FindChild(items, group, L"v-first"));
  EXPECT_EQ(tree.GetSelectedVehicleId(), fleet.first->GetId());
  ASSERT_FALSE(sink.selected.empty());
  EXPECT_EQ(sink.selected.back(), fleet.first->GetId());

  sink.allowLeave = FALSE;
  items.SelectItem(FindChild(items, group, L"v-second"));
  // The question names the vehicle being left, not the one wanted. A single entry also proves that
  // selecting the first vehicle asked nothing, and that putting the selection back after the
  // refusal did not ask again.
  EXPECT_EQ(sink.asked, std::vector<int>{fleet.first->GetId()});
  EXPECT_EQ(tree.GetSelectedVehicleId(), fleet.first->GetId());
  EXPECT_EQ(reinterpret_cast<CVehicleBase*>(items.GetItemData(items.GetSelectedItem())), fleet.first);

  sink.allowLeave = TRUE;
  items.SelectItem(group);
  EXPECT_EQ(tree.GetSelectedVehicleId(), -1);
  EXPECT_EQ(sink.selected.back(), -1);
  tree.DestroyWindow();
}

TEST_F(DevicePickersTest, EmbeddedCheckTreeOpensWithEverythingTicked) {
  const Fleet fleet = MakeFleet("TickCo");
  CDlgDevTree tree(&host_);
  tree.SetCheckBox(1);
  tree.SetShowChannels(1);
  ASSERT_TRUE(tree.Create(CDlgDevTree::IDD, &host_));
  std::list<int> checked;
  // The walk starts at the root and can meet vehicles of other companies, so the test looks for
  // its own three instead of comparing whole lists.
  tree.GetCheckedVehicles(tree.GetTree().GetRootItem(), &checked);
  for (CVehicleBase* vehicle : {fleet.first, fleet.second, fleet.other}) {
    EXPECT_NE(std::find(checked.begin(), checked.end(), vehicle->GetId()), checked.end());
  }
  const HTREEITEM vehicle = FindChild(tree.GetTree(), FindChild(tree.GetTree(), FindCompany(tree.GetTree(), L"TickCo"), L"G1"), L"v-first");
  EXPECT_NE(tree.GetTree().GetChildItem(vehicle), nullptr) << "channels shown";
  tree.DestroyWindow();
}

TEST_F(DevicePickersTest, CheckedTreeFillsTheColumnOfItsGroupBoxDownToTheButton) {
  // The host sits away from the screen's corner, so a rectangle left in
  // screen coordinates would show.
  CWnd box;
  ASSERT_TRUE(box.Create(AfxRegisterWndClass(0), L"", WS_CHILD, CRect(20, 40, 220, 60), &host_, 2001));
  CWnd button;
  ASSERT_TRUE(button.Create(AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(20, 500, 100, 524), &host_, 2002));
  std::unique_ptr<CDlgDevTree> tree = CDlgDevTree::CreateChecked(&host_);
  ASSERT_TRUE(tree->GetSafeHwnd());
  EXPECT_TRUE(tree->IsWindowVisible());
  const HTREEITEM top = tree->GetTree().GetRootItem();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(tree->GetTree().GetItemState(top, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK, kChecked) << "ticks shown";
  // The top is the box's top, 40, without a gap, or its bottom plus the gap, 60 + 3 = 63. The
  // bottom is the button's top less its gap: 500 - 10 = 490, or 500 - 13 = 487. In the last row 70
  // - 13 = 57 lies above 63, so the bottom is held at 63 and the height is zero.
  const struct {
    std::optional<int> gapBelowBox;
    int buttonTop;
    int gapAboveButton;
    CRect expected;
  } cases[] = {
      {std::nullopt, 500, 10, CRect(20, 40, 220, 490)},  // from the box's top
      {3, 500, 13, CRect(20, 63, 220, 487)},             // just below the box
      {3, 70, 13, CRect(20, 63, 220, 63)},               // a button too high leaves it empty, never upside down
  };
  for (const auto& c : cases) {
    button.MoveWindow(20, c.buttonTop, 80, 24);
    tree->PlaceInColumn(box, c.gapBelowBox, button, c.gapAboveButton);
    CRect placed;
    tree->GetWindowRect(&placed);
    host_.ScreenToClient(&placed);
    EXPECT_EQ(placed, c.expected) << c.gapBelowBox.value_or(-1) << " " << c.buttonTop;
  }
  tree->DestroyWindow();
}

}  // namespace

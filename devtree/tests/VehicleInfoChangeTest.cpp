// A changed vehicle record reaches the device tree: the vehicle's node text
// and its channel nodes follow it, and a channel that went leaves the
// channel groups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DevTreeFixture.h"
#include "DlgPaneDev.h"
#include "GpsRecords.h"
#include "MgrChannelGroup.h"
#include "VehicleBase.h"

using devtreetest::AddGroup;
using devtreetest::AddVehicle;
using devtreetest::ChildTexts;
using devtreetest::FindChild;
using devtreetest::FindCompany;

namespace {

// Hand-made change records are applied straight to the pane, and the tree and the channel groups
// are then read back. Each test loads the tree first with LoadDevInfo, so there are nodes for
// ApplyVehicleInfoChange to update, and builds its record with Change(), which takes the ids from
// the vehicle under test. The channel groups live in a singleton, so TearDown removes the test's
// group by name, also after the test that made none.
class VehicleInfoChangeTest : public DevPaneFixture<CDlgPaneDev> {
 protected:
  void TearDown() override {
    CMgrChannelGroup::GetInstance()->RemoveGroup(L"change group");
    DevPaneFixture<CDlgPaneDev>::TearDown();
  }
  CWndTree& Tree() { return pane_->GetTree(); }

  // The record starts zeroed and each copy stops one byte short of its field, so a long name is
  // cut but stays terminated. The channel count is the length of the list, so an empty name still
  // counts as a channel.
  static _GPSVehicleInfoChange Change(CVehicleBase* vehicle, const char* name, std::vector<const char*> channels) {
    _GPSVehicleInfoChange change{};
    change.nID = vehicle->GetId();
    std::strncpy(change.szName, name, sizeof(change.szName) - 1);
    std::strncpy(change.szIDNO, vehicle->GetIdno(), sizeof(change.szIDNO) - 1);
    change.nDevType = 1;
    change.ucChnCount = static_cast<uint8_t>(channels.size());
    for (size_t i = 0; i < channels.size(); ++i) {
      std::strncpy(change.szChnName[i], channels[i], sizeof(change.szChnName[i]) - 1);
    }
    return change;
  }
};

TEST_F(VehicleInfoChangeTest, TheVehiclesNodeAndItsChannelNodesFollowTheRecord) {
  struct Case {
    const char* what;
    int channelsBefore;
    std::vector<const char*> channelsAfter;
    std::vector<CString> nodes;
  };
  // In the second case the channel at index 1 has an empty name, and its node is expected to read
  // CH2, its number counted from one.
  const Case cases[] = {
      {"a channel renamed", 3, {"front", "door", "rear"}, {L"front", L"door", L"rear"}},
      {"two channels more", 2, {"front", "", "rear", "cargo"}, {L"front", L"CH2", L"rear", L"cargo"}},
      {"two channels fewer", 3, {"front"}, {L"front"}},
  };
  CDevGroup* company = AddGroup(0, "!Change Co");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one company, so the counter gives each vehicle names of its own ("before 1",
    // "after 1") and FindChild cannot pick an earlier case's vehicle.
    const std::string before = "before " + std::to_string(++n);
    const std::string after = "after " + std::to_string(n);
    CVehicleBase* vehicle = AddVehicle(company->GetInfo()->nID, before.c_str(), 1, 1, c.channelsBefore);
    pane_->LoadDevInfo();
    const HTREEITEM co = FindCompany(Tree(), L"!Change Co");
    ASSERT_NE(co, nullptr);
    const HTREEITEM item = FindChild(Tree(), co, CString(before.c_str()));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(ChildTexts(Tree(), item).size(), static_cast<size_t>(c.channelsBefore));

    const _GPSVehicleInfoChange change = Change(vehicle, after.c_str(), c.channelsAfter);
    pane_->ApplyVehicleInfoChange(vehicle, &change);
    // The handle was taken before the change, so the node has to be updated in place; a new node
    // for the vehicle would fail here.
    EXPECT_EQ(Tree().GetItemText(item), CString(after.c_str()));
    EXPECT_EQ(ChildTexts(Tree(), item), c.nodes);
    int index = 0;
    for (HTREEITEM child = Tree().GetChildItem(item); child != nullptr; child = Tree().GetNextSiblingItem(child)) {
      EXPECT_EQ(static_cast<int>(Tree().GetItemData(child)), index++) << "a channel node carries its channel";
    }
  }
}

// Groups hold channels by device; on a server of version 2 the vehicle's own
// id may be another vehicle's device id.
TEST_F(VehicleInfoChangeTest, AChannelThatWentLeavesTheGroupsThatHeldIt) {
  CDevGroup* company = AddGroup(0, "!Group Change Co");
  CVehicleBase* vehicle = qt::AddCrossedFleet(
      "grouped", 2, {.groupId = company->GetInfo()->nID, .online = 1, .channels = 3})[1];
  CMgrChannelGroup* groups = CMgrChannelGroup::GetInstance();
  ASSERT_TRUE(groups->AddGroup(L"change group", 20));
  groups->AddChannel(L"change group", vehicle->GetMainDevId(), 0);
  groups->AddChannel(L"change group", vehicle->GetMainDevId(), 2);
  pane_->LoadDevInfo();

  // Two names for a vehicle of three channels: index 2 goes and index 0 stays, so only the former
  // may leave the group.
  const _GPSVehicleInfoChange change = Change(vehicle, "grouped-1", {"front", "door"});
  pane_->ApplyVehicleInfoChange(vehicle, &change);
  EXPECT_TRUE(groups->HasChannel(L"change group", vehicle->GetMainDevId(), 0));
  EXPECT_FALSE(groups->HasChannel(L"change group", vehicle->GetMainDevId(), 2));
}

}  // namespace

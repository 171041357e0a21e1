// The tree's text-window commands hand the selected vehicle's device, the
// selected group or the whole fleet to the window, which keeps the ticked,
// online devices that take texts.
#include <gtest/gtest.h>

#include <set>

#include "DevCtrlMgr.h"
#include "DevTreeFixture.h"
#include "DlgCmdSend.h"
#include "VehicleBase.h"

namespace {

using devtreetest::AddGroup;
using devtreetest::FindCompany;

class CommandPaneDev : public CDlgPaneDev {
 public:
  using CDlgPaneDev::CDlgPaneDev;
  using CDlgPaneDev::FillCmdSendDlg;
};

class DevTreeCommandsTest : public DevPaneFixture<CommandPaneDev> {
 protected:
  CVehicleBase* AddTextVehicle(int groupId, const char* name, int online) {
    return qt::AddFleetVehicle(name, {.groupId = groupId, .online = online, .module = 1 << 3});
  }
  void Tick(CVehicleBase* vehicle) {
    const HTREEITEM item = pane_->FindVehicleItem(vehicle->GetId());
    ASSERT_NE(nullptr, item);
    pane_->GetTree().SetItemState(item, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
  }
  std::set<int> Rows(CDlgCmdSend& dialog) {
    std::set<int> ids;
    CListCtrl& list = dialog.GetDeviceList();
    for (int row = 0; row < list.GetItemCount(); ++row) ids.insert(static_cast<int>(list.GetItemData(row)));
    return ids;
  }
};

TEST_F(DevTreeCommandsTest, AVehicleAGroupOrTheTopLevelFillTheTextWindow) {
  CDevGroup* company = AddGroup(0, "!Text Co");
  CDevGroup* depot = AddGroup(company->GetInfo()->nID, "Depot");
  CVehicleBase* first = AddTextVehicle(company->GetInfo()->nID, "T-1", 1);
  CVehicleBase* below = AddTextVehicle(depot->GetInfo()->nID, "T-2", 1);
  CVehicleBase* offline = AddTextVehicle(company->GetInfo()->nID, "T-3", 0);
  CVehicleBase* unticked = AddTextVehicle(company->GetInfo()->nID, "T-4", 1);
  pane_->LoadDevInfo();
  CWndTree& tree = pane_->GetTree();
  const HTREEITEM companyItem = FindCompany(tree, L"!Text Co");
  tree.Expand(companyItem, TVE_EXPAND);
  tree.Expand(tree.GetChildItem(companyItem), TVE_EXPAND);
  for (CVehicleBase* vehicle : {first, below, offline}) Tick(vehicle);

  CDlgCmdSend dialog(&host_);
  ASSERT_TRUE(dialog.Create(CDlgCmdSend::IDD, &host_));
  dialog.SetMsgType(CDlgCmdSend::MSG_TTS_TEXT);

  tree.SelectItem(pane_->FindVehicleItem(unticked->GetId()));
  pane_->FillCmdSendDlg(&dialog);
  EXPECT_TRUE(dialog.IsWindowVisible());
  EXPECT_EQ((std::set<int>{unticked->GetMainDevId()}), Rows(dialog)) << "one device: no tree tick needed";

  tree.SelectItem(companyItem);
  pane_->FillCmdSendDlg(&dialog);
  EXPECT_EQ((std::set<int>{first->GetMainDevId(), below->GetMainDevId()}), Rows(dialog));

  tree.SelectItem(tree.GetRootItem());
  pane_->FillCmdSendDlg(&dialog);
  const std::set<int> all = Rows(dialog);
  EXPECT_EQ(1u, all.count(first->GetMainDevId()));
  EXPECT_EQ(1u, all.count(below->GetMainDevId()));
  EXPECT_EQ(0u, all.count(offline->GetMainDevId()));
  EXPECT_EQ(0u, all.count(unticked->GetMainDevId()));
  dialog.DestroyWindow();
}

}  // namespace

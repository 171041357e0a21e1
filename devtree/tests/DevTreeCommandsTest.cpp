// The tree's text-window commands hand the selected vehicle's device, the
// selected group or the whole fleet to the window, which keeps the ticked,
// online devices that take texts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DevCtrlMgr.h"
#include "DevTreeFixture.h"
#include "DlgBusinessTime.h"
#include "DlgCmdSend.h"
#include "JT809Request.h"
#include "MenuCommandIds.h"
#include "VehicleBase.h"
#include "qt/ModalCloser.h"
#include "wirox_testhook.h"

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

// Kinds 1, 2 and 4 ask their period first and send only when it is confirmed;
// kind 3 sends at once.
TEST_F(DevTreeCommandsTest, SuperiorPlatformRequestsAskAPeriodWhereTheyNeedOne) {
  CDevGroup* company = AddGroup(0, "!809 Co");
  CVehicleBase* van = AddTextVehicle(company->GetInfo()->nID, "809-1", 1);
  pane_->LoadDevInfo();
  pane_->GetTree().SelectItem(pane_->FindVehicleItem(van->GetId()));
  const struct {
    UINT command;
    int button;  // what the period dialog is answered with; 0: no dialog comes
    int kind;    // the kind sent, 0 for none
  } cases[] = {{ID_DEV_JT809_RESEND_POSITION, CDlgBusinessTime::IDC_CONFIRM, CJT809Request::KIND_RESEND_POSITION},
               {ID_DEV_JT809_RESEND_POSITION, CDlgBusinessTime::IDC_CANCEL, 0},
               {ID_DEV_JT809_APPLY_EXCHANGE, CDlgBusinessTime::IDC_CONFIRM, CJT809Request::KIND_APPLY_EXCHANGE},
               {ID_DEV_JT809_RESEND_DYNAMIC, CDlgBusinessTime::IDC_CONFIRM, CJT809Request::KIND_RESEND_DYNAMIC},
               {ID_DEV_JT809_CANCEL_EXCHANGE, 0, CJT809Request::KIND_CANCEL_EXCHANGE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " answered " << c.button);
    wiroxhook::ClearCalls();
    qt::ModalCloser closer;
    if (c.button != 0) closer.CloseNext(c.button);
    pane_->SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(c.button != 0 ? 1 : 0, closer.Closed());
    int sent = 0;
    for (const std::string& call : wiroxhook::Calls()) sent += call.rfind("WIROX_MCJT809Business", 0) == 0 ? 1 : 0;
    EXPECT_EQ(c.kind != 0 ? 1 : 0, sent);
    if (c.kind != 0) {
      EXPECT_EQ(c.kind, pane_->GetJT809Request()->GetRecord().nKind);
    }
  }
}

}  // namespace

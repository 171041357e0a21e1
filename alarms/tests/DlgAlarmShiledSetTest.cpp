// The alarm shield page: which items the tree holds, what OK sends and what
// the server's answer does to the shield registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgAlarmShiledSet.h"
#include "DlgPopupContain.h"
#include "EventPaneFixture.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LogUtility.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"
#include "wirox.h"
#include "TaskDesk.h"
#include "wirox_testhook.h"

namespace {

// Records the page's tips in place of a message box, so a test runs on without a user and can
// count them: one per answer from the server.
class TestShieldPage : public CDlgAlarmShiledSet {
 public:
  using CDlgAlarmShiledSet::CDlgAlarmShiledSet;
  std::vector<CString> tips;

 protected:
  int ShowTip(const CString& text) override {
    tips.push_back(text);
    return IDOK;
  }
};

class DlgAlarmShiledSetTest : public SimWindowFixture {
 protected:
  static void SetUpTestSuite() { StartSim("alarm-shield-page"); }
  void SetUp() override {
    SimWindowFixture::SetUp();
    // The registry is a singleton shared by all tests, so the local shield is emptied both before
    // and after each one.
    CVMgrDeviceUserAlarmShield::GetInstance()->SaveLocalShield(L"");
    SetFunctions(1, 1);
  }
  void TearDown() override {
    if (page_ != nullptr) page_->DestroyWindow();
    page_.reset();
    SetFunctions(0, 0);
    CVMgrDeviceUserAlarmShield::GetInstance()->SaveLocalShield(L"");
    SimWindowFixture::TearDown();
  }
  // Sets the function flag and the layout together, as the page's groups depend on both. They live
  // in the layout singleton, so TearDown puts them back to 0, and a change must be made before
  // Open builds the tree.
  static void SetFunctions(int f, int layout) {
    tagClientFuncFlags flags{};
    flags.flags[0] = static_cast<uint8_t>(f);
    CLayoutMgr::GetInstance()->SetClientFuncFlags(flags);
    CLayoutMgr::GetInstance()->SetLayout(layout, 0);
  }
  void Open() {
    page_ = std::make_unique<TestShieldPage>(&main_);
    ASSERT_TRUE(page_->Create(CDlgAlarmShiledSet::IDD, &main_));
  }
  // The text IDs of the top-level items in the order shown, so a comparison checks the order as
  // well as the presence of groups.
  std::vector<int> Groups() {
    std::vector<int> groups;
    CTreeCtrl& tree = page_->GetTree();
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextSiblingItem(item)) {
      groups.push_back(static_cast<int>(tree.GetItemData(item)));
    }
    return groups;
  }
  // Looks through the children of each group and returns the first with this text ID, or nullptr.
  // Group headings themselves are not matched.
  HTREEITEM Item(int textId) {
    CTreeCtrl& tree = page_->GetTree();
    for (HTREEITEM group = tree.GetRootItem(); group != nullptr; group = tree.GetNextSiblingItem(group)) {
      for (HTREEITEM item = tree.GetChildItem(group); item != nullptr; item = tree.GetNextSiblingItem(item)) {
        if (static_cast<int>(tree.GetItemData(item)) == textId) return item;
      }
    }
    return nullptr;
  }
  void Mark(int textId) {
    // State image 2 is the ticked box of a tree with check boxes.
    page_->GetTree().SetCheckState(Item(textId), INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK, TRUE);
  }
  void Ok() { page_->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
  // The pending flag can drop before messages that follow the answer are handled, so the queue is
  // emptied too before a test looks at the page.
  void WaitForReply() {
    ASSERT_TRUE(qt::PumpUntil([this] { return !page_->IsRequestPending(); }));
    qt::PumpUntilIdle();
  }
  std::unique_ptr<TestShieldPage> page_;
};

TEST_F(DlgAlarmShiledSetTest, GroupsFollowTheFunctionsAndTheLayout) {
  struct Case {
    int f;
    int layout;
    std::vector<int> groups;
  } cases[] = {
      {0, 6, {30036, 62005, 70217}},
      {0, 1, {30037, 30036, 30039, 62005, 70217}},
      {1, 1, {30035, 30037, 30036, 30040, 30039, 30045, 30038, 62005, 70217}},
  };
  for (const Case& c : cases) {
    // Packs both inputs into one trace number: layout 6 without the function shows as 60, layout 1
    // with it as 11.
    SCOPED_TRACE(c.layout * 10 + c.f);
    SetFunctions(c.f, c.layout);
    Open();
    EXPECT_EQ(c.groups, Groups());
    page_->DestroyWindow();
  }
}

TEST_F(DlgAlarmShiledSetTest, ShieldedTypesMarkTheirItems) {
  CVMgrDeviceUserAlarmShield::GetInstance()->SetUserShield({61, 39});
  Open();
  // An item can stand for several alarm types: shielding 61 and 39 also brings 11 into the list.
  // It is not a set, so 17 appears twice once it is shielded.
  EXPECT_EQ((std::vector<int>{11, 61, 39}), page_->GetMarkedTypes());
  CVMgrDeviceUserAlarmShield::GetInstance()->SetUserShield({61, 39, 17});
  // The open page takes up a registry change on this message, ticking and unticking to match.
  page_->SendMessage(WM_SHIELD_SETS_CHANGED);
  EXPECT_EQ((std::vector<int>{11, 61, 39, 17, 17}), page_->GetMarkedTypes());
  CVMgrDeviceUserAlarmShield::GetInstance()->SetUserShield({17});
  page_->SendMessage(WM_SHIELD_SETS_CHANGED);
  EXPECT_EQ((std::vector<int>{17, 17}), page_->GetMarkedTypes()) << "items shielded no more are unticked";
}

TEST_F(DlgAlarmShiledSetTest, AcceptedTypesAreKeptLocallyAndInTheRegistry) {
  Open();
  Mark(62003);
  Mark(30042);
  Ok();
  EXPECT_TRUE(page_->IsRequestPending());
  EXPECT_FALSE(page_->GetDlgItem(IDOK)->IsWindowEnabled());
  const std::vector<std::string> calls = wiroxhook::Calls();
  ASSERT_FALSE(calls.empty());
  // The two marked items carry three types between them, 39, 17 and 17, so the request holds 3
  // entries. The duplicate is kept in the saved text as well.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "WIROX_MCSetUsrAlarmShield 3"), calls.end());
  WaitForReply();
  CVMgrDeviceUserAlarmShield* shield = CVMgrDeviceUserAlarmShield::GetInstance();
  EXPECT_TRUE(shield->IsShielded(17));
  EXPECT_TRUE(shield->IsShielded(39));
  EXPECT_FALSE(shield->IsShielded(40));
  EXPECT_EQ(L"39,17,17", CConfigSelvoINI::GetInstance()->GetAlarmShield());
  ASSERT_EQ(1u, page_->tips.size());
  EXPECT_TRUE(page_->GetDlgItem(IDOK)->IsWindowEnabled());
}

TEST_F(DlgAlarmShiledSetTest, RefusalAndWithdrawalLeaveTheRegistry) {
  Open();
  Mark(30041);
  // Makes the sim refuse the request. It is set back to 0 once the answer is in, so the second
  // half of the test is not refused as well.
  sim_->Sim().Tasks().SetFailure("config", 3);
  Ok();
  WaitForReply();
  sim_->Sim().Tasks().SetFailure("config", 0);
  EXPECT_FALSE(CVMgrDeviceUserAlarmShield::GetInstance()->IsShielded(40));
  ASSERT_EQ(1u, page_->tips.size());
  EXPECT_TRUE(page_->GetDlgItem(IDOK)->IsWindowEnabled());

  // A second press while the server has not answered withdraws the request.
  wiroxhook::ClearCalls();
  Ok();
  EXPECT_TRUE(page_->IsRequestPending());
  // OK is disabled while a request is pending, but the message still reaches the handler, which
  // takes the second press as a withdrawal. The count of 1 below shows that it sends no second
  // request.
  Ok();
  EXPECT_FALSE(page_->IsRequestPending());
  const std::vector<std::string> calls = wiroxhook::Calls();
  EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "WIROX_MCSetUsrAlarmShield 1"));
  EXPECT_TRUE(page_->GetDlgItem(IDOK)->IsWindowEnabled());
  EXPECT_FALSE(CVMgrDeviceUserAlarmShield::GetInstance()->IsShielded(40));
}

TEST_F(DlgAlarmShiledSetTest, ContainerHostsThePageUntilItIsCancelled) {
  CDlgAlarmShiledSet::RegisterContainerContent();
  class Container : public CDlgPopupContain {
   public:
    using CDlgPopupContain::CDlgPopupContain;
    bool hostsPage = false;
    CString title;

   protected:
    BOOL OnInitDialog() override {
      CDlgPopupContain::OnInitDialog();
      // The base class creates the hosted page during its own OnInitDialog, so the content can be
      // looked at only after that call.
      hostsPage = dynamic_cast<CDlgAlarmShiledSet*>(GetContent()) != nullptr;
      GetWindowText(title);
      // Posted, not sent, so it is handled once the modal loop runs and the page is cancelled as a
      // user would do it. Without it DoModal would wait for input that never comes.
      if (GetContent() != nullptr) GetContent()->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return TRUE;
    }
  } container(&main_);
  container.SetContentKind(CDlgPopupContain::CONTENT_ALARM_SHIELD);
  EXPECT_EQ(IDCANCEL, container.DoModal());
  EXPECT_TRUE(container.hostsPage);
  EXPECT_EQ(L"Alarm shield", container.title);
  // The registration is shared by all containers, so the page is taken out again for the tests
  // that follow.
  CDlgPopupContain::RegisterContent(CDlgPopupContain::CONTENT_ALARM_SHIELD, nullptr);
}

}  // namespace

/*
 * Checks how CDevCtrlMgr turns the registry of groups and vehicles into tree items, and how it
 * finds, sorts and refreshes them afterwards. The fixture builds a tree with check boxes and
 * registers it with a manager; a typical test adds a company with a name of its own, fills the
 * tree and reads the items back through the control. The registry is shared and outlives a test,
 * so the tests look below their own company instead of counting the whole tree. Two tests need no
 * tree contents: the name comparison and the network icon index.
 */
#include <gtest/gtest.h>

#include <afxcmn.h>

#include <string>
#include <vector>

#include "DevCtrlMgr.h"
#include "DevListCtrl.h"
#include "DevTreeFixture.h"
#include "SvrVersion.h"
#include "VehicleBase.h"
#include "VekClientApp.h"

using devtreetest::AddGroup;
using devtreetest::AddVehicle;
using devtreetest::ChildTexts;
using devtreetest::FindChild;
using devtreetest::FindCompany;

namespace {

class DevCtrlMgrTest : public DevTreeFixture {
 protected:
  void SetUp() override {
    DevTreeFixture::SetUp();
    MakeTree(TVS_HASBUTTONS | TVS_CHECKBOXES);
    // Gives the manager an adapter for the tree. FindTreeItem can then use its index, until a test
    // takes the adapter away with RemoveCtrl.
    mgr_.InsertUpdateVector(&tree_, &host_, L"Fleet", 7);
  }
  void Fill(int kind = 7) { mgr_.FillDeviceInfoEx(&tree_, L"Fleet", kind); }
  int Kind(HTREEITEM item) { return tree_.GetItemType(item); }
  int Image(HTREEITEM item) {
    int image = -1, selected = -1;
    tree_.GetItemImage(item, image, selected);
    // The selected and the normal picture have to agree, so that one number can stand for both in
    // the tests.
    EXPECT_EQ(image, selected);
    return image;
  }

  CDevCtrlMgr mgr_;
};

TEST_F(DevCtrlMgrTest, FillMarksKindsImagesAndKeepsNamesakesApart) {
  CDevGroup* company = AddGroup(0, "Kinds Co");
  const int companyId = company->GetInfo()->nID;
  // Added before its namesake but with an id 5000000 above a fresh one, so order of creation and
  // order of id differ. The fill has to put `first` ahead of it.
  CDevGroup* second = AddGroup(companyId, "Depot", devtreetest::NextId() + 5000000);
  CDevGroup* first = AddGroup(companyId, "Depot");
  AddGroup(-1, "Never shown");
  // The two differ in online state as well, yet the fill is expected to order them by IDNO alone.
  AddVehicle(first->GetInfo()->nID, "Same", 1);
  AddVehicle(first->GetInfo()->nID, "Same", 0);
  AddVehicle(second->GetInfo()->nID, "Bus", 0);
  AddVehicle(companyId, "Zeta", 0);
  AddVehicle(companyId, "Alpha", 0, 1, 3);
  Fill();

  const HTREEITEM root = tree_.GetRootItem();
  EXPECT_EQ(CDevCtrlMgr::ITEM_ROOT, Kind(root));
  EXPECT_EQ(0, Image(root));
  EXPECT_EQ(CDevCtrlMgr::kRootTextColor, tree_.GetItemTextColor(root));
  EXPECT_EQ(root, tree_.GetSelectedItem());
  EXPECT_EQ(nullptr, FindCompany(tree_, L"Never shown"));

  const HTREEITEM co = FindCompany(tree_, L"Kinds Co");
  ASSERT_NE(nullptr, co);
  EXPECT_EQ(CDevCtrlMgr::ITEM_GROUP, Kind(co));
  EXPECT_EQ(1, Image(co));
  // Child groups first, namesakes by ascending id, then vehicles by name.
  const std::vector<CString> expected = {L"Depot", L"Depot", L"Alpha", L"Zeta"};
  EXPECT_EQ(expected, ChildTexts(tree_, co));
  const HTREEITEM depot1 = tree_.GetChildItem(co);
  const HTREEITEM depot2 = tree_.GetNextSiblingItem(depot1);
  // Group and vehicle items carry a pointer to their object as item data, while channel items
  // carry the channel's index counted from 0.
  EXPECT_EQ(reinterpret_cast<intptr_t>(first), tree_.GetItemData(depot1));
  EXPECT_EQ(reinterpret_cast<intptr_t>(second), tree_.GetItemData(depot2));
  EXPECT_EQ((std::vector<CString>{L"Same", L"Same"}), ChildTexts(tree_, depot1)) << "vehicles of one name both shown";
  const HTREEITEM same1 = tree_.GetChildItem(depot1);
  const HTREEITEM same2 = tree_.GetNextSiblingItem(same1);
  ASSERT_NE(nullptr, same2);
  EXPECT_LT(reinterpret_cast<CVehicleBase*>(tree_.GetItemData(same1))->CopyIdno(),
            reinterpret_cast<CVehicleBase*>(tree_.GetItemData(same2))->CopyIdno())
      << "vehicles of one name in ascending IDNO order";
  EXPECT_EQ(std::vector<CString>{L"Bus"}, ChildTexts(tree_, depot2));

  const HTREEITEM alpha = FindChild(tree_, co, L"Alpha");
  EXPECT_EQ(CDevCtrlMgr::ITEM_VEHICLE, Kind(alpha));
  EXPECT_TRUE(CDevCtrlMgr::IsVehicleImage(Image(alpha)));
  EXPECT_EQ(CDevCtrlMgr::kVehicleTextColor, tree_.GetItemTextColor(alpha));
  int channels = 0;
  for (HTREEITEM chn = tree_.GetChildItem(alpha); chn != nullptr; chn = tree_.GetNextSiblingItem(chn), ++channels) {
    EXPECT_EQ(CDevCtrlMgr::ITEM_CHANNEL, Kind(chn));
    EXPECT_TRUE(CDevCtrlMgr::IsChannelImage(Image(chn)));
    EXPECT_EQ(channels, tree_.GetItemData(chn));
    EXPECT_EQ(0u, tree_.GetItemState(chn, 0xF000)) << "channels carry no check box";
  }
  EXPECT_EQ(3, channels);
  // Bits 12 to 15 of the item state hold the state image index. 0x1000 is index 1, the empty check
  // box, and 0 on the channels means no box at all.
  EXPECT_EQ(0x1000u, tree_.GetItemState(alpha, 0xF000));
}

TEST_F(DevCtrlMgrTest, FillKindChoosesVehiclesAndChannels) {
  CDevGroup* company = AddGroup(0, "Kind Co");
  AddVehicle(company->GetInfo()->nID, "Van", 0);
  const struct {
    int kind;
    bool vehicles;
    // The results fit bit 0 for vehicles and bit 1 for channels. Kind 2 asks for channels alone
    // and shows neither, because a channel needs its vehicle as parent; kind 3 sets both bits.
    bool channels;
  } cases[] = {{0, false, false}, {1, true, false}, {3, true, true}, {2, false, false}, {7, true, true}};
  for (const auto& c : cases) {
    Fill(c.kind);
    const HTREEITEM co = FindCompany(tree_, L"Kind Co");
    ASSERT_NE(nullptr, co);
    const HTREEITEM van = FindChild(tree_, co, L"Van");
    EXPECT_EQ(c.vehicles, van != nullptr) << "kind " << c.kind;
    if (van != nullptr) {
      EXPECT_EQ(c.channels, tree_.ItemHasChildren(van) != FALSE) << "kind " << c.kind;
    }
  }
}

TEST_F(DevCtrlMgrTest, VersionTwoServerHidesCompaniesFromOtherUsers) {
  CDevGroup* company = AddGroup(0, "Hidden Co");
  CDevGroup* fleet = AddGroup(company->GetInfo()->nID, "Hidden Fleet");
  AddVehicle(company->GetInfo()->nID, "Hidden Van", 0);
  const struct {
    int version;
    const wchar_t* user;
    // The user name is compared with case: on version 2 "admin" sees the company and "Admin" does
    // not. On version 1 an operator sees it too.
    bool companyShown;
  } cases[] = {{2, L"admin", true}, {2, L"Admin", false}, {2, L"operator", false}, {1, L"operator", true}};
  for (const auto& c : cases) {
    CSvrVersion::Set(c.version);
    CVekClientApp::GetInstance()->SetLoginUser(c.user, L"127.0.0.1");
    Fill();
    const HTREEITEM co = FindCompany(tree_, L"Hidden Co");
    EXPECT_EQ(c.companyShown, co != nullptr) << c.user;
    // A hidden company does not take its contents with it: its groups and vehicles then hang
    // directly below the root.
    const HTREEITEM parent = c.companyShown ? co : tree_.GetRootItem();
    EXPECT_NE(nullptr, FindChild(tree_, parent, L"Hidden Fleet")) << c.user;
    EXPECT_NE(nullptr, FindChild(tree_, parent, L"Hidden Van")) << c.user;
  }
  // The version is global state, so it is put back or later tests would fill their trees by the
  // rules of the last case.
  CSvrVersion::Set(0);
  (void)fleet;
}

TEST_F(DevCtrlMgrTest, LayoutFollowsTheRegistriesWhenTheyGrow) {
  CDevGroup* company = AddGroup(0, "Growing Co");
  AddVehicle(company->GetInfo()->nID, "First", 0);
  Fill();
  AddGroup(company->GetInfo()->nID, "New Depot");
  AddVehicle(company->GetInfo()->nID, "Second", 0);
  // Nothing tells the manager about the two additions. A layout reused from the first fill would
  // lack both New Depot and Second.
  Fill();
  const HTREEITEM co = FindCompany(tree_, L"Growing Co");
  EXPECT_EQ((std::vector<CString>{L"New Depot", L"First", L"Second"}), ChildTexts(tree_, co));
}

// The order made on its own thread at login stands for the first fill only
// while it still holds every vehicle of the registry.
TEST_F(DevCtrlMgrTest, APreparedOrderIsUsedUnlessTheRegistryGrewOrItWasDropped) {
  struct Case {
    const char* company;
    bool growAfterPreparing;
    bool drop;
  };
  for (const Case& c : {Case{"Prepared Co", false, false}, Case{"Grown Co", true, false}, Case{"Dropped Co", false, true}}) {
    SCOPED_TRACE(c.company);
    CDevGroup* company = AddGroup(0, c.company);
    // Added against the name order, so that a fill which merely kept the order of creation would
    // fail.
    AddVehicle(company->GetInfo()->nID, "Zeta", 0);
    AddVehicle(company->GetInfo()->nID, "Alpha", 0);
    mgr_.PrepareVehicleLayout();
    // The prepared order was asked for with two vehicles in this company. Used as it stands it
    // would lose Mid, so the fill has to notice the growth and order anew.
    if (c.growAfterPreparing) AddVehicle(company->GetInfo()->nID, "Mid", 0);
    if (c.drop) mgr_.DropPreparedLayout();
    mgr_.ReFillDevInfo();
    const std::vector<CString> expected = c.growAfterPreparing ? std::vector<CString>{L"Alpha", L"Mid", L"Zeta"}
                                                                : std::vector<CString>{L"Alpha", L"Zeta"};
    EXPECT_EQ(expected, ChildTexts(tree_, FindCompany(tree_, CString(c.company))));
  }
}

TEST_F(DevCtrlMgrTest, FindTreeItemUsesTheIndexAndFallsBackToTheWalk) {
  CDevGroup* company = AddGroup(0, "Find Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "Find Van", 0);
  Fill();
  const HTREEITEM item = FindChild(tree_, FindCompany(tree_, L"Find Co"), L"Find Van");
  EXPECT_EQ(item, mgr_.FindTreeItem(&tree_, van->GetId()));
  // Removing the adapter leaves the control and its items alone, so the handle found before is
  // still the right answer for the walk.
  mgr_.RemoveCtrl(&tree_);
  EXPECT_EQ(0, mgr_.GetCtrlCount());
  EXPECT_EQ(item, mgr_.FindTreeItem(&tree_, van->GetId())) << "a tree without adapter is walked";
  EXPECT_EQ(nullptr, mgr_.FindTreeItem(&tree_, -12345));
}

// A vehicle item is told from its icon type where that settles it; the answer
// is always the one its picture gives, for icon types out of the pictures'
// range too.
TEST_F(DevCtrlMgrTest, AnItemIsAVehicleWhenItsPictureIsOneForEveryIconType) {
  CDevGroup* company = AddGroup(0, "Icon Type Co");
  struct Case {
    uint8_t icon;
    int online;
  };
  const Case cases[] = {{0, 0}, {1, 0}, {1, 1}, {16, 0}, {16, 1}, {17, 0}, {17, 1}, {18, 1}, {255, 0}};
  // SetVehicleInfo takes a whole record, so the current one is copied and only the icon type
  // changed. Building a fresh record would wipe the name and the other details.
  const auto setIcon = [](CVehicleBase* vehicle, uint8_t icon) {
    _GPSVehicleInfo info = *vehicle->GetVehicleInfo();
    info.ucIcon = icon;
    vehicle->SetVehicleInfo(&info);
  };
  std::vector<CVehicleBase*> vehicles;
  for (const Case& c : cases) {
    const std::string name = "Icon " + std::to_string(c.icon) + (c.online ? " on" : " off");
    vehicles.push_back(AddVehicle(company->GetInfo()->nID, name.c_str(), c.online));
    setIcon(vehicles.back(), c.icon);
  }
  Fill();
  const HTREEITEM co = FindCompany(tree_, L"Icon Type Co");
  for (HTREEITEM item = tree_.GetChildItem(co); item != nullptr; item = tree_.GetNextSiblingItem(item)) {
    const CString name = tree_.GetItemText(item);
    const bool told = CDevCtrlMgr::IsVehicleItem(&tree_, item);
    // The expected answer is not written into the cases. It comes from the picture the item really
    // shows, so the shortcut by icon type and the picture cannot drift apart unnoticed.
    EXPECT_EQ(CDevCtrlMgr::IsVehicleImage(Image(item)), told) << name.GetString();
    EXPECT_TRUE(CDevCtrlMgr::HasCallbackImage(&tree_, item)) << name.GetString();
    const HTREEITEM channel = tree_.GetChildItem(item);
    EXPECT_TRUE(channel != nullptr && !CDevCtrlMgr::IsVehicleItem(&tree_, channel) &&
                CDevCtrlMgr::HasCallbackImage(&tree_, channel))
        << name.GetString();
  }
  // The loop would pass without a single check if the company had no children; the count shows
  // that all the cases were visited.
  EXPECT_EQ(std::size(cases), ChildTexts(tree_, co).size());
  for (const HTREEITEM item : {tree_.GetRootItem(), co}) {
    EXPECT_FALSE(CDevCtrlMgr::IsVehicleItem(&tree_, item));
    EXPECT_FALSE(CDevCtrlMgr::HasCallbackImage(&tree_, item));
  }
  // The registry outlives the test: later trees get vehicles of the usual type.
  for (CVehicleBase* vehicle : vehicles) setIcon(vehicle, 1);
}

TEST_F(DevCtrlMgrTest, SortPutsGroupsFirstThenOnlineVehiclesByTypeAndName) {
  CDevGroup* company = AddGroup(0, "Sort Co");
  const int id = company->GetInfo()->nID;
  // Names are chosen against the other keys: the group's name would come last, and c would come
  // before d if the type did not decide first. Only the two offline vehicles, equal in type, are
  // left to their names.
  AddVehicle(id, "b-off", 0, 1);
  AddVehicle(id, "a-off", 0, 1);
  AddVehicle(id, "c-on-type2", 1, 2);
  AddVehicle(id, "d-on-type1", 1, 1);
  AddGroup(id, "zz group");
  Fill();
  const HTREEITEM co = FindCompany(tree_, L"Sort Co");
  // SortChildren returns 1 when it sorted and 0 for an item without children.
  ASSERT_EQ(1, mgr_.SortChildren(&tree_, co));
  EXPECT_EQ((std::vector<CString>{L"zz group", L"d-on-type1", L"c-on-type2", L"a-off", L"b-off"}),
            ChildTexts(tree_, co));
  EXPECT_EQ(0, mgr_.SortChildren(&tree_, FindChild(tree_, co, L"zz group"))) << "no children, nothing sorted";
}

TEST_F(DevCtrlMgrTest, NamesCompareByUtf16CodeUnit) {
  const struct {
    const wchar_t* a;
    const wchar_t* b;
    // Code units and code points disagree for the first pair of the second row. U+1F600 is stored
    // as the surrogates D83D DE00, and D83D is below FF01, so it sorts first although its code
    // point is higher. "B" (0x42) likewise precedes "a" (0x61).
    int sign;
  } cases[] = {{L"a", L"b", -1},          {L"B", L"a", -1},         {L"ab", L"a", 1},
               {L"\U0001F600", L"\uFF01", -1}, {L"\u4E00", L"\u4E00", 0}, {L"", L"a", -1}};
  for (const auto& c : cases) {
    const int result = CDevCtrlMgr::CompareNames(c.a, c.b);
    // Only the sign of the result is compared, so CompareNames may return values of other sizes.
    EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << CStringA(c.a).GetString();
  }
}

TEST_F(DevCtrlMgrTest, GoingOfflineIsReportedOnceAndClearsTheFlags) {
  CDevGroup* company = AddGroup(0, "Flip Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "Flip Van", 1);
  Fill();
  HTREEITEM item = nullptr;
  // Taking the main device offline raises the vehicle's change flag, which the next
  // UpdateVehicleItem reports and clears.
  van->GetDeviceAt(1)->SetOnline(0);
  // The item keeps the picture it drew with until the refresh stores the new one.
  tree_.SetItemImage(mgr_.FindTreeItem(&tree_, van->GetId()), 17, 17);
  EXPECT_EQ(1, mgr_.UpdateVehicleItem(van, &tree_, &item));
  EXPECT_NE(nullptr, item);
  EXPECT_TRUE(CDevCtrlMgr::IsOfflineImage(Image(item)));
  EXPECT_FALSE(van->TestChangeFlag(CVehicleBase::CHANGE_ONLINE));
  // The out parameter may be null. The result is 0 because the first call already consumed the
  // change.
  EXPECT_EQ(0, mgr_.UpdateVehicleItem(van, &tree_, nullptr)) << "nothing changed since";
}

TEST(NetworkIconTest, IndexFollowsSignalAndNetworkWords) {
  CDevGroup* company = AddGroup(0, "Net Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "Net Van", 1);
  const struct {
    uint32_t heading;
    int32_t status;
    int online;
    // Index -1 means no icon. In the second case 2 << 10 in the status gives 2 and 3 << 12 in the
    // heading adds 18, so the index is 20. With 1 << 12 nothing is added, and both 6 and 7 give 6.
    // The last case repeats the words of the second with the vehicle offline.
    int index;
  } cases[] = {{0, 0, 1, 0},
               {3u << 12, 2 << 10, 1, 2 + 18},
               {1u << 12, 6 << 10, 1, 6},
               {1u << 12, 7 << 10, 1, 6},
               {3u << 12, 2 << 10, 0, -1}};
  for (const auto& c : cases) {
    _GPSVehicleState* state = van->GetStatusRecord();
    state->Gps.uHeading = c.heading;
    state->Gps.nStatus[0] = c.status;
    van->GetDeviceAt(1)->SetOnline(c.online);
    EXPECT_EQ(c.index, CDevCtrlMgr::GetNetworkIconIndex(van)) << c.heading << " " << c.status;
  }
}

TEST_F(DevCtrlMgrTest, ListRefillRemovesEveryRowOfAGoneVehicle) {
  CDevGroup* company = AddGroup(0, "List Co");
  CVehicleBase* kept = AddVehicle(company->GetInfo()->nID, "Kept", 0);
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 200), &host_, 1002));
  list.InsertColumn(0, L"Vehicle", LVCFMT_LEFT, 100);
  // Rows of gone vehicles stand in pairs on both sides of the kept one. A loop that deletes row i
  // and moves on to i + 1 would skip the second of a pair, because the rows below move up.
  const int rows[] = {-1, -2, kept->GetId(), -3, -4};
  for (int i = 0; i < 5; ++i) {
    list.InsertItem(i, L"row");
    list.SetItemData(i, static_cast<DWORD_PTR>(rows[i]));
  }
  CDevListCtrl* adapter = new CDevListCtrl(&list, &host_);
  mgr_.AppendCtrl(adapter);
  adapter->Refill(&mgr_);
  ASSERT_EQ(1, list.GetItemCount());
  EXPECT_EQ(kept->GetId(), static_cast<int>(list.GetItemData(0)));
  // The list is local while the manager belongs to the fixture and lives longer, so the adapter
  // goes before the window does.
  mgr_.RemoveCtrl(&list);
  list.DestroyWindow();
}

}  // namespace

// Channel groups and GroupInfo.ini: edits written at once and read back by a
// new manager as after a restart; damaged files read without a crash.
#include <gtest/gtest.h>

#include <afxcmn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DevBase.h"
#include "DlgPaneChannelAdd.h"
#include "DlgPaneChannelGroup.h"
#include "DlgPaneChannelGroupAdd.h"
#include "DevCtrlMgr.h"
#include "MgrChannelGroup.h"
#include "MgrConfig.h"
#include "TreeDragSource.h"
#include "UserPrivilegeManger.h"
#include "VehicleBase.h"
#include "WndTree.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "qw/Profile.h"

namespace {

// Gives each test a user folder of its own, an absent group file, and one online and one offline
// vehicle. Tests either edit through a manager and look at the file, or write raw bytes with
// Record, Pair and WriteFile and let a new manager load them.
class MgrChannelGroupTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    // The process id in the user name keeps test processes running at the same time out of each
    // other's group file.
    const CString user = CString(L"groups-") + CString(std::to_wstring(::getpid()).c_str());
    CMgrConfig::GetInstance()->InitFolders(1, user, L"sim");
    // Asked only after InitFolders, because the path lies below the folder of the user set there.
    CString path = CMgrChannelGroup().GetFilePath();
    // std::filesystem treats a backslash as a separator only on Windows, and parent_path in
    // TearDown depends on the separators being recognised.
    path.Replace(L'\\', L'/');
    file_ = std::filesystem::path(CStringA(path).GetString());
    std::filesystem::remove(file_);
    // Four channels, numbered 0 to 3, so channel 4 in the damaged files is the first one beyond
    // the device.
    online_ = qt::AddFleetVehicle("group van", {0, 1, 1, 4});
    offline_ = qt::AddFleetVehicle("parked van", {0, 0, 1, 2});
  }
  void TearDown() override {
    const std::filesystem::path userFolder = file_.parent_path().parent_path();
    // The recursive delete runs only on a folder whose name starts with "groups-". If SetUp
    // stopped before file_ was set, the name is empty and nothing is removed.
    if (userFolder.filename().string().rfind("groups-", 0) == 0) std::filesystem::remove_all(userFolder);
    qt::MainWindowFixture::TearDown();
  }

  // Builds the bytes of one group header as the file stores them. The count is written as given
  // and need not match the pairs that follow, which is how the damaged files are made. The
  // structure is zeroed first, so a name shorter than its field is padded with zeros.
  static std::string Record(const char* name, int16_t count, int16_t interval) {
    ChannelGroupInfo info{};
    std::memcpy(info.szName, name, std::min(std::strlen(name), sizeof(info.szName)));
    info.nCount = count;
    info.nInterval = interval;
    return std::string(reinterpret_cast<const char*>(&info), sizeof(info));
  }
  static std::string Pair(int devId, int channel) {
    const DevChannel pair{devId, channel};
    return std::string(reinterpret_cast<const char*>(&pair), sizeof(pair));
  }
  // The file's bytes, with the profile writes done.
  void WriteFile(const std::string& bytes) {
    // Writes still pending go out first; flushed later, they could replace the bytes put here.
    qw::FlushProfileFiles();
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a manager loads it.
    std::ofstream(file_, std::ios::binary) << bytes;
  }
  std::string ReadFile() {
    qw::FlushProfileFiles();
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path file_;
  CVehicleBase* online_ = nullptr;
  CVehicleBase* offline_ = nullptr;
};

// Return values follow one pattern: 1 for an edit that was made, 0 for one refused because of a
// duplicate or an absent group or channel.
TEST_F(MgrChannelGroupTest, GroupsAndTheirChannelsAreKeptAcrossARestart) {
  CMgrChannelGroup groups;
  groups.Load();
  EXPECT_EQ(groups.GetGroupCount(), 0) << "no file, no groups";
  ASSERT_EQ(groups.AddGroup(L"门口", 30), 1);
  EXPECT_TRUE(std::filesystem::exists(file_)) << "the first group creates the file";
  EXPECT_EQ(groups.AddGroup(L"门口", 60), 0) << "names are unique";
  ASSERT_EQ(groups.AddGroup(L"yard", 300), 1);
  const int id = online_->GetId();
  EXPECT_EQ(groups.AddChannel(L"门口", id, 2), 1);
  EXPECT_EQ(groups.AddChannel(L"门口", id, 0), 1);
  EXPECT_EQ(groups.AddChannel(L"门口", id, 2), 0) << "a pair once";
  EXPECT_EQ(groups.AddChannel(L"nowhere", id, 1), 0);
  EXPECT_EQ(groups.AddChannel(L"yard", offline_->GetId(), 1), 1);
  // Positions follow the order of adding: channel 2 came first and has index 0, channel 0 has
  // index 1.
  EXPECT_EQ(groups.IndexOfChannel(L"门口", id, 0), 1);
  EXPECT_EQ(groups.IndexOfChannel(L"门口", id, 3), 2) << "absent: the count";
  // The file is group headers and pairs with nothing between or around them: two groups and the
  // three accepted pairs. The refused additions left no bytes.
  EXPECT_EQ(ReadFile().size(), 2 * sizeof(ChannelGroupInfo) + 3 * sizeof(DevChannel));

  // A second manager shares no memory with the first, so what it finds can only come from the
  // file. No Save was called; each edit had already been written.
  CMgrChannelGroup restarted;
  restarted.Load();
  ASSERT_EQ(restarted.GetGroupCount(), 2);
  ChannelGroup* door = restarted.FindGroup(L"门口");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->info.nInterval, 30);
  ASSERT_EQ(door->channels.size(), 2U);
  EXPECT_EQ(door->GetChannelAt(0).nChannel, 2) << "the order of adding";
  EXPECT_EQ(door->GetChannelAt(1).nChannel, 0);
  // An index past the end gives a pair with device id 0, the value that also stands for "no
  // channel" in the pane.
  EXPECT_EQ(door->GetChannelAt(5).nDevId, 0);

  std::vector<DevChannel> polled;
  restarted.FindGroup(L"yard")->CollectOnlineChannels(polled);
  EXPECT_TRUE(polled.empty()) << "an offline device is not polled";
  door->CollectOnlineChannels(polled);
  EXPECT_EQ(polled.size(), 2U);

  // Index 0 is channel 2, so channel 0 is the only one left for the removal by pair, and repeating
  // that removal finds nothing.
  EXPECT_EQ(restarted.RemoveChannelAt(L"门口", 0), 1);
  EXPECT_EQ(restarted.RemoveChannel(L"门口", id, 0), 1);
  EXPECT_EQ(restarted.RemoveChannel(L"门口", id, 0), 0);
  EXPECT_EQ(restarted.RemoveGroup(L"yard"), 1);
  CMgrChannelGroup again;
  again.Load();
  ASSERT_EQ(again.GetGroupCount(), 1);
  EXPECT_TRUE(again.FindGroup(L"门口")->IsEmpty());
}

// Loads each damaged file, saves what was read and loads it again. The second reading must give
// the same groups, with counts that match their channels.
TEST_F(MgrChannelGroupTest, DamagedFilesGiveTheGroupsReadUpToTheDamage) {
  const int id = online_->GetId();
  // The name field is the first 64 bytes and gets no terminator. Bytes 64 and 65 hold the count,
  // set to 0 so that the next record is expected directly behind this one.
  std::string noTerminator(sizeof(ChannelGroupInfo), 'x');
  noTerminator[64] = 0;  // count 0 in the low byte
  noTerminator[65] = 0;
  const struct {
    const char* what;
    std::string bytes;
    // The length of this list is also the expected number of groups: {} means that none was read,
    // {0, 1} an empty group followed by one with a single channel.
    std::vector<size_t> channels;  // per group read
  } cases[] = {
      {"empty", "", {}},
      {"half a record", Record("a", 0, 20).substr(0, 40), {}},
      {"count above the pairs present", Record("a", 5, 20) + Pair(id, 1) + Pair(id, 2), {2}},
      {"a pair cut short", Record("a", 2, 20) + Pair(id, 1) + Pair(id, 2).substr(0, 5), {1}},
      {"negative count", Record("a", -3, 20) + Record("b", 1, 20) + Pair(id, 3), {0, 1}},
      {"unknown device and channel beyond the device", Record("a", 3, 20) + Pair(987654, 0) + Pair(id, 4) + Pair(id, 0),
       {1}},
      {"a name filling the whole field", noTerminator + Record("b", 0, 20), {0, 0}},
  };
  // With a count of 5 and two pairs present, the group keeps two channels. A count of -3 is taken
  // as no pairs, so record "b" is still found right behind it. Of three pairs with an unknown
  // device, channel 4 and channel 0, only the last is kept.
  for (const auto& c : cases) {
    WriteFile(c.bytes);
    CMgrChannelGroup groups;
    groups.Load();
    std::vector<size_t> read;
    for (const ChannelGroup& group : groups.GetGroups()) read.push_back(group.channels.size());
    EXPECT_EQ(read, c.channels) << c.what;
    groups.Save();
    CMgrChannelGroup reread;
    reread.Load();
    std::vector<size_t> again;
    for (const ChannelGroup& group : reread.GetGroups()) {
      again.push_back(group.channels.size());
      // The count is written from the channels really held: the group that claimed 5 and had 2
      // comes back with a count of 2.
      EXPECT_EQ(group.info.nCount, static_cast<int16_t>(group.channels.size())) << c.what;
    }
    EXPECT_EQ(again, c.channels) << c.what << ": written back consistent";
  }
}

// An interval the file gives outside 20 to 300 seconds would stall polling
// (0) or hold one channel for hours: such a group polls every 20 seconds.
TEST_F(MgrChannelGroupTest, IntervalsOutsideTheirRangePollByTheDefault) {
  const struct {
    int16_t stored;
    int polled;
  } cases[] = {{0, 20}, {-5, 20}, {19, 20}, {20, 20}, {45, 45}, {300, 300}, {301, 20}, {32767, 20}};
  std::string bytes;
  for (const auto& c : cases) {
    // Each group is named after its stored interval, such as "-5", so the loop below can find it
    // by that number. The single pair lets the next record start at a known place.
    bytes += Record(std::to_string(c.stored).c_str(), 1, c.stored) + Pair(online_->GetId(), 0);
  }
  std::filesystem::create_directories(file_.parent_path());
  WriteFile(bytes);
  CMgrChannelGroup groups;
  groups.Load();
  for (const auto& c : cases) {
    const ChannelGroup* group = groups.FindGroup(CString(std::to_wstring(c.stored).c_str()));
    ASSERT_NE(group, nullptr) << c.stored;
    EXPECT_EQ(group->GetPollingInterval(), c.polled) << c.stored;
  }
}

// AddGroup shortens a name before storing it, but FindGroup compares the name as given. A caller
// holding the long name therefore has to search with the cut one.
TEST_F(MgrChannelGroupTest, NamesAreCutTo63BytesAndTwinNamesReachOnlyTheFirst) {
  CMgrChannelGroup groups;
  const CString longName(L'n', 80);
  ASSERT_EQ(groups.AddGroup(longName, 20), 1);
  EXPECT_EQ(groups.FindGroup(longName), nullptr) << "stored cut";
  EXPECT_NE(groups.FindGroup(CString(L'n', 63)), nullptr);

  // 40 two-byte characters: the cut keeps 31 whole ones.
  const CString wide(L'门', 40);
  // The 40 characters take 80 bytes; 63 bytes would split the 32nd, so the stored name ends after
  // 31 characters, or 62 bytes.
  ASSERT_EQ(groups.AddGroup(wide, 20), 1);
  EXPECT_NE(groups.FindGroup(CString(L'门', 31)), nullptr);

  // AddGroup refuses a second "twin", so the pair of equal names has to be written into the file
  // directly. The intervals 20 and 40 tell the two apart.
  WriteFile(Record("twin", 1, 20) + Pair(online_->GetId(), 0) + Record("twin", 0, 40));
  CMgrChannelGroup twins;
  twins.Load();
  EXPECT_EQ(twins.FindGroup(L"twin")->info.nInterval, 20);
  // Removes the first match only, after which the same name reaches the second group.
  EXPECT_EQ(twins.RemoveGroup(L"twin"), 1);
  EXPECT_EQ(twins.FindGroup(L"twin")->info.nInterval, 40);
}

TEST_F(MgrChannelGroupTest, TheTreeShowsGroupsWithTheirChannelsInOrder) {
  CMgrChannelGroup groups;
  groups.AddGroup(L"front", 20);
  groups.AddChannel(L"front", online_->GetId(), 1);
  groups.AddChannel(L"front", 987654, 0);  // no such vehicle: no item
  groups.AddChannel(L"front", online_->GetId(), 0);
  groups.AddGroup(L"back", 20);
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | TVS_HASLINES, CRect(0, 0, 200, 200), &main_, 1));
  // An item from before the fill, which must be gone afterwards: "front" has to be the first root
  // item and "back" the last.
  tree.InsertItem(L"old", TVI_ROOT, TVI_LAST);
  groups.FillTree(&tree);
  HTREEITEM front = tree.GetRootItem();
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(tree.GetItemText(front), CString(L"front"));
  HTREEITEM child = tree.GetChildItem(front);
  ASSERT_NE(child, nullptr);
  // Channel numbers count from 0 but are shown from 1, so channel 1 reads CH2. It comes before CH1
  // because it was added first.
  EXPECT_EQ(tree.GetItemText(child), CString(L"group van - CH2"));
  int image = 0, selected = 0;
  tree.GetItemImage(child, image, selected);
  EXPECT_EQ(image, 5);
  EXPECT_EQ(tree.GetItemText(tree.GetNextSiblingItem(child)), CString(L"group van - CH1"));
  // Two items for three added pairs: the pair of the unknown vehicle is skipped without leaving a
  // gap.
  EXPECT_EQ(tree.GetNextSiblingItem(tree.GetNextSiblingItem(child)), nullptr);
  HTREEITEM back = tree.GetNextSiblingItem(front);
  EXPECT_EQ(tree.GetItemText(back), CString(L"back"));
  EXPECT_EQ(tree.GetNextSiblingItem(back), nullptr) << "the old items are gone";
  tree.DestroyWindow();
}

// The new-group dialog and the navigation pane's page over the program's manager.
class ChannelGroupWindowsTest : public MgrChannelGroupTest {
 protected:
  // These windows work on the program's single manager, which outlives a test, so groups left in
  // its memory are removed one at a time. The base SetUp has to run first, because it sets the
  // folder that the edits are written to.
  void SetUp() override {
    MgrChannelGroupTest::SetUp();
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
    CMgrChannelGroup* groups = CMgrChannelGroup::GetInstance();
    while (groups->GetGroupCount() > 0) groups->RemoveGroup(groups->GetGroups().front().GetName());
  }
  // Enters the texts and presses OK (or Return, the dialog's default
  // command); true when the dialog closed.
  static bool Enter(CDlgPaneChannelAdd& dialog, const wchar_t* name, const wchar_t* interval, UINT press) {
    dialog.SetDlgItemText(CDlgPaneChannelAdd::IDC_NAME, name);
    dialog.SetDlgItemText(CDlgPaneChannelAdd::IDC_INTERVAL, interval);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(press, BN_CLICKED));
    qt::PumpUntilIdle();
    return !dialog.IsWindowVisible();
  }
};

TEST_F(ChannelGroupWindowsTest, TheNewGroupDialogChecksTheIntervalAndNameAndNamesTheGroupWithItsInterval) {
  // The order matters. "  door " with 30 is trimmed and creates "door (30 sec)"; the next row is
  // refused because that full name now exists; the same name with 300 becomes "door (300 sec)" and
  // is accepted.
  const struct {
    const wchar_t* name;
    const wchar_t* interval;
    bool closes;  // otherwise one message is shown and the dialog stays
    const wchar_t* created;
  } cases[] = {
      {L"door", L"19", false, nullptr},       {L"door", L"301", false, nullptr},
      {L"door", L"-5", false, nullptr},       {L"door", L"", false, nullptr},
      {L"", L"30", false, nullptr},           {L"   ", L"30", false, nullptr},
      {L"  door ", L"30", true, L"door (30 sec)"},
      {L"door", L"30", false, nullptr},       {L"door", L"300", true, L"door (300 sec)"},
  };
  CMgrChannelGroup* groups = CMgrChannelGroup::GetInstance();
  // Both commands must give the same results. The groups are emptied before each round, or the
  // names created in the first would be refused as duplicates in the second.
  for (const UINT press : {static_cast<UINT>(CDlgPaneChannelAdd::IDC_OK), static_cast<UINT>(IDOK)}) {
    SCOPED_TRACE(press == IDOK ? "Return" : "OK");
    while (groups->GetGroupCount() > 0) groups->RemoveGroup(groups->GetGroups().front().GetName());
    for (const auto& c : cases) {
      CDlgPaneChannelAdd dialog(&main_);
      ASSERT_TRUE(dialog.Create(CDlgPaneChannelAdd::IDD, &main_));
      dialog.ShowWindow(SW_SHOW);
      EXPECT_EQ(dialog.GetDlgItemInt(CDlgPaneChannelAdd::IDC_INTERVAL), 20U) << "20 when it opens";
      const int before = groups->GetGroupCount();
      qt::ModalCloser closer;
      // Armed for successful rows too: a closed count of 0 then proves that no message appeared.
      closer.CloseNext(IDOK);
      EXPECT_EQ(Enter(dialog, c.name, c.interval, press), c.closes) << CStringA(c.name).GetString() << c.interval;
      EXPECT_EQ(closer.Closed(), c.closes ? 0 : 1) << CStringA(c.name).GetString() << c.interval;
      if (c.created != nullptr) {
        EXPECT_EQ(dialog.GetFullName(), CString(c.created));
        // The interval is part of the stored name, so the group is looked up by the full text and
        // not by what was typed.
        ChannelGroup* group = groups->FindGroup(c.created);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->info.nInterval, _wtoi(c.interval));
      } else {
        EXPECT_EQ(groups->GetGroupCount(), before);
      }
      dialog.DestroyWindow();
    }
  }
}

TEST_F(ChannelGroupWindowsTest, ThePaneMapsItemsToChannelsDragsThemAndDeletesGroupsOnConfirmation) {
  CMgrChannelGroup* groups = CMgrChannelGroup::GetInstance();
  // Two bytes longer than the 31 that fit into the drag data, so the cut can be seen.
  const CString longName = L"a group name of 33 bytes (30 sec)";
  groups->AddGroup(longName, 30);
  groups->AddChannel(longName, online_->GetId(), 3);
  groups->AddChannel(longName, online_->GetId(), 1);
  groups->AddGroup(L"gate (20 sec)", 20);
  CDlgPaneChannelGroup pane(&main_);
  ASSERT_TRUE(pane.Create(CDlgPaneChannelGroup::IDD, &main_));
  pane.MoveWindow(0, 0, 240, 400);
  groups->FillTree(&pane.GetTree());
  CTreeCtrl& tree = pane.GetTree();
  EXPECT_EQ(pane.GetGroupNames(), (std::list<CString>{longName, L"gate (20 sec)"}));
  CRect treeRect;
  tree.GetWindowRect(&treeRect);
  pane.ScreenToClient(&treeRect);
  // In a pane of 240 by 400 the tree leaves 41 pixels above it and one pixel at the left and the
  // bottom, and reaches the right edge.
  EXPECT_EQ(treeRect, CRect(1, 41, 240, 399));

  const HTREEITEM group = tree.GetRootItem();
  // Channel 3 was added first, so the second child stands for channel 1.
  const HTREEITEM second = tree.GetNextSiblingItem(tree.GetChildItem(group));
  EXPECT_EQ(pane.GetChannelOfItem(second).nChannel, 1);
  EXPECT_EQ(pane.GetChannelOfItem(group).nDevId, 0) << "a group item is no channel";

  // The handler fills the structure passed through lParam with the format, the size and a block
  // holding the dragged data.
  TreeDragData channelDrag{};
  ASSERT_EQ(pane.SendMessage(CDlgPaneChannelGroup::WM_TREE_BEGIN_DRAG, reinterpret_cast<WPARAM>(second),
                             reinterpret_cast<LPARAM>(&channelDrag)),
            0);
  ASSERT_EQ(channelDrag.bytes, sizeof(DevChannel));
  // Registering the same name again returns the same format number, which is what makes this
  // comparison possible.
  EXPECT_EQ(channelDrag.format, RegisterClipboardFormatW(L"V_DEV_CHN_DRAG"));
  EXPECT_EQ(static_cast<DevChannel*>(channelDrag.data)->nDevId, online_->GetId());
  EXPECT_EQ(static_cast<DevChannel*>(channelDrag.data)->nChannel, 1);
  // The block belongs to whoever asked for the drag data and has to be released with free.
  std::free(channelDrag.data);

  TreeDragData groupDrag{};
  pane.SendMessage(CDlgPaneChannelGroup::WM_TREE_BEGIN_DRAG, reinterpret_cast<WPARAM>(group),
                   reinterpret_cast<LPARAM>(&groupDrag));
  // 31 bytes of the name and a terminating zero.
  ASSERT_EQ(groupDrag.bytes, 32U);
  EXPECT_EQ(groupDrag.format, RegisterClipboardFormatW(L"V_CHN_GROUP_DRAG"));
  EXPECT_EQ(std::string(static_cast<const char*>(groupDrag.data)), "a group name of 33 bytes (30 se")
      << "cut to 31 bytes";
  std::free(groupDrag.data);

  // The delete command takes its group from the selection, so the group item is selected before
  // the command is sent.
  tree.SelectItem(group);
  {
    qt::ModalCloser closer;
    closer.CloseNext(IDCANCEL);
    pane.SendMessage(WM_COMMAND, CDlgPaneChannelGroup::ID_DELETE_GROUP);
    EXPECT_EQ(closer.Closed(), 1);
  }
  EXPECT_NE(groups->FindGroup(longName), nullptr) << "cancelled";
  {
    qt::ModalCloser closer;
    closer.CloseNext(IDOK);
    pane.SendMessage(WM_COMMAND, CDlgPaneChannelGroup::ID_DELETE_GROUP);
  }
  // A confirmed deletion has to show in three places: the manager, the names the pane gives and
  // the file.
  EXPECT_EQ(groups->FindGroup(longName), nullptr);
  EXPECT_EQ(pane.GetGroupNames(), std::list<CString>{L"gate (20 sec)"});
  CMgrChannelGroup restarted;
  restarted.Load();
  EXPECT_EQ(restarted.GetGroupCount(), 1) << "the deletion is in the file";
  pane.DestroyWindow();
}

// The editor fills its own vehicle tree; another bound tree (the device
// pane's) keeps its items and the counts written into them.
TEST_F(ChannelGroupWindowsTest, TheConfigurationDialogLeavesTheOtherTreesAsTheyAre) {
  CDevCtrlMgr* manager = CDevCtrlMgr::GetInstance();
  const HWND hwnd = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 300, main_.GetSafeHwnd(),
                                      reinterpret_cast<HMENU>(7001), nullptr, nullptr);
  CWndTree devices;
  ASSERT_TRUE(devices.SubclassWindow(hwnd));
  // Registers the tree with the manager, as for a device pane, so that the dialog opens while
  // another tree is already bound and filled.
  manager->InsertUpdateVector(&devices, &main_, L"devices", 7);
  manager->FillDeviceInfoEx(&devices, L"devices", 7);
  const HTREEITEM root = devices.GetRootItem();
  ASSERT_NE(root, nullptr);
  // Text written by hand serves as a marker: filling this tree again would replace it, and
  // recreated items would have other handles than root and van.
  devices.SetItemText(root, L"devices(1/2)");
  const HTREEITEM van = manager->FindTreeItem(&devices, online_->GetId());
  ASSERT_NE(van, nullptr);

  CDlgPaneChannelGroupAdd config(&main_);
  ASSERT_TRUE(config.Create(CDlgPaneChannelGroupAdd::IDD, &main_));
  // Without this check the test would also pass if the dialog filled no tree at all.
  EXPECT_NE(manager->FindTreeItem(&config.GetVehicleTree(), online_->GetId()), nullptr) << "its own tree is filled";
  EXPECT_EQ(devices.GetRootItem(), root);
  EXPECT_EQ(devices.GetItemText(root), CString(L"devices(1/2)"));
  EXPECT_EQ(manager->FindTreeItem(&devices, online_->GetId()), van);
  config.DestroyWindow();
  // The manager outlives this local tree, so the registration is taken back before the window and
  // the object go.
  manager->RemoveCtrl(&devices);
  devices.DestroyWindow();
}

TEST_F(ChannelGroupWindowsTest, TheConfigurationDialogMovesChannelsIntoGroupsAndOut) {
  CMgrChannelGroup* groups = CMgrChannelGroup::GetInstance();
  CDlgPaneChannelGroupAdd dialog(&main_);
  ASSERT_TRUE(dialog.Create(CDlgPaneChannelGroupAdd::IDD, &main_));
  {
    qt::ModalCloser closer;
    closer.CloseNext(IDOK);
    dialog.OnAddToGroup();
    EXPECT_EQ(closer.Closed(), 1) << "no group yet";
  }
  // The first dialog was created without any group. A new one is opened after AddGroup, and its
  // group tree then holds the group from the start.
  dialog.DestroyWindow();

  const CString name = L"config (20 sec)";
  groups->AddGroup(name, 20);
  CDlgPaneChannelGroupAdd config(&main_);
  ASSERT_TRUE(config.Create(CDlgPaneChannelGroupAdd::IDD, &main_));
  CTreeCtrl& groupTree = config.GetGroupTree();
  CWndTree& vehicles = config.GetVehicleTree();
  const HTREEITEM group = groupTree.GetRootItem();
  ASSERT_NE(group, nullptr);
  groupTree.SelectItem(group);
  const HTREEITEM van = CDevCtrlMgr::GetInstance()->FindTreeItem(&vehicles, online_->GetId());
  ASSERT_NE(van, nullptr);
  // Selecting the vehicle's own item, not one of its channels, makes the command add channels 0 to
  // 3 together.
  vehicles.SelectItem(van);
  config.OnAddToGroup();
  ASSERT_NE(groups->FindGroup(name), nullptr);
  EXPECT_EQ(groups->FindGroup(name)->channels.size(), 4U) << "every channel of the vehicle";
  EXPECT_TRUE(config.IsChanged());
  config.OnAddToGroup();
  EXPECT_EQ(groups->FindGroup(name)->channels.size(), 4U) << "nothing twice";

  // The second channel item goes; the group keeps the others in order.
  const HTREEITEM second = groupTree.GetNextSiblingItem(groupTree.GetChildItem(group));
  groupTree.SelectItem(second);
  config.OnRemoveFromGroup();
  // Neither a save nor closing the dialog comes before this load, so the removal must already be
  // in the file.
  CMgrChannelGroup restarted;
  restarted.Load();
  ChannelGroup* saved = restarted.FindGroup(name);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->channels.size(), 3U);
  // Channel 1 was removed from 0, 1, 2, 3, which leaves 0, 2, 3 and puts channel 2 at index 1.
  EXPECT_EQ(saved->GetChannelAt(1).nChannel, 2);
  config.DestroyWindow();
}

}  // namespace

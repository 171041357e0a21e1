// Group polling on the manual clock: a cell rotates through a group's online
// channels played by the sim's media server, one stream at a time, for the
// group's interval; edits of a polled group reach the running rotation; the
// channel-group page, its configuration dialog and a group dropped on a cell
// start, stop and edit the polling.
#include <gtest/gtest.h>

#include <afxcmn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DevCtrlMgr.h"
#include "DlgPaneChannelGroup.h"
#include "DlgPaneChannelGroupAdd.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "Language.h"
#include "MgrChannelGroup.h"
#include "MgrConfig.h"
#include "OleDataObject.h"
#include "OleDataSource.h"
#include "PVFrameWnd.h"
#include "PVPolling.h"
#include "PVTitleWnd.h"
#include "PVVideoWnd.h"
#include "PVViewWnd.h"
#include "RecordRecvFixture.h"
#include "UserPrivilegeManger.h"
#include "VideoDataRecv.h"
#include "jobhive.h"
#include "qt/ModalCloser.h"
#include "qt/ModalScript.h"

static void PrintTo(const DevChannel& pair, std::ostream* out) { *out << "(" << pair.nDevId << ", " << pair.nChannel << ")"; }

namespace {

using recordtest::PumpUntil;

DevChannel Current(CPVPolling* player) {
  DevChannel pair;
  player->GetChannel(&pair.nDevId, &pair.nChannel);
  return pair;
}

class PollingTest : public recordtest::RecordRecvFixture {
 protected:
  PollingTest() : recordtest::RecordRecvFixture(MANUAL_CLOCK) {}

  void SetUp() override {
    recordtest::RecordRecvFixture::SetUp();
    std::ofstream(scene_.Root() / "polling.ini") << "[STRING]\n16119=Playing:\n";
    CLanguage::GetInstance()->SetLangFile(CString((scene_.Root() / "polling.ini").c_str()));
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
    CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
    config->SetShowBestViewNum(2);
    config->SetLayoutViewMode(2);
    config->SetCurSelTab(0);
    const CString user = CString(L"polling-") + CString(std::to_wstring(::getpid()).c_str());
    CMgrConfig::GetInstance()->InitFolders(1, user, L"sim");
    CString path = CMgrChannelGroup().GetFilePath();
    path.Replace(L'\\', L'/');
    userFolder_ = std::filesystem::path(CStringA(path).GetString()).parent_path().parent_path();
    ClearGroups();
    preview_ = std::make_unique<CDlgPanePreview>(&main_);
    ASSERT_TRUE(preview_->Create(CDlgPanePreview::IDD, &main_));
    preview_->MoveWindow(0, 0, 640, 480);
    preview_->ShowWindow(SW_SHOW);
    main_.ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
  }

  void TearDown() override {
    preview_->DestroyWindow();
    preview_.reset();
    qt::PumpUntilIdle();
    ClearGroups();
    if (userFolder_.filename().string().rfind("polling-", 0) == 0) std::filesystem::remove_all(userFolder_);
    recordtest::RecordRecvFixture::TearDown();
  }

  static void ClearGroups() {
    CMgrChannelGroup* groups = CMgrChannelGroup::GetInstance();
    while (groups->GetGroupCount() > 0) groups->RemoveGroup(groups->GetGroups().front().GetName());
  }

  static void AddGroup(const CString& name, int interval, const std::vector<DevChannel>& channels) {
    CMgrChannelGroup::GetInstance()->AddGroup(name, interval);
    for (const DevChannel& pair : channels) CMgrChannelGroup::GetInstance()->AddChannel(name, pair.nDevId, pair.nChannel);
  }

  // Starts `start` and returns once the polling thread waits on the clock.
  template <class Start>
  void StartAndAwait(Start start) {
    const uint64_t waits = clock_->TimedWaitsBegun();
    start();
    clock_->AwaitTimedWait(waits);
  }

  void Step(uint64_t ms) {
    const uint64_t waits = clock_->TimedWaitsBegun();
    clock_->Advance(ms);
    clock_->AwaitTimedWait(waits);
  }

  // Moves the clock 100 ms at a time until the player takes another pair;
  // the milliseconds that took, or -1 when nothing changed within `limit`.
  int StepUntilNext(CPVPolling* player, int limit) {
    const DevChannel before = Current(player);
    for (int elapsed = 100; elapsed <= limit; elapsed += 100) {
      Step(100);
      if (!(Current(player) == before)) return elapsed;
    }
    return -1;
  }

  static int QueuedTasks() {
    int count = 0;
    JOBHIVE_GetMainThreadTaskCount(&count);
    return count;
  }

  CDlgPaneView* Pane() { return preview_->GetCurrentPane(); }

  std::filesystem::path userFolder_;
  std::unique_ptr<CDlgPanePreview> preview_;
};

// Each online channel in group order, each shown for the interval plus the
// pause, the first again after the last; one sub stream at a time.
TEST_F(PollingTest, AGroupShowsEachOnlineChannelForItsIntervalInOrderAndBeginsAgain) {
  CVehicleBase* first = AddVan("poll first");
  CVehicleBase* second = AddVan("poll second");
  CVehicleBase* parked = qt::AddFleetVehicle("poll parked", {0, 0, 1, 2, "RVPOLLPARK", qt::NextFleetId()});
  StartServer({first, second});
  const CString name = L"rotation (20 sec)";
  AddGroup(name, 20, {{first->GetId(), 0}, {parked->GetId(), 0}, {first->GetId(), 1}, {second->GetId(), 0}});
  StartAndAwait([&] { ASSERT_EQ(preview_->StartGroupPolling(name), 1); });
  CPVFrameWnd* cell = Pane()->GetCell(0);
  CPVPolling* player = cell->GetPollingPlayer();
  ASSERT_EQ(cell->GetMode(), CELL_MODE_POLLING);
  EXPECT_TRUE(preview_->FindGroupCell(name));
  EXPECT_EQ(player->GetDwell(), 20);

  const std::vector<CVehicleBase*> order = {first, first, second, first};
  const std::vector<int> channels = {0, 1, 0, 0};
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      EXPECT_EQ(StepUntilNext(player, 30000), 20500);
    }
    const DevChannel shown{order[i]->GetId(), channels[i]};
    EXPECT_EQ(Current(player), shown);
    RunTasks();
    ASSERT_TRUE(PumpUntil([&] { return player->IsDrawn() && player->GetStateText().IsEmpty(); }));
    EXPECT_NE(CVideoDataRecv::GetInstance()->FindRecv(shown.nDevId, shown.nChannel, 1), nullptr) << "sub stream";
    EXPECT_TRUE(PumpUntil([&] { return scene_.Server()->OpenStreams() == 1; })) << "the channel before is closed";
    const CString title = L"Playing: " + name + L" - " + order[i]->GetName() + L" - " +
                          order[i]->GetChannelName(channels[i]);
    EXPECT_TRUE(PumpUntil([&] { return cell->GetTitle()->GetTitleText() == title; }))
        << CStringA(cell->GetTitle()->GetTitleText()).GetString();
    int devId = 0, channel = 0;
    EXPECT_TRUE(cell->GetPreviewChannel(&devId, &channel));
    EXPECT_EQ((DevChannel{devId, channel}), shown) << "the PTZ and colour panes reach the polled channel";
  }

  cell->OnMenuPreviewView();
  EXPECT_EQ(cell->GetMode(), CELL_MODE_EMPTY);
  EXPECT_FALSE(player->IsPolling());
  EXPECT_TRUE(player->GetGroupName().IsEmpty());
  EXPECT_FALSE(preview_->FindGroupCell(name));
  EXPECT_EQ(CVideoDataRecv::GetInstance()->FindRecv(first->GetId(), 0, 1), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return scene_.Server()->OpenStreams() == 0; }));
}

// The rotation goes on where it was after an entry of the running list goes.
TEST_F(PollingTest, RemovingAnEntryKeepsTheRotationsOrder) {
  CVehicleBase* van = qt::AddFleetVehicle("poll list", {0, 1, 1, 4});
  const int id = van->GetId();
  const struct {
    const char* removed;
    int onScreen;  // position in A B C D
    int index;
    int next;  // the channel shown next
    int after;  // ms until it is
  } cases[] = {
      {"the entry on screen: the one that took its place comes at once", 1, 1, 2, 600},
      {"an entry after it: nothing changes for the next", 1, 2, 3, 20500},
      {"an entry before it: the order is kept", 2, 0, 3, 20500},
  };
  const CString name = L"list (20 sec)";
  AddGroup(name, 20, {{id, 0}, {id, 1}, {id, 2}, {id, 3}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.removed);
    CPVPolling player;
    StartAndAwait([&] { ASSERT_EQ(player.StartGroupPolling(name), 1); });
    for (int position = 0; position < c.onScreen; ++position) ASSERT_EQ(StepUntilNext(&player, 30000), 20500);
    ASSERT_EQ(Current(&player), (DevChannel{id, c.onScreen}));
    player.RemoveChannelAt(c.index, L"another group (20 sec)");
    EXPECT_EQ(player.GetChannels().size(), 4U) << "only the polled group's list is edited";
    player.RemoveChannelAt(c.index, name);
    EXPECT_EQ(player.GetChannels().size(), 3U);
    EXPECT_EQ(StepUntilNext(&player, 30000), c.after);
    EXPECT_EQ(Current(&player), (DevChannel{id, c.next}));
    EXPECT_EQ(player.StopPolling(), 1);
  }
}

// One pair stays on screen; polling starts once and stops once.
TEST_F(PollingTest, ASinglePairIsNotReopenedEveryIntervalAndStartAndStopAnswerOnce) {
  CVehicleBase* van = qt::AddFleetVehicle("poll single", {0, 1, 1, 2});
  CVehicleBase* parked = qt::AddFleetVehicle("poll single parked", {0, 0, 1, 2});
  const CString name = L"single (20 sec)";
  AddGroup(name, 20, {{parked->GetId(), 0}, {van->GetId(), 1}});
  CPVPolling player;
  EXPECT_EQ(player.StartPolling(), 0) << "no group";
  EXPECT_EQ(player.StartGroupPolling(L"no such group"), 0);
  const int before = QueuedTasks();
  StartAndAwait([&] { ASSERT_EQ(player.StartGroupPolling(name), 1); });
  EXPECT_EQ(player.StartPolling(), 0) << "already polling";
  Step(60000);
  Step(60000);
  EXPECT_EQ(Current(&player), (DevChannel{van->GetId(), 1}));
  qt::PumpUntilIdle();
  EXPECT_EQ(QueuedTasks(), before + 1) << "opened once";
  EXPECT_EQ(player.StopPolling(), 1);
  EXPECT_EQ(player.StopPolling(), 0);
  RunTasks();
  EXPECT_FALSE(player.HasDecoder()) << "a task queued before the stop opens nothing";
}

// Over the main-thread queue's backlog limit a new task makes its adder wait
// for the window thread; the polling thread must not, since the window thread
// may itself be waiting for it to stop.
TEST_F(PollingTest, APassOverAFullTaskQueueDoesNotWaitForTheWindowThread) {
  CVehicleBase* van = qt::AddFleetVehicle("poll backlog", {0, 1, 1, 2});
  const CString name = L"backlog (20 sec)";
  AddGroup(name, 20, {{van->GetId(), 0}, {van->GetId(), 1}});
  // Filled until a new task no longer grows the queue: its adder flushed one first.
  for (int last = -1; QueuedTasks() != last;) {
    last = QueuedTasks();
    JOBHIVE_AddMainThreadTaskCB(nullptr, [](void*) {}, 0);
  }
  CPVPolling player;
  // The window thread pumps nothing until the polling thread waits on the clock.
  StartAndAwait([&] { ASSERT_EQ(player.StartGroupPolling(name), 1); });
  EXPECT_EQ(player.StopPolling(), 1);
  RunTasks();
  EXPECT_EQ(QueuedTasks(), 0);
  EXPECT_FALSE(player.HasDecoder()) << "the open posted before the stop opens nothing";
}

// The page's menu item starts the group in a free cell and stops it; without
// a free cell it says so; a group whose channels are all offline shows its
// name; deleting a polled group asks first and stops its polling.
TEST_F(PollingTest, TheGroupPageStartsAndStopsPollingAndDeletesAPolledGroup) {
  CVehicleBase* van = AddVan("page van");
  CVehicleBase* parked = qt::AddFleetVehicle("page parked", {0, 0, 1, 2});
  StartServer({van});
  const CString yard = L"yard (20 sec)", dock = L"dock (20 sec)";
  AddGroup(yard, 20, {{parked->GetId(), 0}, {parked->GetId(), 1}});
  AddGroup(dock, 20, {{van->GetId(), 0}, {van->GetId(), 1}});
  CDlgPaneChannelGroup page(&main_);
  ASSERT_TRUE(page.Create(CDlgPaneChannelGroup::IDD, &main_));
  CMgrChannelGroup::GetInstance()->FillTree(&page.GetTree());
  page.GetTree().SelectItem(page.GetTree().GetRootItem());
  auto menu = [&](UINT command) {
    qt::ModalScript script;
    script.AnswerMenu(command);
    page.SendMessage(CDlgPaneChannelGroup::WM_TREE_RIGHT_CLICK);
    qt::PumpUntilIdle();
  };

  StartAndAwait([&] { menu(CDlgPaneChannelGroup::ID_PREVIEW_POLLING); });
  CPVFrameWnd* cell = Pane()->GetCell(0);
  ASSERT_EQ(cell->GetMode(), CELL_MODE_POLLING);
  Step(200);
  EXPECT_TRUE(PumpUntil([&] { return cell->GetTitle()->GetTitleText() == L"Playing: " + yard + L" "; }))
      << "no channel online: the group's name " << CStringA(cell->GetTitle()->GetTitleText()).GetString();
  menu(CDlgPaneChannelGroup::ID_PREVIEW_POLLING);
  EXPECT_EQ(cell->GetMode(), CELL_MODE_EMPTY) << "the same item stops it";
  EXPECT_FALSE(preview_->FindGroupCell(yard));

  for (int k = 0; k < Pane()->GetCount(); ++k) StartAndAwait([&] { Pane()->GetCell(k)->StartGroupPolling(dock); });
  {
    qt::ModalCloser closer;
    closer.CloseNext(IDOK);
    menu(CDlgPaneChannelGroup::ID_PREVIEW_POLLING);
    EXPECT_EQ(closer.Closed(), 1) << "no free cell";
  }
  EXPECT_FALSE(preview_->FindGroupCell(yard));
  Pane()->StopAllCells();
  EXPECT_EQ(Pane()->CountBusyCells(), 0) << "stopping every cell stops polling cells too";

  StartAndAwait([&] { menu(CDlgPaneChannelGroup::ID_PREVIEW_POLLING); });
  {
    qt::ModalCloser closer;
    closer.CloseNext(IDCANCEL);
    page.SendMessage(WM_COMMAND, CDlgPaneChannelGroup::ID_DELETE_GROUP);
    EXPECT_EQ(closer.Closed(), 1);
  }
  EXPECT_TRUE(preview_->FindGroupCell(yard)) << "cancelled";
  {
    qt::ModalCloser closer;
    closer.CloseNext(IDOK);
    page.SendMessage(WM_COMMAND, CDlgPaneChannelGroup::ID_DELETE_GROUP);
  }
  EXPECT_FALSE(preview_->FindGroupCell(yard));
  EXPECT_EQ(cell->GetMode(), CELL_MODE_EMPTY);
  EXPECT_EQ(CMgrChannelGroup::GetInstance()->FindGroup(yard), nullptr);
  page.DestroyWindow();
}

// Channels moved in and out of a polled group reach its running list, which
// holds only the online channels: the removed pair leaves it, not the one at
// the group's position. A group gone or emptied stops its cells.
TEST_F(PollingTest, TheConfigurationDialogEditsTheRunningListOfAPolledGroup) {
  CVehicleBase* van = AddVan("config van");
  CVehicleBase* parked = qt::AddFleetVehicle("config parked", {0, 0, 1, 2});
  StartServer({van});
  const CString lane = L"lane (20 sec)", gate = L"gate (20 sec)";
  AddGroup(lane, 20, {{parked->GetId(), 0}, {van->GetId(), 0}, {van->GetId(), 1}});
  AddGroup(gate, 20, {{van->GetId(), 0}, {van->GetId(), 1}});
  StartAndAwait([&] { Pane()->GetCell(0)->StartGroupPolling(lane); });
  StartAndAwait([&] { Pane()->GetCell(1)->StartGroupPolling(gate); });
  CPVPolling* player = Pane()->GetCell(0)->GetPollingPlayer();
  ASSERT_EQ(player->GetChannels(), (std::vector<DevChannel>{{van->GetId(), 0}, {van->GetId(), 1}}));

  CDlgPaneChannelGroupAdd config(&main_);
  ASSERT_TRUE(config.Create(CDlgPaneChannelGroupAdd::IDD, &main_));
  CTreeCtrl& groups = config.GetGroupTree();
  HTREEITEM group = groups.GetRootItem();
  while (group != nullptr && groups.GetItemText(group) != lane) group = groups.GetNextSiblingItem(group);
  ASSERT_NE(group, nullptr);
  groups.SelectItem(groups.GetNextSiblingItem(groups.GetChildItem(group)));
  config.OnRemoveFromGroup();
  EXPECT_EQ(player->GetChannels(), (std::vector<DevChannel>{{van->GetId(), 1}})) << "the pair removed, not position 1";
  EXPECT_EQ(Pane()->GetCell(1)->GetPollingPlayer()->GetChannels().size(), 2U) << "another group's run";

  groups.SelectItem(group);
  const HTREEITEM vehicle = CDevCtrlMgr::GetInstance()->FindTreeItem(&config.GetVehicleTree(), van->GetId());
  ASSERT_NE(vehicle, nullptr);
  config.GetVehicleTree().SelectItem(vehicle);
  config.OnAddToGroup();
  EXPECT_EQ(player->GetChannels(), (std::vector<DevChannel>{{van->GetId(), 1}, {van->GetId(), 0}}));
  config.DestroyWindow();

  CMgrChannelGroup::GetInstance()->RemoveGroup(lane);
  preview_->StopPollingOfDeletedGroups();
  EXPECT_EQ(Pane()->GetCell(0)->GetMode(), CELL_MODE_EMPTY);
  EXPECT_EQ(Pane()->GetCell(1)->GetMode(), CELL_MODE_POLLING) << "its group is still there";
}

// A group dropped on a cell polls there; dropped again on another cell it
// names the cell that polls it; a group of one channel opens it as live view.
TEST_F(PollingTest, AGroupDroppedOnACellPollsThereOnce) {
  CVehicleBase* van = AddVan("drop van");
  StartServer({van});
  const CString pair = L"pair (20 sec)", one = L"one (20 sec)";
  AddGroup(pair, 20, {{van->GetId(), 0}, {van->GetId(), 1}});
  AddGroup(one, 20, {{van->GetId(), 1}});
  auto drop = [&](int index, const CString& name) {
    char block[32] = {};
    std::strncpy(block, CStringA(name).GetString(), sizeof(block) - 1);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(block));
    std::memcpy(GlobalLock(memory), block, sizeof(block));
    GlobalUnlock(memory);
    COleDataSource source;
    source.CacheGlobalData(CPVViewWnd::ChnGroupDragFormat(), memory);
    COleDataObject data;
    data.Attach(source.GetIDataObject(TRUE));
    CPVViewWnd* view = Pane()->GetCell(index)->GetView();
    EXPECT_EQ(view->OnDragOver(&data), static_cast<DROPEFFECT>(DROPEFFECT_COPY));
    return view->OnDrop(&data);
  };

  StartAndAwait([&] { EXPECT_TRUE(drop(2, pair)); });
  EXPECT_EQ(Pane()->GetCell(2)->GetMode(), CELL_MODE_POLLING);
  {
    qt::ModalCloser closer;
    closer.CloseNext(IDOK);
    EXPECT_TRUE(drop(3, pair));
    EXPECT_EQ(closer.Closed(), 1) << "the cell that polls it is named";
  }
  EXPECT_EQ(Pane()->GetCell(3)->GetMode(), CELL_MODE_EMPTY);
  {
    qt::ModalScript script;
    script.AnswerMenu(CPVPolling::kPollingCommand);
    Pane()->GetCell(2)->ShowContextMenu();
    qt::PumpUntilIdle();
  }
  EXPECT_EQ(Pane()->GetCell(2)->GetMode(), CELL_MODE_EMPTY) << "the cell's own item stops it";

  EXPECT_TRUE(drop(3, one));
  EXPECT_EQ(Pane()->GetCell(3)->GetMode(), CELL_MODE_LIVE) << "one channel: live view";
  int devId = 0, channel = 0;
  EXPECT_TRUE(Pane()->GetCell(3)->GetPreviewChannel(&devId, &channel));
  EXPECT_EQ(channel, 1);
}

}  // namespace

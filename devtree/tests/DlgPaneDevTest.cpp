/*
 * Drives the device pane with window messages, mouse input and direct calls, and checks its tree,
 * counters, queued tasks and what it hands to the event pane. A recording subclass notes queued
 * priorities and subscriptions and lets a test choose the server build and whether the device list
 * has arrived. Tests fill the fleet first and then load the tree. Status notices mark vehicles and
 * groups, a refresh queues the marked work that is visible, and RunTasks carries it out, so the
 * order of these calls decides what a check sees. Settings, privileges and login data live in
 * shared singletons.
 */
#include <gtest/gtest.h>

#include <afxole.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DevTreeFixture.h"
#include "DlgDevCombobox.h"
#include "DlgPaneEvent.h"
#include "DlgPaneDev.h"
#include "GpsRecords.h"
#include "ITask.h"
#include "LoginInfo.h"
#include "MgrVehicleStatus.h"
#include "RestartResume.h"
#include "UserPrivilegeManger.h"
#include "VMgrDevice.h"
#include "VideoRecord.h"
#include "VMgrVehicle.h"
#include "VehicleRunning.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "qw/Input.h"
#include "wirox.h"
#include "wirox_testhook.h"

using devtreetest::AddGroup;
using devtreetest::AddVehicle;
using devtreetest::ChildTexts;
using devtreetest::FindChild;
using devtreetest::FindCompany;

namespace {

// The pane with its task queue in view: it records the priority of every
// task and can refuse them, as a pool that is shutting down does.
class RecordingPaneDev : public CDlgPaneDev {
 public:
  using CDlgPaneDev::CDlgPaneDev;
  using CDlgPaneDev::StartUrgentAlarmQuery;
  // Holds accepted tasks only; a refused one leaves no entry.
  std::vector<int> priorities;
  std::vector<int> subscribed;  // the device count of every hand-over
  bool refuse = false;
  int loaded = 1;

 protected:
  // A refusal returns 0 before anything is noted or passed on, so the task is neither run nor
  // freed here and stays with the caller.
  int QueueTask(ITask* task, int priority) override {
    if (refuse) return 0;
    priorities.push_back(priority);
    return CDlgPaneDev::QueueTask(task, priority);
  }
  // Read from the login data at each call, so a test can change the build between two starts of
  // the same pane.
  int GetServerBuild() override { return CLoginInfo::GetInstance()->GetAppInfo()->nSvrBuild; }
  int IsDeviceListLoaded() override { return loaded; }
  // Notes the count and does not call the base class, so a load in a test ends here instead of
  // subscribing anything.
  void SubscribeDevices(const IdnoEntry*, int count) override { subscribed.push_back(count); }
};

class DlgPaneDevTest : public DevPaneFixture<RecordingPaneDev> {
 protected:
  CWndTree& Tree() { return pane_->GetTree(); }
  // A company that sorts first under the root, expanded, with one depot.
  HTREEITEM Load(const wchar_t* company) {
    // Loading refills the tree, so item handles taken before this call are stale afterwards. A
    // test that loads twice has to look its items up again.
    pane_->LoadDevInfo();
    const HTREEITEM item = FindCompany(Tree(), company);
    Tree().Expand(item, TVE_EXPAND);
    return item;
  }
  void SendOnline(CVehicleBase* vehicle, int online) {
    // The zeroed record together with the size - 1 limit keeps the id terminated even if it fills
    // the field. SendMessage returns only after the pane has handled the notice, so a record on
    // the stack is enough.
    _GPSVehicleAlarm record = {};
    strncpy(record.szDevIDNO, vehicle->GetIdno(), sizeof(record.szDevIDNO) - 1);
    record.sAlarmType = static_cast<int16_t>(online ? CMgrVehicleStatus::ALARM_DEVICE_ONLINE
                                                    : CMgrVehicleStatus::ALARM_DEVICE_OFFLINE);
    pane_->SendMessage(CMgrVehicleStatus::WM_DEVICE_ONLINE_ALARM, 0, reinterpret_cast<LPARAM>(&record));
  }
  // An online van, in a new company, whose main device id is not its own id.
  CVehicleBase* AddVanWithOwnDeviceId(const char* company, CDevGroup** group) {
    *group = AddGroup(0, company);
    qt::FleetVehicle wanted;
    wanted.groupId = (*group)->GetInfo()->nID;
    wanted.online = 1;
    // A freshly drawn id keeps the device id apart from the vehicle id, which the drag tests need
    // in order to tell the two apart.
    wanted.devId = qt::NextFleetId();
    return qt::AddFleetVehicle("van", wanted);
  }
  int Image(HTREEITEM item) {
    // The image stays -1 if the tree cannot supply one.
    int image = -1, selected = -1;
    Tree().GetItemImage(item, image, selected);
    return image;
  }
};

TEST_F(DlgPaneDevTest, StatusChangeRefreshesTheVisibleVehicleAndSortsItsGroup) {
  CDevGroup* company = AddGroup(0, "!Refresh Co");
  CDevGroup* depot = AddGroup(company->GetInfo()->nID, "Depot");
  const int depotId = depot->GetInfo()->nID;
  CVehicleBase* a = AddVehicle(depotId, "a", 0);
  AddVehicle(depotId, "b", 0);
  CVehicleBase* c = AddVehicle(depotId, "c", 1);
  const HTREEITEM co = Load(L"!Refresh Co");
  const HTREEITEM depotItem = FindChild(Tree(), co, L"Depot");
  Tree().Expand(depotItem, TVE_EXPAND);
  // Settles the work left by the load, so the order checked next is a stable starting point: c is
  // online and leads, a and b follow by name.
  RunTasks();
  pane_->RefreshVisibleItems();
  RunTasks();
  ASSERT_EQ((std::vector<CString>{L"c", L"a", L"b"}), ChildTexts(Tree(), depotItem)) << "online first";

  // Forgets the tasks of the setup, so the priorities found below belong to the two notices.
  pane_->priorities.clear();
  SendOnline(a, 1);
  SendOnline(c, 0);
  // The update state runs 0 for nothing to do, 1 for wanted and 2 for queued. A notice sets 1 on
  // the vehicle and on its group, the refresh moves a visible vehicle to 2, and the finished task
  // returns it to 0.
  EXPECT_EQ(1, a->GetUpdateState());
  EXPECT_EQ(1, depot->GetUpdateState());
  pane_->RefreshVisibleItems();
  EXPECT_EQ(2, a->GetUpdateState());
  EXPECT_EQ(0, a->SetUpdateState(1)) << "a queued refresh refuses a new request";
  // Both priorities have to turn up, in whatever order; which task carries which one is not
  // checked here.
  EXPECT_NE(std::find(pane_->priorities.begin(), pane_->priorities.end(), 126), pane_->priorities.end());
  EXPECT_NE(std::find(pane_->priorities.begin(), pane_->priorities.end(), 127), pane_->priorities.end());
  RunTasks();
  EXPECT_EQ(0, a->GetUpdateState());
  EXPECT_EQ(0, depot->GetUpdateState());
  // Now a is the one online vehicle and leads, while b and c are both offline and follow by name.
  EXPECT_EQ((std::vector<CString>{L"a", L"b", L"c"}), ChildTexts(Tree(), depotItem));
  EXPECT_TRUE(CDevCtrlMgr::IsOfflineImage(Image(FindChild(Tree(), depotItem, L"c")))) << "offline turns grey";
  EXPECT_FALSE(CDevCtrlMgr::IsOfflineImage(Image(FindChild(Tree(), depotItem, L"a"))));
}

TEST_F(DlgPaneDevTest, CountersFollowABurstOfChangesWithinTheThrottle) {
  CDevGroup* company = AddGroup(0, "!Count Co");
  std::vector<CVehicleBase*> vehicles;
  const char* const names[] = {"v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9"};
  // The first four of the ten are online, which gives the 4/10 expected after the load.
  for (int i = 0; i < 10; ++i) vehicles.push_back(AddVehicle(company->GetInfo()->nID, names[i], i < 4 ? 1 : 0));
  const HTREEITEM co = Load(L"!Count Co");
  EXPECT_EQ(CString(L"!Count Co(4/10)"), Tree().GetItemText(co));
  const CString rootText = Tree().GetItemText(Tree().GetRootItem());
  CString expectedTail;
  // The registry may hold vehicles beyond these ten, so only the end of the root's text is
  // compared; with 25 registered vehicles it would be "/25)".
  expectedTail.Format(L"/%d)", CVMgrVehicle::GetInstance()->GetCount());
  EXPECT_EQ(expectedTail, rootText.Right(expectedTail.GetLength())) << "the root counts the whole registry";

  // Three more vehicles come online, 4 + 3 = 7, but the load has just counted, so the new count is
  // put off instead of being made for each notice.
  for (int i = 4; i < 7; ++i) SendOnline(vehicles[i], 1);
  EXPECT_EQ(CString(L"!Count Co(4/10)"), Tree().GetItemText(co)) << "counted less than 10 s ago: later";
  // 2999 ms is just short of the three-second delay and the 2 ms further down go just past it. The
  // two checks pin the moment at which the delayed count appears.
  qt::PumpFor(2999);
  EXPECT_EQ(CString(L"!Count Co(4/10)"), Tree().GetItemText(co));
  qt::PumpFor(2);
  EXPECT_EQ(CString(L"!Count Co(7/10)"), Tree().GetItemText(co));

  // One millisecond past the ten-second limit, so the next notice counts by itself without any
  // pumping: 7 - 1 = 6.
  clock_->Advance(10001);
  SendOnline(vehicles[0], 0);
  EXPECT_EQ(CString(L"!Count Co(6/10)"), Tree().GetItemText(co)) << "older than 10 s: at once";
}

TEST_F(DlgPaneDevTest, CollapsedGroupIsSortedOnlyOnceExpanded) {
  CDevGroup* company = AddGroup(0, "!Collapse Co");
  CDevGroup* depot = AddGroup(company->GetInfo()->nID, "Depot");
  CVehicleBase* late = AddVehicle(depot->GetInfo()->nID, "z late", 0);
  AddVehicle(depot->GetInfo()->nID, "a early", 0);
  // Load expands the company but not the depot below it, so the depot's vehicles are in the tree
  // without being visible.
  const HTREEITEM co = Load(L"!Collapse Co");
  const HTREEITEM depotItem = FindChild(Tree(), co, L"Depot");
  RunTasks();
  SendOnline(late, 1);
  // Repeated passes show that the sort is not merely late: the group stays at 1, wanted but not
  // queued, for as long as it is collapsed.
  for (int pass = 0; pass < 3; ++pass) {
    pane_->RefreshVisibleItems();
    RunTasks();
  }
  EXPECT_EQ(1, depot->GetUpdateState());
  EXPECT_EQ((std::vector<CString>{L"a early", L"z late"}), ChildTexts(Tree(), depotItem));
  Tree().Expand(depotItem, TVE_EXPAND);
  // Gives the pane time to react to the expansion before the tasks are run. Afterwards the online
  // vehicle leads although its name sorts last.
  qt::PumpFor(100);
  RunTasks();
  EXPECT_EQ(0, depot->GetUpdateState());
  EXPECT_EQ((std::vector<CString>{L"z late", L"a early"}), ChildTexts(Tree(), depotItem));
}

TEST_F(DlgPaneDevTest, RefusedTaskFreesItsKeyAndLeavesTheWorkWanted) {
  CDevGroup* company = AddGroup(0, "!Refuse Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "van", 0);
  const HTREEITEM co = Load(L"!Refuse Co");
  RunTasks();
  SendOnline(van, 1);
  pane_->refuse = true;
  // A refused post must report 0 and leave the state at 1. Were it moved to 2, no task would exist
  // to bring it back, and state 2 turns new requests away.
  EXPECT_EQ(0, pane_->PostSortGroupItem(co));
  EXPECT_EQ(0, pane_->PostUpdateVehicleStatus(van));
  EXPECT_EQ(1, company->GetUpdateState());
  EXPECT_EQ(1, van->GetUpdateState());
  pane_->refuse = false;
  // The pane holds a key for work that is queued, so the same work is not queued twice. If the
  // refusal had kept the key, this second post would be turned away as a duplicate.
  EXPECT_EQ(1, pane_->PostSortGroupItem(co)) << "the refused task gave its key back";
  EXPECT_EQ(1, pane_->PostUpdateVehicleStatus(van));
  RunTasks();
  EXPECT_EQ(0, van->GetUpdateState());
}

TEST_F(DlgPaneDevTest, SortQueuedBeforeARefillLeavesTheNewTreeAlone) {
  CDevGroup* company = AddGroup(0, "!Refill Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "van", 0);
  HTREEITEM co = Load(L"!Refill Co");
  RunTasks();
  SendOnline(van, 1);
  // The queued sort was made for an item of the present tree. The load that follows replaces that
  // tree before the task runs, so the task has to notice this and leave the new items alone.
  ASSERT_EQ(1, pane_->PostSortGroupItem(co));
  co = Load(L"!Refill Co");
  RunTasks();
  EXPECT_NE(nullptr, FindChild(Tree(), co, L"van"));
}

TEST_F(DlgPaneDevTest, OnlineNoticeWithoutChangeLeavesTheTreeAlone) {
  CDevGroup* company = AddGroup(0, "!Same Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "van", 1);
  Load(L"!Same Co");
  RunTasks();
  // Cleared by hand, so a mark seen after the notice could come only from the notice itself. The
  // vehicle is already online, so none is expected.
  van->SetUpdateState(0);
  SendOnline(van, 1);
  EXPECT_EQ(0, van->GetUpdateState());
  // No device has this id; the notice just has to be handled without trouble.
  _GPSVehicleAlarm unknown = {};
  strcpy(unknown.szDevIDNO, "NO-SUCH-DEVICE");
  pane_->SendMessage(CMgrVehicleStatus::WM_DEVICE_ONLINE_ALARM, 0, reinterpret_cast<LPARAM>(&unknown));
}

// Vehicles and channels are named by device ids, which need not be the
// vehicle's id.
TEST_F(DlgPaneDevTest, DragDataDescribesTheDraggedItem) {
  // The privilege is shared by the whole process, so the test sets it instead of relying on what
  // an earlier test left.
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  CDevGroup* company = nullptr;
  CVehicleBase* van = AddVanWithOwnDeviceId("!Drag Co", &company);
  const int devId = van->GetMainDevice()->GetDevId();
  // With equal ids, a pane that sent the vehicle's id in place of the device's would go unnoticed.
  ASSERT_NE(devId, van->GetId());
  const HTREEITEM co = Load(L"!Drag Co");
  const HTREEITEM vanItem = FindChild(Tree(), co, L"van");
  // The second child, which is channel 1 counted from zero.
  const HTREEITEM channel = Tree().GetNextSiblingItem(Tree().GetChildItem(vanItem));
  // A node record is a kind and an id: 1 for the root, 2 for a group, 3 for a vehicle. A channel
  // record has another layout, the device id first and then the channel, so a receiver must go by
  // the format before it reads the numbers.
  const struct {
    HTREEITEM item;
    const wchar_t* format;
    int first;
    int second;
  } cases[] = {{Tree().GetRootItem(), L"V_DEV_NODE_DRAG", 1, -7},
               {co, L"V_DEV_NODE_DRAG", 2, company->GetInfo()->nID},
               {vanItem, L"V_DEV_NODE_DRAG", 3, devId},
               {channel, L"V_DEV_CHN_DRAG", devId, 1}};
  for (const auto& c : cases) {
    // The fill value shows which fields the pane wrote. The root has no id, so its second number
    // is expected to be still -7.
    int data[2] = {-7, -7};
    DevDragData drag{data, CString()};
    EXPECT_EQ(0, pane_->SendMessage(WM_DEV_DRAG_DATA, reinterpret_cast<WPARAM>(c.item), reinterpret_cast<LPARAM>(&drag)));
    EXPECT_EQ(CString(c.format), drag.strFormat);
    EXPECT_EQ(c.first, data[0]);
    EXPECT_EQ(c.second, data[1]);
  }
}

// Takes what the device tree drops: a node record or a channel.
class TreeDropTarget : public COleDropTarget {
 public:
  // Answering with no effect for foreign data keeps it from being dropped here.
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) override {
    return FormatOf(data) != 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) override {
    format = FormatOf(data);
    HGLOBAL block = data->GetGlobalData(format);
    if (block == nullptr) return FALSE;
    // Copies at most the eight bytes of the two numbers, and fewer if the block is shorter, so
    // neither buffer is overrun.
    std::memcpy(ints, ::GlobalLock(block), std::min<size_t>(::GlobalSize(block), sizeof(ints)));
    ::GlobalUnlock(block);
    ::GlobalFree(block);
    return TRUE;
  }
  // Registering the same name again yields the same number, so the source and this target agree on
  // a format by its name alone.
  static CLIPFORMAT Format(const wchar_t* name) { return static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(name)); }
  // Returns the first known format the data offers, or 0 if it offers neither; OnDragOver relies
  // on that 0 to refuse.
  static CLIPFORMAT FormatOf(COleDataObject* data) {
    for (const wchar_t* name : {L"V_DEV_NODE_DRAG", L"V_DEV_CHN_DRAG"}) {
      if (data->IsDataAvailable(Format(name))) return Format(name);
    }
    return 0;
  }
  CLIPFORMAT format = 0;
  int ints[2] = {0, 0};
};

// Pressed in the pane's tree and let go over another window, as an operator
// drags: the tree's drag source asks the pane for the data and drags it. A
// user without the video right gets the tip and no drag.
TEST_F(DlgPaneDevTest, AVehicleOrChannelDraggedWithTheMouseLandsWhereItIsLetGo) {
  // Drag and drop needs OLE running on this thread before a window can register as a drop target.
  ASSERT_TRUE(AfxOleInit());
  CWnd target;
  // The window covers x 500 to 649 and y 100 to 199 on the screen, so the release at 560, 150
  // further down falls inside it.
  ASSERT_TRUE(target.CreateEx(0, AfxRegisterWndClass(0), L"target", WS_POPUP | WS_VISIBLE, 500, 100, 150, 100, nullptr,
                              nullptr));
  TreeDropTarget drop;
  ASSERT_TRUE(drop.Register(&target));
  CDevGroup* company = nullptr;
  CVehicleBase* van = AddVanWithOwnDeviceId("!Mouse Co", &company);
  const int devId = van->GetMainDevice()->GetDevId();
  const HTREEITEM vanItem = FindChild(Tree(), Load(L"!Mouse Co"), L"van");
  // The channel needs a visible row, since GetItemRect fails for items under a collapsed parent.
  Tree().Expand(vanItem, TVE_EXPAND);
  const HTREEITEM channel = Tree().GetNextSiblingItem(Tree().GetChildItem(vanItem));
  const struct {
    const char* name;
    HTREEITEM item;
    const wchar_t* format;
    int first;
    int second;
  } cases[] = {{"vehicle", vanItem, L"V_DEV_NODE_DRAG", 3, devId}, {"channel", channel, L"V_DEV_CHN_DRAG", devId, 1}};
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, so the channel drag cannot pass on what the vehicle drag left behind.
    drop.format = 0;
    drop.ints[0] = drop.ints[1] = 0;
    CRect label;
    ASSERT_TRUE(Tree().GetItemRect(c.item, &label, TRUE));
    // A point just inside the label, so the press hits the item. The injected mouse works in
    // screen coordinates, hence the conversion.
    CPoint start(label.left + 3, label.CenterPoint().y);
    Tree().ClientToScreen(&start);
    clock_->Advance(1000);  // no double click with the last press
    qw::InjectMouse(qw::MouseKind::Move, start.x, start.y);
    qw::InjectMouse(qw::MouseKind::LeftDown, start.x, start.y);
    // The first move with the button held goes far enough from the press to count as a drag and
    // not a click; the next one carries it over the target.
    qw::InjectMouse(qw::MouseKind::Move, start.x + 20, start.y + 10, MK_LBUTTON);
    qw::InjectMouse(qw::MouseKind::Move, 560, 150, MK_LBUTTON);
    qw::InjectMouse(qw::MouseKind::LeftUp, 560, 150);
    qt::PumpUntilIdle();
    EXPECT_EQ(TreeDropTarget::Format(c.format), drop.format);
    EXPECT_EQ(c.first, drop.ints[0]);
    EXPECT_EQ(c.second, drop.ints[1]);
  }
  CUserPrivilegeManger::GetInstance()->SetPrivilege(1, "1");
  // The tip is modal and would hold BeginTreeDrag until someone closes it, so the closer has to be
  // armed before the call.
  qt::ModalCloser closer;
  closer.CloseNext(IDOK);
  EXPECT_FALSE(pane_->BeginTreeDrag(vanItem)) << "no video right";
  EXPECT_EQ(1, closer.Closed()) << "the missing right's tip";
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  // Undone in reverse order: the registration goes while its window still exists, and OLE is shut
  // down last.
  drop.Revoke();
  target.DestroyWindow();
  qt::PumpUntilIdle();
  OleUninitialize();
}

TEST_F(DlgPaneDevTest, SearchSelectsTheVehicleAndSelectionActionsRunOnce) {
  CDevGroup* company = AddGroup(0, "!Search Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "van", 0);
  Load(L"!Search Co");
  const HTREEITEM before = Tree().GetSelectedItem();
  // An id of -1 stands for no match and must leave the selection where it was.
  pane_->SendMessage(WM_DEV_SEARCH_SELECT, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(before, Tree().GetSelectedItem());
  const int actions = pane_->GetSelectionActionCount();
  pane_->SendMessage(WM_DEV_SEARCH_SELECT, static_cast<WPARAM>(van->GetId()), 0);
  EXPECT_EQ(CDevCtrlMgr::GetInstance()->FindTreeItem(&Tree(), van->GetId()), Tree().GetSelectedItem());
  pane_->SendMessage(WM_DEV_SEARCH_SELECT, static_cast<WPARAM>(van->GetId()), 0);
  // Two searches for the same vehicle raise the count by one: the second finds it already selected
  // and changes nothing.
  EXPECT_EQ(actions + 1, pane_->GetSelectionActionCount());
}

// Tells whether a recorded call starts with the given text. A bare function name therefore matches
// whatever its arguments are, while a name with a value also checks the first argument.
bool Called(const char* name) {
  for (const std::string& call : wiroxhook::Calls()) {
    if (call.rfind(name, 0) == 0) return true;
  }
  return false;
}

TEST_F(DlgPaneDevTest, BuildNumberChoosesTheStatusChannelAndLoadWaitsForTheDevices) {
  CDevGroup* company = AddGroup(0, "!Start Co");
  AddVehicle(company->GetInfo()->nID, "van", 0);
  // The two builds are neighbours and pin the limit: 8211220 still uses the status channel,
  // 8211221 no longer does. The second case also starts with the device list absent, so Start must
  // not count as started although the first case had loaded.
  const struct {
    int build;
    int loaded;
    bool vsChannel;
  } cases[] = {{8211220, 1, true}, {8211221, 0, false}};
  for (const auto& c : cases) {
    _GPSAppInfo info = {};
    info.nSvrBuild = c.build;
    CLoginInfo::GetInstance()->SetAppInfo(&info);
    // Without this the calls of the first case would still be listed and the second could not show
    // that they are absent.
    wiroxhook::ClearCalls();
    pane_->loaded = c.loaded;
    pane_->Start();
    EXPECT_EQ(c.vsChannel, Called("WIROX_VSSetUpdateVehiStatusElapse 180000")) << c.build;
    EXPECT_EQ(c.vsChannel, Called("WIROX_VSSetStatusDevice")) << c.build;
    EXPECT_EQ(c.loaded != 0, pane_->IsStarted() != 0) << "loaded at once only when the device list is there";
    if (!c.loaded) {
      pane_->loaded = 1;
      qt::PumpFor(1000);
      EXPECT_NE(0, pane_->IsStarted()) << "timer 103 loads once the device list has arrived";
    }
    EXPECT_NE(nullptr, FindCompany(Tree(), L"!Start Co"));
    // The status manager is shared and the next case starts the pane again, so it is stopped
    // between the two.
    CMgrVehicleStatus::GetInstance()->Stop();
  }
  pane_->DestroyWindow();
  EXPECT_TRUE(Called("WIROX_DEVDeviceChangeCB"));
}

TEST_F(DlgPaneDevTest, DeviceChangeIsReportedAsASystemEventOnly) {
  CDlgPaneEvent events;
  const int rows = events.GetRowCount();
  pane_->SendMessage(WM_DEV_DEVICE_CHANGE, 3, 0);
  ASSERT_EQ(rows + 1, events.GetRowCount());
  // New rows go in at the top, so row 0 is the one just added.
  EXPECT_EQ(103, events.GetRow(0).nType);
  EXPECT_EQ(0, events.GetRow(0).nAlarm);
}

TEST_F(DlgPaneDevTest, TicksPutVehiclesOnTheMonitoredListAndUntickingAGroupTakesItsSubgroupsOff) {
  CDlgPaneEvent events;
  CDevGroup* company = AddGroup(0, "!Tick Co");
  const int companyId = company->GetInfo()->nID;
  CDevGroup* depot = AddGroup(companyId, "Depot");
  CVehicleBase* van = AddVehicle(companyId, "van", 1);
  // The bus is offline on purpose: ticking puts a vehicle on the monitored list whatever its
  // online state.
  CVehicleBase* bus = AddVehicle(depot->GetInfo()->nID, "bus", 0);
  const HTREEITEM co = Load(L"!Tick Co");
  const HTREEITEM vanItem = pane_->FindVehicleItem(van->GetId());
  ASSERT_NE(nullptr, vanItem);
  // Sets the state image directly, 0x2000 for ticked and 0x1000 for unticked. The pane follows the
  // change of the item's state, with no mouse click involved.
  const auto tick = [&](HTREEITEM item, bool on) {
    Tree().SetItemState(item, on ? 0x2000 : 0x1000, TVIS_STATEIMAGEMASK);
  };

  tick(vanItem, true);
  EXPECT_TRUE(events.IsMonitored(van->GetId()));
  EXPECT_EQ(van->GetId(), events.GetSelectedVehicleId()) << "a ticked vehicle becomes the selected one";
  tick(vanItem, false);
  EXPECT_FALSE(events.IsMonitored(van->GetId()));

  // The van sits directly in the company and the bus one level down in the depot, so the two
  // checks cover both depths.
  tick(co, true);
  EXPECT_TRUE(events.IsMonitored(van->GetId()));
  EXPECT_TRUE(events.IsMonitored(bus->GetId())) << "a group brings the vehicles of its subgroups";
  tick(co, false);
  EXPECT_FALSE(events.IsMonitored(van->GetId()));
  EXPECT_FALSE(events.IsMonitored(bus->GetId()));

  tick(Tree().GetRootItem(), true);
  EXPECT_NE(0, pane_->IsAllTicked());
  EXPECT_TRUE(events.IsMonitored(bus->GetId()));
  tick(Tree().GetRootItem(), false);
  // Unticking the root clears the whole tree, so the total can be compared with zero and not just
  // the two vehicles of this test.
  EXPECT_EQ(0, events.GetMonitorCount());
}

TEST_F(DlgPaneDevTest, OnlineVehiclesOfTheLastLoadAreTickedAndMonitoredWhenAsked) {
  CDlgPaneEvent events;
  CDevGroup* company = AddGroup(0, "!AllOnline Co");
  CVehicleBase* up = AddVehicle(company->GetInfo()->nID, "up", 1);
  CVehicleBase* down = AddVehicle(company->GetInfo()->nID, "down", 0);
  Load(L"!AllOnline Co");
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // The configuration is shared with other tests, so the old value is kept and put back at the
  // end.
  const int allOnline = config->GetAllOnline();
  const struct {
    int allOnline;
    bool monitored;
  } cases[] = {{0, false}, {1, true}};
  // The case with the setting off has to come first: ticks made by the other case would still
  // stand and spoil it.
  for (const auto& c : cases) {
    config->SetAllOnline(c.allOnline);
    pane_->CheckOnlineVehicles();
    EXPECT_EQ(c.monitored, events.IsMonitored(up->GetId())) << c.allOnline;
    EXPECT_EQ(c.monitored, Tree().GetCheck(pane_->FindVehicleItem(up->GetId())) != FALSE) << c.allOnline;
    EXPECT_FALSE(events.IsMonitored(down->GetId())) << c.allOnline;
  }
  EXPECT_EQ(-1, events.GetSelectedVehicleId()) << "ticks made by the pane itself select nothing";
  config->SetAllOnline(allOnline);
}

// A restart hands over the ticked vehicles only: once they are ticked again,
// each company and group shows ticked exactly when all under it are, the
// root too.
TEST_F(DlgPaneDevTest, AfterARestartTheBoxesAboveTheVehiclesFollowTheirTicks) {
  CDlgPaneEvent events;
  CDevGroup* full = AddGroup(0, "!Resume Full Co");
  CDevGroup* depot = AddGroup(full->GetInfo()->nID, "Depot");
  CDevGroup* part = AddGroup(0, "!Resume Part Co");
  CVehicleBase* van = AddVehicle(full->GetInfo()->nID, "van", 1);
  CVehicleBase* bus = AddVehicle(depot->GetInfo()->nID, "bus", 1);
  CVehicleBase* car = AddVehicle(part->GetInfo()->nID, "car", 1);
  AddVehicle(part->GetInfo()->nID, "cab", 1);
  const HTREEITEM fullItem = Load(L"!Resume Full Co");
  // Looked up in the tree that is already loaded. A second Load would refill it and make fullItem
  // stale.
  const HTREEITEM partItem = FindCompany(Tree(), L"!Resume Part Co");
  const HTREEITEM depotItem = FindChild(Tree(), fullItem, L"Depot");
  ASSERT_NE(nullptr, depotItem);
  Tree().Expand(depotItem, TVE_EXPAND);
  Tree().Expand(partItem, TVE_EXPAND);
  const int allOnline = CConfigSelvoINI::GetInstance()->GetAllOnline();
  // Turned off so that the ticks can come only from the handed-over vehicles; all four are online
  // and would otherwise be ticked anyway.
  CConfigSelvoINI::GetInstance()->SetAllOnline(0);

  // The van and the bus are everything under the full company, while the car leaves out the cab
  // beside it. One company should therefore end up ticked and the other not.
  CRestartResume::Keep({van->GetId(), bus->GetId(), car->GetId()});
  pane_->CheckOnlineVehicles();
  CRestartResume::TakeLogin();

  // Compares the whole state image, so an empty box or any image other than the plain tick counts
  // as not ticked.
  const auto ticked = [&](HTREEITEM item) { return Tree().GetItemState(item, TVIS_STATEIMAGEMASK) == 0x2000; };
  EXPECT_TRUE(ticked(pane_->FindVehicleItem(car->GetId())));
  EXPECT_TRUE(ticked(depotItem)) << "all its vehicles are ticked";
  EXPECT_TRUE(ticked(fullItem)) << "its vehicles and its group are ticked";
  EXPECT_FALSE(ticked(partItem)) << "one of its vehicles is not";
  EXPECT_FALSE(ticked(Tree().GetRootItem())) << "a company under it is not ticked";
  EXPECT_TRUE(events.IsMonitored(bus->GetId()));
  CConfigSelvoINI::GetInstance()->SetAllOnline(allOnline);
}

TEST_F(DlgPaneDevTest, SelectingAVehicleOrItsChannelSelectsItInTheEventPane) {
  CDlgPaneEvent events;
  CDevGroup* company = AddGroup(0, "!Select Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "van", 1);
  CVehicleBase* bus = AddVehicle(company->GetInfo()->nID, "bus", 1);
  pane_->Start();
  // Both vehicles go on the monitored list first, so the event pane has a row to select for each.
  events.AddVehiRunning(van, 0, 0);
  events.AddVehiRunning(bus, 0, 0);
  const HTREEITEM vanItem = pane_->FindVehicleItem(van->GetId());
  const HTREEITEM channel = Tree().GetChildItem(vanItem);
  Tree().SelectItem(channel);
  EXPECT_EQ(van->GetId(), events.GetSelectedVehicleId()) << "a channel stands for its vehicle";
  EXPECT_EQ(channel, Tree().GetSelectedItem()) << "the tree's own selection is not moved to the vehicle";
  Tree().SelectItem(Tree().GetRootItem());
  EXPECT_EQ(van->GetId(), events.GetSelectedVehicleId()) << "the root selects nothing";
  // The opposite direction: the choice starts in the event pane and the tree has to follow it.
  events.SelectVehicle(bus->GetId());
  EXPECT_EQ(pane_->FindVehicleItem(bus->GetId()), Tree().GetSelectedItem()) << "the event pane's choice moves the tree";
  // The event pane is a local and ends before the fixture's pane, so the window that reports to it
  // is destroyed first.
  pane_->DestroyWindow();
  CMgrVehicleStatus::GetInstance()->Stop();
}

TEST_F(DlgPaneDevTest, AnOfflineNoticeIsListedAsAnAlarmOfTheEventPane) {
  CDlgPaneEvent events;
  CDevGroup* company = AddGroup(0, "!Alarm Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "van", 1);
  Load(L"!Alarm Co");
  const int alarms = events.GetAlarmCount();
  // The van is online already, so this notice repeats its state and must not be listed.
  SendOnline(van, 1);
  EXPECT_EQ(alarms, events.GetAlarmCount()) << "no change, no alarm";
  SendOnline(van, 0);
  ASSERT_EQ(alarms + 1, events.GetAlarmCount());
  EXPECT_EQ(CMgrVehicleStatus::ALARM_DEVICE_OFFLINE, events.GetAlarm(0)->sAlarmType);
}

TEST_F(DlgPaneDevTest, ARecordingEndReachesTheEventPaneOnce) {
  CDlgPaneEvent events;
  ASSERT_TRUE(events.Create(CDlgPaneEvent::IDD, &host_));
  CDevGroup* company = AddGroup(0, "!Record Co");
  // A channel that its device lacks: the recording stands registered but opens nothing.
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "van", 1);
  CVideoRecord::GetInstance()->StartRecord(van->GetId(), 5, 0, 0, -1);
  CPVDataRecord* record = CVideoRecord::GetInstance()->FindRecord(van->GetId(), 5);
  ASSERT_NE(record, nullptr);
  const int rows = events.GetRowCount();
  pane_->SendMessage(WM_DEV_RECORD_END, reinterpret_cast<WPARAM>(record), -2);
  // The same end arrives twice with the same record. The second must be recognised as finished, so
  // that two messages give one row.
  pane_->SendMessage(WM_DEV_RECORD_END, reinterpret_cast<WPARAM>(record), -2);
  qt::PumpUntilIdle();
  ASSERT_EQ(rows + 1, events.GetRowCount());
  EXPECT_EQ(104, events.GetRow(0).nType);
  EXPECT_EQ(1, events.GetRow(0).nAlarm);
  EXPECT_EQ(0, CVideoRecord::GetInstance()->IsRecording(van->GetId(), 5));
  events.DestroyWindow();
}

TEST(UrgentAlarmWindowTest, CoversTheFiveDaysBeforeTheLoad) {
  // The window is given in local time, so the zone is fixed for the expected numbers to hold
  // everywhere; tzset makes the new value take effect.
  setenv("TZ", "UTC", 1);
  tzset();
  SYSTEMTIME begin;
  SYSTEMTIME end;
  // Five days are 5 * 86400 = 432000 seconds, so the window begins at 1699568000, the same time of
  // day on 9 November.
  CDlgPaneDev::GetUrgentAlarmWindow(1700000000, &begin, &end);  // 2023-11-14 22:13:20
  EXPECT_EQ((std::vector<int>{2023, 11, 9, 22, 13, 20, 0}),
            (std::vector<int>{begin.wYear, begin.wMonth, begin.wDay, begin.wHour, begin.wMinute, begin.wSecond,
                              begin.wMilliseconds}));
  EXPECT_EQ((std::vector<int>{2023, 11, 14, 22, 13, 20}),
            (std::vector<int>{end.wYear, end.wMonth, end.wDay, end.wHour, end.wMinute, end.wSecond}));
}

}  // namespace

TEST_F(DlgPaneDevTest, TreeTakesTheCheckStatesOfBitmap139AndTheSearchBoxSitsAboveIt) {
  CImageList* states = Tree().GetImageList(TVSIL_STATE);
  ASSERT_NE(states, nullptr);
  EXPECT_EQ(states->GetImageCount(), 4);
  IMAGEINFO info = {};
  ASSERT_TRUE(states->GetImageInfo(0, &info));
  EXPECT_EQ(info.rcImage.right - info.rcImage.left, 13);
  ASSERT_NE(pane_->GetSearchBox(), nullptr);
  CRect box, pane;
  pane_->GetSearchBox()->GetWindowRect(&box);
  pane_->ScreenToClient(&box);
  pane_->GetClientRect(&pane);
  // The box starts one pixel down, is 20 pixels high and stops one pixel short of the right edge;
  // in a pane 300 pixels wide it spans 0 to 299.
  EXPECT_EQ(box, CRect(0, 1, pane.Width() - 1, 21));
}

TEST_F(DlgPaneDevTest, EveryLoadRunsTheSelectionActionsAndSubscribesTheDevicesAgain) {
  CDevGroup* company = AddGroup(0, "!Reload Co");
  AddVehicle(company->GetInfo()->nID, "van", 1);
  // The whole registry is handed over at each load, so the expected count is its size and not the
  // single van added here.
  const int devices = CVMgrDevice::GetInstance()->GetCount();
  for (int load = 1; load <= 2; ++load) {
    const int actions = pane_->GetSelectionActionCount();
    pane_->LoadDevInfo();
    EXPECT_LT(actions, pane_->GetSelectionActionCount()) << "load " << load;
    // The number of hand-overs equals the number of loads, so each load subscribes exactly once;
    // the selection actions above need only have run at least once.
    ASSERT_EQ(static_cast<size_t>(load), pane_->subscribed.size()) << "load " << load;
    EXPECT_EQ(devices, pane_->subscribed.back()) << "load " << load;
  }
}

TEST_F(DlgPaneDevTest, AnOnlineNoticeGivesTheDeviceItsLinkAddressAndValues) {
  CDevGroup* company = AddGroup(0, "!Link Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "van", 0);
  Load(L"!Link Co");
  CDevBase* device = van->GetMainDevice();
  // The address bytes are read from the lowest up: 0x0A01A8C0 holds C0, A8, 01, 0A, which is
  // 192.168.1.10. The second row builds on the first, so the order matters: its 7 replaces the 4,
  // and its zeros leave 3 and 5 in place.
  const struct {
    uint32_t address;  // network byte order
    int port;
    int values[3];
    const wchar_t* text;
    int bytes[3];
  } cases[] = {{0x0A01A8C0, 6608, {3, 4, 5}, L"192.168.1.10", {3, 4, 5}},
               {0x0100007F, 6609, {0, 7, 0}, L"127.0.0.1", {3, 7, 5}}};  // zero values keep what was there
  for (const auto& c : cases) {
    _GPSVehicleAlarm record = {};
    strncpy(record.szDevIDNO, van->GetIdno(), sizeof(record.szDevIDNO) - 1);
    record.sAlarmType = static_cast<int16_t>(CMgrVehicleStatus::ALARM_DEVICE_ONLINE);
    // The notice carries the address and the port in the first two parameters, two of the values
    // in the next two, and the third value in the extra code.
    record.nParam[0] = static_cast<int32_t>(c.address);
    record.nParam[1] = c.port;
    record.nParam[2] = c.values[0];
    record.nParam[3] = c.values[1];
    record.sExtraCode = static_cast<int16_t>(c.values[2]);
    pane_->SendMessage(CMgrVehicleStatus::WM_DEVICE_ONLINE_ALARM, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(CString(c.text), device->GetNetAddress());
    EXPECT_EQ(c.port, device->GetNetPort());
    for (int n = 0; n < 3; ++n) EXPECT_EQ(c.bytes[n], device->GetOnlineByte(n)) << c.text << " value " << n;
    EXPECT_TRUE(van->IsOnline());
  }
}

TEST_F(DlgPaneDevTest, UrgentAlarmsOfTheQueryReachTheEventPane) {
  CDlgPaneEvent events;
  CDevGroup* company = AddGroup(0, "!Urgent Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "van", 1);
  pane_->StartUrgentAlarmQuery();
  // The query just started is taken as the last of the open handles.
  const std::vector<void*> queries = wiroxhook::OpenHandles("AlarmQuery");
  ASSERT_FALSE(queries.empty());
  _GPSVehicleAlarm record = {};
  strncpy(record.szDevIDNO, van->GetIdno(), sizeof(record.szDevIDNO) - 1);
  record.sAlarmType = 52;
  const int alarms = events.GetAlarmCount();
  ASSERT_TRUE(wiroxhook::PushAlarm(queries.back(), &record, static_cast<int>(sizeof(record))));
  // The push itself succeeds; it is the pane that drops a record of 100 bytes. That is why the
  // count below rises by one and not by two.
  ASSERT_TRUE(wiroxhook::PushAlarm(queries.back(), &record, 100)) << "a short record is dropped";
  qt::PumpUntilIdle();
  ASSERT_EQ(alarms + 1, events.GetAlarmCount());
  EXPECT_EQ(52, events.GetAlarm(0)->sAlarmType);
  EXPECT_TRUE(wiroxhook::PushQueryMsg(queries.back(), WIROX_QUERY_FINISHED, 0));
  pane_->DestroyWindow();
  // The query had already reported that it was finished, but its handle stays open until the pane
  // goes.
  EXPECT_TRUE(wiroxhook::OpenHandles("AlarmQuery").empty()) << "the pane closes its query";
}

TEST_F(DlgPaneDevTest, OnlyAChangedIconRefreshesTheMonitoredList) {
  CDlgPaneEvent events;
  CDevGroup* company = AddGroup(0, "!Icon Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "van", 1);
  Load(L"!Icon Co");
  events.AddVehiRunning(van, 0, 0);
  // Works the icon out once, and the loop then clears the change flags, so the checks start from a
  // vehicle with nothing pending.
  van->GetIconState();
  for (int bit : {CVehicleBase::CHANGE_ICON, CVehicleBase::CHANGE_ONLINE, CVehicleBase::CHANGE_STATE}) {
    van->SetChangeFlag(bit, 0);
  }
  // Moves past the ten-second throttle, and also gives a new refresh a different time stamp,
  // without which it could not be told from the old one.
  clock_->Advance(10001);
  const ULONGLONG before = events.GetLastMonitorRefresh();
  // A status record that leaves the icon as it was.
  van->SetChangeFlag(CVehicleBase::CHANGE_RECOMPUTE_ICON, 1);
  pane_->OnVehicleStatusChanged(van);
  EXPECT_EQ(before, events.GetLastMonitorRefresh());
  van->GetMainDevice()->SetOnline(0);
  pane_->OnVehicleStatusChanged(van);
  EXPECT_NE(before, events.GetLastMonitorRefresh()) << "going offline changes the icon";
}

// Working out an icon state formats the vehicle's status texts: a load,
// its counts and its index leave that to the vehicle's first draw.
TEST_F(DlgPaneDevTest, ALoadLeavesTheIconStatesOfVehiclesNotShownUnworked) {
  CDevGroup* company = AddGroup(0, "!Unworked Co");
  CVehicleBase* online = AddVehicle(company->GetInfo()->nID, "online van", 1);
  CVehicleBase* offline = AddVehicle(company->GetInfo()->nID, "offline van", 0);
  // Called directly and not through Load, which would expand the company and bring its vehicles
  // into view to be drawn.
  pane_->LoadDevInfo();
  pane_->RefreshOnlineCounts();
  for (CVehicleBase* vehicle : {online, offline}) {
    EXPECT_NE(nullptr, CDevCtrlMgr::GetInstance()->FindTreeItem(&Tree(), vehicle->GetId()));
    // Working the icon state out for the first time would set this flag, so a clear flag shows
    // that it has not been done, even though the vehicle is in the tree's index.
    EXPECT_FALSE(vehicle->TestChangeFlag(CVehicleBase::CHANGE_ICON)) << vehicle->GetId();
  }
  EXPECT_EQ(CString(L"!Unworked Co(1/2)"), Tree().GetItemText(FindCompany(Tree(), L"!Unworked Co")));
}

// A bracket in a group's own name stays when the counters are renewed.
TEST_F(DlgPaneDevTest, CountersLeaveABracketOfTheGroupsNameAlone) {
  CDevGroup* company = AddGroup(0, "!Bracket Co (North)");
  AddVehicle(company->GetInfo()->nID, "north van", 1);
  pane_->LoadDevInfo();
  // Renewed twice to show that the old counter is replaced. Appending would give "(1/1)(1/1)", and
  // cutting at the first bracket would lose "(North)".
  pane_->RefreshOnlineCounts();
  pane_->RefreshOnlineCounts();
  std::vector<CString> texts = devtreetest::ChildTexts(Tree(), Tree().GetRootItem());
  EXPECT_NE(std::find(texts.begin(), texts.end(), CString(L"!Bracket Co (North)(1/1)")), texts.end());
}

// The running channel's device list follows a load once its message is
// handled; loads in a row send it once.
TEST_F(DlgPaneDevTest, TheRunningChannelGetsTheLoadedDevicesAfterTheLoad) {
  CVehicleRunning* running = CVehicleRunning::GetInstance();
  ASSERT_EQ(0, running->Start());
  CDevGroup* company = AddGroup(0, "!Running Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "van", 1);
  pane_->LoadDevInfo();
  pane_->LoadDevInfo();
  // The message that brings the devices over is still waiting, so the channel does not know the
  // van until the loop has been pumped.
  EXPECT_FALSE(running->HasDevice(van->GetMainDevId()));
  qt::PumpUntilIdle();
  EXPECT_TRUE(running->HasDevice(van->GetMainDevId()));
  running->Stop();
}

TEST_F(DlgPaneDevTest, CustomDrawPaintsTheSelectedLabelInThePanesColours) {
  CDevGroup* company = AddGroup(0, "!Draw Co");
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "van", 1);
  const HTREEITEM co = Load(L"!Draw Co");
  const HTREEITEM vanItem = pane_->FindVehicleItem(van->GetId());
  Tree().SelectItem(vanItem);
  CClientDC screen(&Tree());
  CDC memory;
  memory.CreateCompatibleDC(&screen);
  CRect client;
  Tree().GetClientRect(&client);
  CBitmap bitmap;
  // A new memory DC starts with a one-pixel bitmap, so drawing needs one of the tree's size. The
  // white fill makes pixels that the pane leaves alone recognisable.
  bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  memory.FillSolidRect(&client, RGB(255, 255, 255));
  // Builds the notification a tree sends its parent while drawing and returns the pane's answer.
  // The drawing goes to the memory DC, where the test can read the pixels back.
  const auto notify = [&](DWORD stage, HTREEITEM item) {
    NMCUSTOMDRAW draw = {};
    draw.hdr.hwndFrom = Tree().GetSafeHwnd();
    draw.hdr.idFrom = CDlgPaneDev::IDC_TREE;
    draw.hdr.code = NM_CUSTOMDRAW;
    draw.dwDrawStage = stage;
    draw.hdc = memory.GetSafeHdc();
    draw.dwItemSpec = reinterpret_cast<DWORD_PTR>(item);
    return pane_->SendMessage(WM_NOTIFY, CDlgPaneDev::IDC_TREE, reinterpret_cast<LPARAM>(&draw));
  };
  EXPECT_EQ(CDRF_NOTIFYITEMDRAW, notify(CDDS_PREPAINT, nullptr));
  // The selected item also asks to be called after painting; the company, which is not selected,
  // does not.
  EXPECT_EQ(CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT, notify(CDDS_ITEMPREPAINT, vanItem));
  EXPECT_EQ(CDRF_NOTIFYITEMDRAW, notify(CDDS_ITEMPREPAINT, co));
  CRect label;
  ASSERT_TRUE(Tree().GetItemRect(vanItem, &label, TRUE));
  // Sampled one pixel inside the label's corner, where the background shows.
  EXPECT_EQ(RGB(49, 106, 197), memory.GetPixel(label.left + 1, label.top + 1));
  CRect other;
  ASSERT_TRUE(Tree().GetItemRect(co, &other, TRUE));
  EXPECT_EQ(RGB(255, 255, 255), memory.GetPixel(other.left + 1, other.top + 1)) << "other labels keep their background";
  // The bitmap is declared after the DC and is destroyed before it, so it has to be taken out
  // first: a bitmap still selected into a DC cannot be deleted.
  memory.SelectObject(old);
}

// The tree's text-window commands hand the selected vehicle's device, the
// selected group or the whole fleet to the window, which keeps the ticked,
// online devices that take texts.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DevTreeFixture.h"
#include "DlgBusinessTime.h"
#include "DlgCmdSend.h"
#include "DlgMsgTip.h"
#include "DlgTaskQuery.h"
#include "FactoryDevice.h"
#include "JT809Request.h"
#include "Language.h"
#include "MenuCommandIds.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/ModalCloser.h"
#include "wirox_testhook.h"

namespace {

using devtreetest::AddGroup;
using devtreetest::FindCompany;

// Counts the recorded calls whose text begins with the name: rfind with position 0 can match at
// the very start and nowhere else. The record grows until ClearCalls, so a test either clears it
// first or compares with a count taken earlier.
size_t PlatformRequestCalls() {
  size_t count = 0;
  for (const std::string& call : wiroxhook::Calls()) count += call.rfind("WIROX_MCJT809Business", 0) == 0 ? 1 : 0;
  return count;
}

// The second using-declaration makes FillCmdSendDlg public here, so a test can fill a text window
// it made itself instead of going through a menu command.
class CommandPaneDev : public CDlgPaneDev {
 public:
  using CDlgPaneDev::CDlgPaneDev;
  using CDlgPaneDev::FillCmdSendDlg;
};

class DevTreeCommandsTest : public DevPaneFixture<CommandPaneDev> {
 protected:
  // Bit 3 (value 8) of the module mask is set on all these vehicles, so in the text window test
  // they differ just by their tick, their online state and their group.
  CVehicleBase* AddTextVehicle(int groupId, const char* name, int online) {
    return qt::AddFleetVehicle(name, {.groupId = groupId, .online = online, .module = 1 << 3});
  }
  // Sets state image 2, the ticked box, straight on the item, without a mouse click. The assertion
  // leaves this helper alone: the calling test runs on after a failure.
  void Tick(CVehicleBase* vehicle) {
    const HTREEITEM item = pane_->FindVehicleItem(vehicle->GetId());
    ASSERT_NE(nullptr, item);
    pane_->GetTree().SetItemState(item, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
  }
  // Reads the device id kept as item data in each row. A set makes the comparison independent of
  // the row order, but it would also hide a device listed twice.
  std::set<int> Rows(CDlgCmdSend& dialog) {
    std::set<int> ids;
    CListCtrl& list = dialog.GetDeviceList();
    for (int row = 0; row < list.GetItemCount(); ++row) ids.insert(static_cast<int>(list.GetItemData(row)));
    return ids;
  }
};

TEST_F(DevTreeCommandsTest, AVehicleAGroupOrTheTopLevelFillTheTextWindow) {
  CDevGroup* company = AddGroup(0, "!Text Co");
  // Lies one level below the company, so that T-2 shows whether selecting the company reaches into
  // nested groups.
  CDevGroup* depot = AddGroup(company->GetInfo()->nID, "Depot");
  CVehicleBase* first = AddTextVehicle(company->GetInfo()->nID, "T-1", 1);
  CVehicleBase* below = AddTextVehicle(depot->GetInfo()->nID, "T-2", 1);
  // T-3 is ticked but offline and T-4 is online but not ticked. Each misses one condition, so a
  // filter that drops either check lists one device too many.
  CVehicleBase* offline = AddTextVehicle(company->GetInfo()->nID, "T-3", 0);
  CVehicleBase* unticked = AddTextVehicle(company->GetInfo()->nID, "T-4", 1);
  pane_->LoadDevInfo();
  CWndTree& tree = pane_->GetTree();
  const HTREEITEM companyItem = FindCompany(tree, L"!Text Co");
  tree.Expand(companyItem, TVE_EXPAND);
  // Takes the first child of the company to be the depot, its one sub-group. If a vehicle stood
  // first, this would open that vehicle's node and leave the depot closed.
  tree.Expand(tree.GetChildItem(companyItem), TVE_EXPAND);
  // Ticks live on tree items, so they are set after the load has made the items.
  for (CVehicleBase* vehicle : {first, below, offline}) Tick(vehicle);

  CDlgCmdSend dialog(&host_);
  ASSERT_TRUE(dialog.Create(CDlgCmdSend::IDD, &host_));
  // Set once before the first fill. The same window then serves all four fills, so each expected
  // list also proves that the rows of the fill before are gone.
  dialog.SetMsgType(CDlgCmdSend::MSG_TTS_TEXT);

  tree.SelectItem(pane_->FindVehicleItem(unticked->GetId()));
  pane_->FillCmdSendDlg(&dialog);
  EXPECT_TRUE(dialog.IsWindowVisible());
  EXPECT_EQ((std::set<int>{unticked->GetMainDevId()}), Rows(dialog)) << "one device: no tree tick needed";

  tree.SelectItem(companyItem);
  pane_->FillCmdSendDlg(&dialog);
  EXPECT_EQ((std::set<int>{first->GetMainDevId(), below->GetMainDevId()}), Rows(dialog));

  // The root covers the whole fleet, which may hold vehicles that this test did not add.
  // Membership is therefore checked here, not equality as for the company.
  tree.SelectItem(tree.GetRootItem());
  pane_->FillCmdSendDlg(&dialog);
  const std::set<int> all = Rows(dialog);
  EXPECT_EQ(1u, all.count(first->GetMainDevId()));
  EXPECT_EQ(1u, all.count(below->GetMainDevId()));
  EXPECT_EQ(0u, all.count(offline->GetMainDevId()));
  EXPECT_EQ(0u, all.count(unticked->GetMainDevId()));

  // A group with nothing ticked says why the list stays empty.
  CDevGroup* idle = AddGroup(0, "!Idle Co");
  AddTextVehicle(idle->GetInfo()->nID, "T-5", 1);
  // The new company and its vehicle enter the tree with this second load; before it FindCompany
  // has no item to return.
  pane_->LoadDevInfo();
  tree.SelectItem(FindCompany(tree, L"!Idle Co"));
  qt::ModalCloser closer;
  CString told;
  // Has to be armed before the fill, because the tip runs modally and the fill does not return
  // until it is closed. The text is copied inside the callback, while the tip window still exists;
  // another kind of window fails the cast and leaves the text empty.
  closer.CloseNext(IDOK, [&told](HWND tip) {
    if (auto* window = dynamic_cast<CDlgMsgTip*>(CWnd::FromHandlePermanent(tip))) told = window->GetMessage();
  });
  pane_->FillCmdSendDlg(&dialog);
  EXPECT_TRUE(Rows(dialog).empty());
  EXPECT_EQ(LangText(60020), told);
  dialog.DestroyWindow();
}

// Kinds 1, 2 and 4 ask their period first and send only when it is confirmed;
// kind 3 sends at once.
TEST_F(DevTreeCommandsTest, SuperiorPlatformRequestsAskAPeriodWhereTheyNeedOne) {
  CDevGroup* company = AddGroup(0, "!809 Co");
  CVehicleBase* van = AddTextVehicle(company->GetInfo()->nID, "809-1", 1);
  pane_->LoadDevInfo();
  pane_->GetTree().SelectItem(pane_->FindVehicleItem(van->GetId()));
  // For example, the second row answers the period with cancel, so one dialog closes and no call
  // is recorded. The last row arms no answer, so no dialog closes, yet one call is recorded.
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
    // Cleared for each row, so that the expected count is exactly 0 or 1 and not a running total.
    wiroxhook::ClearCalls();
    qt::ModalCloser closer;
    if (c.button != 0) closer.CloseNext(c.button);
    pane_->SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(c.button != 0 ? 1 : 0, closer.Closed());
    EXPECT_EQ(c.kind != 0 ? 1u : 0u, PlatformRequestCalls());
    // A row without a send has no kind to compare, so the request record is left unread there.
    if (c.kind != 0) {
      EXPECT_EQ(c.kind, pane_->GetJT809Request()->GetRecord().nKind);
    }
  }
}

// Each superior-platform request carries its own kind and the IDNO of the
// vehicle's position device; all but the cancel ask for a period first.
TEST_F(DevTreeCommandsTest, PlatformRequestsCarryTheirKindAndThePositionDevice) {
  CDevGroup* company = AddGroup(0, "!Platform Co");
  CVehicleBase* vehicle = qt::AddFleetVehicle("P-1", {.groupId = company->GetInfo()->nID, .online = 1, .idno = "PV0001"});
  // The vehicle's own device has the IDNO PV0001 and this one PG0002, so a request sent to the
  // wrong device shows in the IDNO check below.
  _GPSDeviceInfo second = {};
  second.nID = qt::NextFleetId();
  second.nDevType = 1;
  second.nOnline = 1;
  // The record was zeroed above and the copy stops one byte short of the array, so the text stays
  // terminated even if it were cut.
  strncpy(second.szDevIDNO, "PG0002", sizeof(second.szDevIDNO) - 1);
  strncpy(second.szVehiIDNO, vehicle->GetIdno(), sizeof(second.szVehiIDNO) - 1);
  CDevBase* gps = CFactoryDevice::Create(1);
  gps->SetDevInfo(second);
  // The device has to be known to both the vehicle and the device manager before the links are
  // installed, and the tree is loaded last so that it sees the finished fleet.
  vehicle->AddDevice(gps);
  CVMgrDevice::GetInstance()->AddDevice(gps);
  CVMgrVehicle::InstallVehicleLinks();
  pane_->LoadDevInfo();
  CWndTree& tree = pane_->GetTree();
  tree.Expand(FindCompany(tree, L"!Platform Co"), TVE_EXPAND);
  tree.SelectItem(pane_->FindVehicleItem(vehicle->GetId()));
  ASSERT_NE(nullptr, pane_->GetJT809Request());

  const struct {
    UINT command;
    int kind;
    int periodAsked;
  } cases[] = {{33238, CJT809Request::KIND_RESEND_POSITION, 1},
               {33239, CJT809Request::KIND_APPLY_EXCHANGE, 1},
               {33240, CJT809Request::KIND_RESEND_DYNAMIC, 1},
               {33241, CJT809Request::KIND_CANCEL_EXCHANGE, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    qt::ModalCloser closer;
    // Armed for the cancel request as well: there the answer must stay unused, which the expected
    // 0 closed dialogs checks.
    closer.CloseNext(CDlgBusinessTime::IDC_CONFIRM);
    // The calls are not cleared in this test, so each row measures its own growth by one.
    const size_t calls = PlatformRequestCalls();
    pane_->SendMessage(WM_COMMAND, c.command);
    EXPECT_EQ(c.periodAsked, closer.Closed());
    EXPECT_EQ(calls + 1, PlatformRequestCalls());
    const JT809RequestRecord& sent = pane_->GetJT809Request()->GetRecord();
    EXPECT_EQ(c.kind, sent.nKind);
    // The length is bounded by the array, since a text that fills it completely would have no
    // terminator.
    EXPECT_EQ(std::string("PG0002"), std::string(sent.szDevIDNO, strnlen(sent.szDevIDNO, sizeof(sent.szDevIDNO))));
  }

  qt::ModalCloser closer;
  closer.CloseNext(CDlgBusinessTime::IDC_CANCEL);
  const size_t calls = PlatformRequestCalls();
  pane_->SendMessage(WM_COMMAND, 33238);
  EXPECT_EQ(1, closer.Closed());
  EXPECT_EQ(calls, PlatformRequestCalls()) << "a cancelled period sends nothing";
}

// Reads the title of the WiFi task list while it runs modally, from messages
// posted to a window of the test's thread, then closes the list.
class WifiListReader {
 public:
  // The object pointer is stored after the window exists. Messages sent during creation therefore
  // find none, but they are not kLook and go to the default procedure. The result of registering
  // the class is not used, as a second reader would find the class already there.
  WifiListReader() {
    WNDCLASSW cls = {};
    cls.lpfnWndProc = &WifiListReader::Proc;
    cls.lpszClassName = L"WifiListReader";
    ::RegisterClassW(&cls);
    hwnd_ = ::CreateWindowExW(0, cls.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~WifiListReader() { ::DestroyWindow(hwnd_); }
  // The window keeps a raw pointer to this object, so a copy would share the window and destroy it
  // twice.
  WifiListReader(const WifiListReader&) = delete;
  WifiListReader& operator=(const WifiListReader&) = delete;

  // Call it before the command that opens the list, because that command does not return while the
  // list is modal. The last parameter counts the repeats left: from 20 down to 0 gives at most 21
  // looks.
  void Arm() { ::PostMessageW(hwnd_, kLook, 0, 20); }
  const CString& Title() const { return title_; }

 private:
  static constexpr UINT kLook = WM_APP + 0x3C2;

  // TRUE goes on to the next window, FALSE ends the search. A list that exists but is not yet
  // visible is passed over and found by a later look. The close is posted, so it is handled after
  // this enumeration has ended.
  static BOOL CALLBACK Visit(HWND hwnd, LPARAM user) {
    auto* list = dynamic_cast<CDlgTaskQuery*>(CWnd::FromHandlePermanent(hwnd));
    if (list == nullptr || !::IsWindowVisible(hwnd)) return TRUE;
    auto* self = reinterpret_cast<WifiListReader*>(user);
    list->GetWindowText(self->title_);
    self->found_ = true;
    ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return FALSE;
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kLook) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    auto* self = reinterpret_cast<WifiListReader*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), &WifiListReader::Visit, reinterpret_cast<LPARAM>(self));
    // Posting again instead of looping here hands control back to the message loop, which needs to
    // run for the list to appear.
    if (!self->found_ && lParam > 0) ::PostMessageW(hwnd, kLook, 0, lParam - 1);
    return 0;
  }

  HWND hwnd_;
  CString title_;
  bool found_ = false;
};

// The WiFi task list opens for the clicked vehicle also when the server
// numbers its vehicles and devices apart.
TEST_F(DevTreeCommandsTest, TheWifiTaskListOpensForTheClickedVehicle) {
  CDevGroup* company = AddGroup(0, "!Wifi Co");
  CVehicleBase* vehicle = qt::AddFleetVehicle(
      "W-1", {.groupId = company->GetInfo()->nID, .online = 1, .idno = "WIFI-CLICKED", .devId = qt::NextFleetId()});
  // With equal ids a mix-up of vehicle and device would go unseen, so the test insists on the
  // difference first.
  ASSERT_NE(vehicle->GetId(), vehicle->GetMainDevId());
  pane_->LoadDevInfo();
  pane_->GetTree().SelectItem(pane_->FindVehicleItem(vehicle->GetId()));
  WifiListReader reader;
  reader.Arm();
  pane_->SendMessage(WM_COMMAND, ID_DEV_WIFI_DOWNLOAD_TASK);
  // Find gives 0 only if the title starts with the vehicle's name. If no list was found, the title
  // is empty and the result is -1.
  EXPECT_EQ(0, reader.Title().Find(L"W-1 - ")) << reader.Title().GetString();
}

}  // namespace

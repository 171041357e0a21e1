// The device information window: the status request and its reply.
#include <gtest/gtest.h>

#include <afxole.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CodeText.h"
#include "DevTreeFixture.h"
#include "DlgDevInfo.h"
#include "Language.h"
#include "VehicleBase.h"
#include "qt/Pump.h"
#include "wirox.h"
#include "wirox_testhook.h"
#include "qt/FleetFixture.h"

using devtreetest::AddGroup;
using devtreetest::AddVehicle;

namespace {

// The device type, followed by the storage the reply names when the
// language has a text for it.
CString TypeWithStorage(const wchar_t* type, int storageText) {
  // The language may have no such text; the bare type is then expected, without empty brackets.
  const CString storage = LangText(storageText);
  return storage.IsEmpty() ? CString(type) : CString(type) + L" (" + storage + L")";
}

// Builds a successful reply whose values each exercise a rule of the window: an empty disk between
// two real ones, extra bits in a size, a module type without a name and a negative count.
DevStatusRecord SampleRecord() {
  DevStatusRecord record = {};
  strcpy(record.szVersion, "V2.3.1 build 7");
  strcpy(record.szDiskNames, "SD1|SD2|HDD");
  record.usDevKind = 2;
  record.cDiskCount = 3;
  record.cChannelCount = 4;
  record.nWirelessPresent = 1;
  record.nWirelessType = 6;
  strcpy(record.szWirelessAddress, "10.1.2.3");
  // Sizes are in hundredths: 12345 is shown as 123.45 and 1000 as 10.00.
  record.disks[0] = {12345, 1000};
  record.disks[1] = {0, 0};
  // The top byte holds something other than the size and has to be masked off; what remains is
  // 250, shown as 2.50.
  record.disks[2] = {static_cast<int32_t>(0x7F000000 | 250), 50};
  // Bit n of a mask stands for the channel in row n. 0x0005 sets rows 0 and 2 of the first column,
  // and 0x0002 sets row 1 of the second.
  record.usChannelMask1 = 0x0005;
  record.usChannelMask2 = 0x0002;
  record.nTransferCount = -3;
  return record;
}

class DevInfoTest : public DevTreeFixture {
 protected:
  void SetUp() override {
    DevTreeFixture::SetUp();
    const int company = AddGroup(0, "InfoCo")->GetInfo()->nID;
    // The vehicles differ in channel count, four against two, so the length of the channel list
    // tells which of them is shown.
    first_ = AddVehicle(company, "info-first", 1, 1, 4);
    second_ = AddVehicle(company, "info-second", 1, 1, 2);
    window_ = std::make_unique<CDlgDevInfo>();
    ASSERT_TRUE(window_->Create(CDlgDevInfo::IDD, nullptr));
    liveBefore_ = wiroxhook::LiveMCMessages();
  }
  void TearDown() override {
    // A reply still in the message queue has not been released yet, so the queue is emptied before
    // the count is compared with the one taken in SetUp.
    qt::PumpUntilIdle();
    EXPECT_EQ(wiroxhook::LiveMCMessages(), liveBefore_) << "every reply is released";
    window_->DestroyWindow();
    window_.reset();
    wiroxhook::ClearResults();
    DevTreeFixture::TearDown();
  }
  // Plays the library's part: packs the raw bytes of the record into a message and posts its
  // handle to the window, which has to release it. The IDNO names the device that answers. Pumping
  // until idle lets the caller check the fields straight afterwards.
  void Reply(CVehicleBase* vehicle, int result, const DevStatusRecord& record) {
    wiroxhook::MCMessage message;
    message.type = WIROX_MC_REPLY_SUCCESS;
    message.result = result;
    message.idno = vehicle->GetIdno();
    message.data.assign(reinterpret_cast<const char*>(&record), sizeof(record));
    window_->PostMessage(WM_DEV_STATUS_REPLY, reinterpret_cast<WPARAM>(wiroxhook::MakeMCMessage(message)));
    qt::PumpUntilIdle();
  }
  CString Item(int control) {
    CString text;
    window_->GetDlgItemTextW(control, text);
    return text;
  }

  CVehicleBase* first_ = nullptr;
  CVehicleBase* second_ = nullptr;
  std::unique_ptr<CDlgDevInfo> window_;
  int liveBefore_ = 0;
};

TEST_F(DevInfoTest, StatusReplyFillsTheFieldsDisksAndChannels) {
  wiroxhook::ClearCalls();
  window_->SetDevice(first_->GetId());
  EXPECT_EQ(Item(1149), L"info-first");
  EXPECT_STREQ(window_->GetDevIdno(), first_->GetIdno());
  // Text 39803 stands while a request is open, 39804 follows a good reply, and 39805 begins the
  // text of a failure.
  EXPECT_EQ(Item(CDlgDevInfo::IDC_STATUS), LangText(39803));
  const auto calls = wiroxhook::Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), std::string("WIROX_MCReadDevStatus ") + first_->GetIdno());

  Reply(first_, 0, SampleRecord());
  EXPECT_EQ(Item(CDlgDevInfo::IDC_STATUS), LangText(39804));
  EXPECT_EQ(Item(1169), L"V2.3.1 build 7");
  EXPECT_EQ(Item(1164), TypeWithStorage(L"MDVR", 69429)) << "the type, with the storage reported";
  EXPECT_EQ(Item(1166), L"4");
  EXPECT_EQ(Item(1189), LangText(39824));
  EXPECT_EQ(Item(1001), L"") << "module type 6 has no name";
  EXPECT_EQ(Item(1000), L"10.1.2.3");
  EXPECT_EQ(Item(1190), LangText(39825));
  EXPECT_EQ(Item(1005), L"-3");

  // The zero-sized second disk is skipped; the third keeps its own name.
  CXListCtrl& disks = window_->GetDiskList();
  ASSERT_EQ(disks.GetItemCount(), 2);
  // Rows are numbered by what is shown, so the third disk becomes row 2. Its name is still looked
  // up by its place in the record; otherwise it would be called SD2.
  const wchar_t* rows[2][4] = {{L"1", L"123.45", L"10.00", L"SD1"}, {L"2", L"2.50", L"0.50", L"HDD"}};
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(disks.GetItemText(row, column), rows[row][column]) << row << "," << column;
    }
  }
  // This field counts the disks listed, two, and not the three the record announces.
  EXPECT_EQ(Item(1173), L"2");

  CXListCtrl& channels = window_->GetChannelList();
  ASSERT_EQ(channels.GetItemCount(), 4);
  const bool column1[] = {true, false, true, false};
  const bool column2[] = {false, true, false, false};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(channels.GetItemText(row, 0), first_->GetChannelName(row));
    EXPECT_EQ(channels.GetItemText(row, 1), LangText(column1[row] ? 39820 : 39821)) << row;
    EXPECT_EQ(channels.GetItemText(row, 2), LangText(column2[row] ? 39820 : 39821)) << row;
  }
}

TEST_F(DevInfoTest, FailuresShowTheirTextAndNeverStaleRows) {
  window_->SetDevice(first_->GetId());
  Reply(first_, 0, SampleRecord());
  ASSERT_EQ(window_->GetDiskList().GetItemCount(), 2);

  // A new request empties the fields and lists at once, before an answer arrives, so old values
  // never stand beside a new status.
  window_->Refresh();
  EXPECT_EQ(window_->GetDiskList().GetItemCount(), 0);
  EXPECT_EQ(window_->GetChannelList().GetItemCount(), 0);
  EXPECT_EQ(Item(1169), L"");
  // The record is complete here and only the result code says failure. The window must go by the
  // code and leave the data unused.
  Reply(first_, 5, SampleRecord());
  EXPECT_EQ(Item(CDlgDevInfo::IDC_STATUS), LangText(39805) + GetErrorCodeText(5));
  EXPECT_EQ(window_->GetDiskList().GetItemCount(), 0);
  EXPECT_EQ(Item(1169), L"");

  // A reply too short to hold a status record fills nothing.
  window_->Refresh();
  wiroxhook::MCMessage shortReply;
  shortReply.idno = first_->GetIdno();
  shortReply.data = "short";
  window_->PostMessage(WM_DEV_STATUS_REPLY, reinterpret_cast<WPARAM>(wiroxhook::MakeMCMessage(shortReply)));
  qt::PumpUntilIdle();
  // Only the failure text is looked for, since the test does not fix which error text follows it.
  EXPECT_NE(Item(CDlgDevInfo::IDC_STATUS).Find(LangText(39805)), -1);
  EXPECT_EQ(Item(1169), L"");

  // A request the library refuses.
  wiroxhook::SetResult("WIROX_MCReadDevStatus", 7, 1);
  window_->Refresh();
  // The refusal comes back from the call itself, so the text is expected without pumping any
  // messages.
  EXPECT_EQ(Item(CDlgDevInfo::IDC_STATUS), LangText(39805) + GetErrorCodeText(7));
}

TEST_F(DevInfoTest, LateReplyForTheDeviceShownBeforeIsDropped) {
  window_->SetDevice(first_->GetId());
  window_->SetDevice(second_->GetId());
  EXPECT_EQ(Item(1149), L"info-second");
  // The reply carries the first device's IDNO while the window waits for the second. The status
  // therefore stays at the open request, and the dropped message must still be released, as
  // TearDown checks.
  Reply(first_, 0, SampleRecord());
  EXPECT_EQ(Item(CDlgDevInfo::IDC_STATUS), LangText(39803));
  EXPECT_EQ(Item(1169), L"");
  Reply(second_, 0, SampleRecord());
  EXPECT_EQ(Item(1169), L"V2.3.1 build 7");
  // The sample record says four channels, but the list has only the two that this vehicle owns.
  EXPECT_EQ(window_->GetChannelList().GetItemCount(), 2);
}

// A tree node as the device tree's drag hands it over.
struct DroppedNode {
  explicit DroppedNode(int kind, int id) {
    // The node travels as two 32-bit integers, the kind and then the id. The block is movable, so
    // it has to be locked to get a pointer to write through.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * sizeof(int32_t));
    auto* node = static_cast<int32_t*>(::GlobalLock(block));
    node[0] = kind;
    node[1] = id;
    ::GlobalUnlock(block);
    // The data source owns the block from here on, which is why nothing in this struct frees it.
    source.CacheGlobalData(static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"V_DEV_NODE_DRAG")), block);
    // TRUE adds a reference, which the data object gives back when it is destroyed.
    data.Attach(source.GetIDataObject(TRUE));
  }
  // Members are destroyed in reverse order, so `data` lets go of the source's interface before the
  // source itself ends. Swapping the two would leave it releasing a dead object.
  COleDataSource source;
  COleDataObject data;
};

TEST_F(DevInfoTest, ADeviceNodeDroppedOnTheWindowIsShownAndOtherNodesAreRefused) {
  window_->SetDevice(first_->GetId());
  const struct {
    int kind;
    int id;
    DROPEFFECT over;
    // The cases build on each other: the first refusal leaves info-first in place, kind 3 changes
    // the window to info-second, and the last refusal leaves that.
    const wchar_t* shown;
  } cases[] = {{2, 7, DROPEFFECT_NONE, L"info-first"},
               {3, second_->GetId(), DROPEFFECT_COPY, L"info-second"},
               {1, 0, DROPEFFECT_NONE, L"info-second"}};
  for (const auto& c : cases) {
    DroppedNode node(c.kind, c.id);
    EXPECT_EQ(c.over, window_->OnDragOver(&node.data, 0, CPoint(5, 5))) << c.kind;
    // The return value tells whether the format was known, not whether the node was used: a
    // refused kind still gives TRUE, and only an object without the format gives FALSE.
    EXPECT_TRUE(window_->OnDrop(&node.data, DROPEFFECT_COPY, CPoint(5, 5))) << "the format counts as handled";
    EXPECT_EQ(Item(1149), c.shown) << c.kind;
  }
  COleDataObject empty;
  EXPECT_EQ(DROPEFFECT_NONE, window_->OnDragOver(&empty, 0, CPoint(5, 5)));
  EXPECT_FALSE(window_->OnDrop(&empty, DROPEFFECT_COPY, CPoint(5, 5)));
}

// Esc and Enter pass the window by; its close button hides it.
TEST_F(DevInfoTest, OnlyTheCloseButtonClosesTheWindow) {
  window_->ShowWindow(SW_SHOW);
  const HWND field = window_->GetDlgItem(1149)->GetSafeHwnd();
  for (const WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    MSG msg{field, WM_KEYDOWN, key, 0, 0, {}};
    // Same path as in a message loop: the window's PreTranslateMessage sees the key first, and
    // only an unused key is dispatched. A dialog would normally turn Esc and Enter into cancel and
    // OK there.
    if (!static_cast<CWnd*>(window_.get())->PreTranslateMessage(&msg)) ::DispatchMessageW(&msg);
    qt::PumpUntilIdle();
    EXPECT_TRUE(window_->IsWindowVisible()) << key;
  }
  window_->GetTitleBar().GetCloseButton().SendMessage(BM_CLICK);
  qt::PumpUntilIdle();
  EXPECT_FALSE(window_->IsWindowVisible());
  EXPECT_TRUE(::IsWindow(window_->GetSafeHwnd())) << "kept for the next device";
}

TEST(DevInfoDiskName, EntriesAreCountedOverTheWholeList) {
  const struct {
    const char* names;
    int n;
    // Entries count from 1. An empty entry keeps its place, so in "A||C" number 2 is empty and
    // number 3 is C; a number past the end gives an empty name.
    const wchar_t* name;
  } cases[] = {{"A|B|C", 1, L"A"}, {"A|B|C", 3, L"C"}, {"A|B|C", 4, L""}, {"A", 1, L"A"},
               {"A", 2, L""},      {"", 1, L""},       {"A||C", 2, L""},  {"A||C", 3, L"C"}};
  for (const auto& c : cases) {
    char field[64] = {};
    strcpy(field, c.names);
    EXPECT_EQ(CDlgDevInfo::DiskName(field, c.n), c.name) << c.names << " " << c.n;
  }
}

// The window is given a device; on a server of version 2 its id may be
// another vehicle's own. The vehicle and the type shown are the device's.
TEST_F(DevInfoTest, TheVehicleAndTypeShownAreThoseOfTheDeviceGiven) {
  const struct {
    int devType;
    const wchar_t* type;
    int storageKind;
    int storageText;  // 0: none
  } cases[] = {{1, L"MDVR", 1, 63033}, {2, L"MOBILE", 0, 0}, {3, L"DVR", 2, 69429}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.devType);
    const std::string prefix = "INFO-CROSSED-" + std::to_string(c.devType);
    // The device type is part of the prefix, so the fleets of the three cases stay apart in the
    // shared registry.
    const std::vector<CVehicleBase*> fleet = qt::AddCrossedFleet(prefix.c_str(), 2, {.devType = c.devType});
    CVehicleBase* given = fleet[1];
    // The device's id is passed, not the vehicle's. Looked up as a vehicle id it could lead to the
    // other member of the fleet, and the name check below would fail.
    window_->SetDevice(given->GetMainDevId());
    EXPECT_EQ(Item(1149), given->GetName());
    // The type comes from the registry and is there at once; the reply only adds the storage in
    // brackets.
    EXPECT_EQ(Item(1164), c.type) << "before any reply";
    DevStatusRecord record = SampleRecord();
    // Despite its name this field selects the storage text: 1 gives 63033, 2 gives 69429, and 0
    // adds nothing to the type.
    record.usDevKind = static_cast<uint16_t>(c.storageKind);
    Reply(given, 0, record);
    EXPECT_EQ(Item(1164), c.storageText != 0 ? TypeWithStorage(c.type, c.storageText) : CString(c.type));
  }
}

}  // namespace

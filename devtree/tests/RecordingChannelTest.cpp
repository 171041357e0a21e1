// The device tree follows the local recordings of its channels: their image,
// the tip with the file being written, and the end of a recording whose
// stream failed. The sim's media server streams; the recording library writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DevBase.h"
#include "DevTreeFixture.h"
#include "DlgMsgTip.h"
#include "DlgPaneDev.h"
#include "DlgPaneEvent.h"
#include "Language.h"
#include "MenuCommandIds.h"
#include "RecordingScene.h"
#include "UserPrivilegeManger.h"
#include "VideoDataRecv.h"
#include "VideoRecord.h"
#include "XTPTipWindow.h"
#include "qt/ModalCloser.h"
#include "qt/ProcessRecorder.h"

using devtreetest::AddGroup;
using devtreetest::FindChild;
using devtreetest::FindCompany;

namespace {

class RecordingPane : public CDlgPaneDev {
 public:
  using CDlgPaneDev::CDlgPaneDev;
  using CDlgPaneDev::PreTranslateMessage;

 protected:
  int IsDeviceListLoaded() override { return 1; }
};

using recordtest::PumpUntil;

class RecordingChannelTest : public DevPaneFixture<RecordingPane> {
 protected:
  void SetUp() override {
    DevPaneFixture<RecordingPane>::SetUp();
    scene_.Open("record-tree", &host_);
  }
  void TearDown() override {
    scene_.Close();
    DevPaneFixture<RecordingPane>::TearDown();
  }

  // A van in a company of its own, shown with its two channels; the media
  // server knows its device when `served`. With `twoDevices` its main device
  // has an id of its own and a second device with video follows it, as in
  // the default fleet.
  CVehicleBase* ShowVan(const char* company, bool served, bool twoDevices = false) {
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
    CDevGroup* group = AddGroup(0, company);
    const int id = devtreetest::NextId();
    const std::string idno = "RT" + std::to_string(id);
    qt::FleetVehicle wanted{group->GetInfo()->nID, 1, 1, 2, idno.c_str(), id};
    if (twoDevices) wanted.devId = devtreetest::NextId();
    CVehicleBase* van = qt::AddFleetVehicle("van", wanted);
    if (twoDevices) devtreetest::AddSecondDevice(van, (idno + "-B").c_str());
    scene_.StartServer(served ? std::vector<CVehicleBase*>{van} : std::vector<CVehicleBase*>{});
    pane_->Start();
    RunTasks();
    const HTREEITEM co = FindCompany(pane_->GetTree(), CString(company));
    pane_->GetTree().Expand(co, TVE_EXPAND);
    vanItem_ = FindChild(pane_->GetTree(), co, L"van");
    pane_->GetTree().Expand(vanItem_, TVE_EXPAND);
    return van;
  }
  HTREEITEM Channel(int n) {
    HTREEITEM item = pane_->GetTree().GetChildItem(vanItem_);
    while (item != nullptr && n-- > 0) item = pane_->GetTree().GetNextSiblingItem(item);
    return item;
  }
  int ImageOf(HTREEITEM item) {
    int image = -1, selected = -1;
    pane_->GetTree().GetItemImage(item, image, selected);
    return image;
  }
  // The tip's text after the mouse rests on the item, empty when none shows.
  CString HoverTip(HTREEITEM item) {
    CXTPTipWindow* tip = pane_->GetRecordTip();
    tip->SetTipText(CString(), CString());
    CRect text;
    pane_->GetTree().GetItemRect(item, &text, TRUE);
    MSG msg = {};
    msg.hwnd = pane_->GetTree().GetSafeHwnd();
    msg.message = WM_MOUSEMOVE;
    msg.lParam = MAKELPARAM(text.CenterPoint().x, text.CenterPoint().y);
    pane_->PreTranslateMessage(&msg);
    const CString shown = tip->GetText();
    tip->HideTipWindow();
    return shown;
  }

  // Whether the item's context menu offers the command.
  bool Offers(HTREEITEM item, UINT command) {
    pane_->GetTree().SelectItem(item);
    CMenu menu;
    menu.CreatePopupMenu();
    pane_->BuildContextMenu(&menu);
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
      if (menu.GetMenuItemID(i) == command) return true;
    }
    return false;
  }

  recordtest::RecordingScene scene_;
  HTREEITEM vanItem_ = nullptr;
};

// The same over a van whose one device has the van's id and over one whose
// two devices have ids of their own: the recordings go by the device id the
// channel's live video plays under (the main device's), their files by the
// IDNO of the device that streams the channel.
class RecordingIdsTest : public RecordingChannelTest, public ::testing::WithParamInterface<bool> {
 protected:
  CVehicleBase* ShowVan(const char* company, bool served) {
    return RecordingChannelTest::ShowVan(company, served, GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(OneAndTwoDevices, RecordingIdsTest, ::testing::Bool());

// While a channel records its image is the recording one, the tip names the
// file, and its menu offers to stop and to open the folder the file is in;
// afterwards all are gone.
TEST_P(RecordingIdsTest, ARecordingChannelShowsItsImageFileAndFolder) {
  CVehicleBase* van = ShowVan(GetParam() ? "!Rec Tree Two Co" : "!Rec Tree Co", true);
  const int devId = van->GetMainDevId();
  ASSERT_NE(Channel(1), nullptr);
  EXPECT_EQ(ImageOf(Channel(1)), 5);
  CVideoRecord* records = CVideoRecord::GetInstance();
  records->StartRecord(devId, 1, 0, 0, -1);
  ASSERT_TRUE(PumpUntil([&] { return !records->GetRecordFileName(devId, 1).IsEmpty(); }));
  EXPECT_EQ(ImageOf(Channel(1)), 7);
  EXPECT_EQ(ImageOf(Channel(0)), 5);
  const CString file = records->GetRecordFileName(devId, 1);
  EXPECT_EQ(HoverTip(Channel(1)), file);
  EXPECT_TRUE(HoverTip(Channel(0)).IsEmpty());
  EXPECT_TRUE(Offers(Channel(1), ID_DEV_RECORD_STOP));
  EXPECT_FALSE(Offers(Channel(0), ID_DEV_RECORD_STOP));
  ASSERT_TRUE(Offers(Channel(1), ID_DEV_BROWSE_REC_FILES));
  {
    qt::ProcessRecorder launches;
    pane_->GetTree().SelectItem(Channel(1));
    pane_->SendMessage(WM_COMMAND, ID_DEV_BROWSE_REC_FILES);
    ASSERT_EQ(launches.Launches().size(), 1u);
    const std::filesystem::path folder(launches.Launches()[0].argv.back());
    const std::string idno = van->GetMainDevIdno();
    EXPECT_EQ(folder.parent_path().filename().string(), idno) << "the folder of the channel's device";
    const std::string path = CStringA(file).GetString();
    EXPECT_NE(path.find("/" + idno + "/"), std::string::npos) << path << ": recorded from the channel's device";

    launches.SetStartsSucceed(false);
    qt::ModalCloser closer;
    CString told;
    closer.CloseNext(IDOK, [&told](HWND tip) {
      if (auto* window = dynamic_cast<CDlgMsgTip*>(CWnd::FromHandlePermanent(tip))) told = window->GetMessage();
    });
    pane_->SendMessage(WM_COMMAND, ID_DEV_BROWSE_REC_FILES);
    EXPECT_EQ(closer.Closed(), 1) << "no program opens folders on this computer";
    EXPECT_EQ(told, LangText(16142));
  }

  records->StopRecord(devId, 1);
  EXPECT_EQ(ImageOf(Channel(1)), 5);
  EXPECT_TRUE(HoverTip(Channel(1)).IsEmpty());
  EXPECT_FALSE(Offers(Channel(1), ID_DEV_BROWSE_REC_FILES));
}

// A stream that fails ends its recording through the pane, which lists the
// failure as an alarm of the event pane; the stream is closed.
TEST_F(RecordingChannelTest, AFailedStreamEndsItsRecording) {
  CVehicleBase* van = ShowVan("!Rec Fail Co", false);
  const int rows = scene_.Events()->GetRowCount();
  CVideoRecord* records = CVideoRecord::GetInstance();
  records->StartRecord(van->GetId(), 0, 0, 0, -1);
  EXPECT_EQ(records->IsRecording(van->GetId(), 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return records->IsRecording(van->GetId(), 0) == 0; }));
  EXPECT_EQ(CVideoDataRecv::GetInstance()->FindRecv(van->GetId(), 0, 1), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return scene_.Events()->GetRowCount() > rows; }));
  EXPECT_EQ(scene_.Events()->GetRow(0).nAlarm, 1);
  EXPECT_EQ(scene_.Events()->GetRow(0).strText, L"van(" + van->GetChannelName(0) + L"):Video connection lost");
}

// The context menu's recording commands act on the selected channel, or on
// every channel of the selected vehicle, and its items follow them.
TEST_P(RecordingIdsTest, MenuCommandsStartAndStopTheSelectedRecordings) {
  CVehicleBase* van = ShowVan(GetParam() ? "!Rec Menu Two Co" : "!Rec Menu Co", true);
  const int devId = van->GetMainDevId();
  CVideoRecord* records = CVideoRecord::GetInstance();
  const auto choose = [&](HTREEITEM item, UINT command) {
    pane_->GetTree().SelectItem(item);
    pane_->SendMessage(WM_COMMAND, command);
    return std::make_pair(records->IsRecording(devId, 0), records->IsRecording(devId, 1));
  };
  using Both = std::pair<int, int>;
  EXPECT_EQ(choose(vanItem_, ID_DEV_RECORD_START), Both(0, 0)) << "one channel's start needs a channel";
  EXPECT_EQ(choose(Channel(1), ID_DEV_RECORD_START), Both(0, 1));
  EXPECT_EQ(ImageOf(Channel(1)), 7);
  EXPECT_TRUE(Offers(Channel(1), ID_DEV_RECORD_STOP));
  EXPECT_TRUE(Offers(Channel(0), ID_DEV_RECORD_START));
  EXPECT_EQ(choose(Channel(1), ID_DEV_RECORD_STOP), Both(0, 0));
  EXPECT_EQ(ImageOf(Channel(1)), 5) << "stopping refreshes the vehicle's items";
  EXPECT_EQ(choose(vanItem_, ID_DEV_RECORD_ALL_START), Both(1, 1));
  EXPECT_EQ(records->GetCount(), 2);
  EXPECT_TRUE(Offers(vanItem_, ID_DEV_RECORD_ALL_STOP));
  EXPECT_FALSE(Offers(vanItem_, ID_DEV_RECORD_ALL_START));
  EXPECT_EQ(choose(Channel(0), ID_DEV_RECORD_ALL_STOP), Both(0, 0)) << "a channel stands for its vehicle";
}

}  // namespace

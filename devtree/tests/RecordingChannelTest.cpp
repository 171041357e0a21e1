// The device tree follows the local recordings of its channels: their image,
// the tip with the file being written, and the end of a recording whose
// stream failed. The sim's media server streams; the recording library writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevTreeFixture.h"
#include "DlgPaneDev.h"
#include "DlgPaneEvent.h"
#include "MenuCommandIds.h"
#include "RecordingScene.h"
#include "VideoDataRecv.h"
#include "VideoRecord.h"
#include "XTPTipWindow.h"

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
  // server knows its device when `served`.
  CVehicleBase* ShowVan(const char* company, bool served) {
    CDevGroup* group = AddGroup(0, company);
    const int id = devtreetest::NextId();
    const std::string idno = "RT" + std::to_string(id);
    CVehicleBase* van = qt::AddFleetVehicle("van", {group->GetInfo()->nID, 1, 1, 2, idno.c_str(), id});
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

  recordtest::RecordingScene scene_;
  HTREEITEM vanItem_ = nullptr;
};

// While a channel records its image is the recording one and the tip names
// the file; afterwards both are gone.
TEST_F(RecordingChannelTest, ARecordingChannelShowsItsImageAndFile) {
  CVehicleBase* van = ShowVan("!Rec Tree Co", true);
  ASSERT_NE(Channel(1), nullptr);
  EXPECT_EQ(ImageOf(Channel(1)), 5);
  CVideoRecord* records = CVideoRecord::GetInstance();
  records->StartRecord(van->GetId(), 1, 0, 0, -1);
  ASSERT_TRUE(PumpUntil([&] { return !records->GetRecordFileName(van->GetId(), 1).IsEmpty(); }));
  EXPECT_EQ(ImageOf(Channel(1)), 7);
  EXPECT_EQ(ImageOf(Channel(0)), 5);
  EXPECT_EQ(HoverTip(Channel(1)), records->GetRecordFileName(van->GetId(), 1));
  EXPECT_TRUE(HoverTip(Channel(0)).IsEmpty());

  records->StopRecord(van->GetId(), 1);
  EXPECT_EQ(ImageOf(Channel(1)), 5);
  EXPECT_TRUE(HoverTip(Channel(1)).IsEmpty());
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
// every channel of the selected vehicle.
TEST_F(RecordingChannelTest, MenuCommandsStartAndStopTheSelectedRecordings) {
  CVehicleBase* van = ShowVan("!Rec Menu Co", true);
  CVideoRecord* records = CVideoRecord::GetInstance();
  const auto choose = [&](HTREEITEM item, UINT command) {
    pane_->GetTree().SelectItem(item);
    pane_->SendMessage(WM_COMMAND, command);
    return std::make_pair(records->IsRecording(van->GetId(), 0), records->IsRecording(van->GetId(), 1));
  };
  using Both = std::pair<int, int>;
  EXPECT_EQ(choose(vanItem_, ID_DEV_RECORD_START), Both(0, 0)) << "one channel's start needs a channel";
  EXPECT_EQ(choose(Channel(1), ID_DEV_RECORD_START), Both(0, 1));
  EXPECT_EQ(ImageOf(Channel(1)), 7);
  EXPECT_EQ(choose(Channel(1), ID_DEV_RECORD_STOP), Both(0, 0));
  EXPECT_EQ(ImageOf(Channel(1)), 5) << "stopping refreshes the vehicle's items";
  EXPECT_EQ(choose(vanItem_, ID_DEV_RECORD_ALL_START), Both(1, 1));
  EXPECT_EQ(records->GetCount(), 2);
  EXPECT_EQ(choose(Channel(0), ID_DEV_RECORD_ALL_STOP), Both(0, 0)) << "a channel stands for its vehicle";
}

}  // namespace

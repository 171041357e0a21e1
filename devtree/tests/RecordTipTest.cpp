#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "DevTreeFixture.h"
#include "DlgPaneDev.h"
#include "XTPTipWindow.h"
#include "qt/Pump.h"

using devtreetest::AddGroup;
using devtreetest::AddVehicle;
using devtreetest::FindChild;
using devtreetest::FindCompany;

namespace {

// The pane with the running recordings' files given by the test.
class RecordingFilesPane : public CDlgPaneDev {
 public:
  using CDlgPaneDev::CDlgPaneDev;
  using CDlgPaneDev::PreTranslateMessage;
  std::map<std::pair<int, int>, CString> files;

 protected:
  int IsDeviceListLoaded() override { return 1; }
  CString RecordFileName(int vehicleId, int channel) override {
    const auto found = files.find({vehicleId, channel});
    return found != files.end() ? found->second : CString();
  }
};

class RecordTipTest : public DevPaneFixture<RecordingFilesPane> {
 protected:
  // A mouse move over the middle of the item's text, as the pane sees it
  // before the tree does; the point in tree coordinates.
  CPoint HoverOver(HTREEITEM item, WPARAM buttons = 0) {
    // Earlier tests' companies may push the item below the pane's bottom.
    pane_->GetTree().EnsureVisible(item);
    CRect text;
    EXPECT_TRUE(pane_->GetTree().GetItemRect(item, &text, TRUE));
    const CPoint point = text.CenterPoint();
    MSG msg = {};
    msg.hwnd = pane_->GetTree().GetSafeHwnd();
    msg.message = WM_MOUSEMOVE;
    msg.wParam = buttons;
    msg.lParam = MAKELPARAM(point.x, point.y);
    pane_->PreTranslateMessage(&msg);
    return point;
  }
};

// Only a channel of a vehicle with a running recording shows its file, in a
// tip for a 5 x 5 rectangle at the cursor after one second.
TEST_F(RecordTipTest, HoveringARecordingChannelTipsItsFile) {
  // The fleet outlives the test: a name of its own finds this run's company.
  const std::string name = "!Tip Co " + std::to_string(devtreetest::NextId());
  CDevGroup* company = AddGroup(0, name.c_str());
  CVehicleBase* van = AddVehicle(company->GetInfo()->nID, "van", 1, 1, 2);
  pane_->Start();
  RunTasks();
  const HTREEITEM co = FindCompany(pane_->GetTree(), CString(name.c_str()));
  pane_->GetTree().Expand(co, TVE_EXPAND);
  const HTREEITEM vanItem = FindChild(pane_->GetTree(), co, L"van");
  pane_->GetTree().Expand(vanItem, TVE_EXPAND);
  const HTREEITEM first = pane_->GetTree().GetChildItem(vanItem);
  const HTREEITEM second = pane_->GetTree().GetNextSiblingItem(first);
  ASSERT_NE(second, nullptr);
  pane_->files[{van->GetId(), 1}] = L"/records/van-ch2.mp4";
  CXTPTipWindow* tip = pane_->GetRecordTip();
  ASSERT_NE(tip, nullptr);

  const struct {
    const char* what;
    HTREEITEM item;
    WPARAM buttons;
    bool tipped;
  } cases[] = {
      {"a channel without a recording", first, 0, false},
      {"the vehicle", vanItem, 0, false},
      {"the recording channel while a button is down", second, MK_LBUTTON, false},
      {"the recording channel", second, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tip->HideTipWindow();
    const CPoint point = HoverOver(c.item, c.buttons);
    if (!c.tipped) continue;
    EXPECT_EQ(tip->GetText(), L"/records/van-ch2.mp4");
    EXPECT_TRUE(tip->GetTitle().IsEmpty());
    EXPECT_EQ(tip->GetTipStyle(), 6u);
    EXPECT_EQ(tip->GetDelay(), 1000u);
    CPoint inPane = point;
    pane_->GetTree().MapWindowPoints(pane_.get(), &inPane, 1);
    EXPECT_EQ(tip->GetHoverRect(), CRect(inPane.x, inPane.y, inPane.x + 5, inPane.y + 5));
  }
  tip->HideTipWindow();
}

}  // namespace

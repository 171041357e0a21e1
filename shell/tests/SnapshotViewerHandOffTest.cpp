// New pictures reach the event pane's snapshot list through the main
// window's snapshot viewer, which files them; choosing a row, or the viewer's
// step buttons, shows that row's picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgPaneEvent.h"
#include "DlgSnapshot.h"
#include "Language.h"
#include "ShellTestSupport.h"
#include "SnapshotPictureInfo.h"
#include "VehicleBase.h"
#include "XListCtrl.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qw/ImageCodec.h"

namespace {

namespace fs = std::filesystem;

// Sets up a main window with its snapshot viewer, an event pane beneath it and one fleet vehicle,
// with pictures going to a folder of the test's own. Both pointers start null, so nothing here can
// be used before SetUp has run.
class SnapshotViewerHandOff : public ::testing::Test {
 protected:
  void SetUp() override {
    // Emptied first, so that a picture left by an earlier run cannot decide the existence checks.
    folder_ = fs::path(shelltest::UseTestFolders()) / "handoff";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    config_ = CConfigSelvoINI::GetInstance();
    // The word "shots" in this root is what the filing test looks for in the row's path.
    config_->SetImgPath(CString((folder_.string() + "/shots/").c_str()));
    config_->SetSnapshotPictureFormat(0);
    vehicle_ = qt::AddFleetVehicle("handoff van", {0, 1, 1, 3});
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    main_.CreateSnapshotDlg();
    ASSERT_NE(main_.GetSnapshotDlg(), nullptr);
    ASSERT_TRUE(pane_.Create(CDlgPaneEvent::IDD, &main_));
    pane_.SendMessage(WM_PANE_EVENT_RELOAD);
  }
  // The pane goes before the main window that is its parent, and the pump then handles what is
  // still queued. The configuration is shared by the whole process and outlives the fixture, so
  // the picture format is set again for later tests.
  void TearDown() override {
    pane_.DestroyWindow();
    main_.DestroyWindow();
    qt::PumpUntilIdle();
    config_->SetSnapshotPictureFormat(1);
    fs::remove_all(folder_);
  }
  // Posts a new capture of channel `channel` as a preview cell does.
  fs::path PostCapture(const std::string& name, int channel) {
    const fs::path file = folder_ / name;
    const std::vector<uint8_t> bmp = qw::EncodeBmp(qw::ArgbImage::Filled(2, 2, 0xFF3070C0u));
    // The stream is a temporary: it closes at the end of this statement, so the bitmap is complete
    // on disk before the message that names it is posted.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                                static_cast<std::streamsize>(bmp.size()));
    // The record is handed over by the posted message and is not deleted here. The braces zero it,
    // so copying at most MAX_PATH - 1 characters leaves the path terminated.
    auto* picture = new SnapshotPictureInfo{};
    picture->nDevId = vehicle_->GetId();
    picture->nChannel = channel;
    picture->nSourceText = 16045;
    wcsncpy(picture->szFile, CString(file.string().c_str()), MAX_PATH - 1);
    pane_.PostMessage(WM_EVENT_SNAPSHOT_PICTURE, reinterpret_cast<WPARAM>(picture));
    // The message is posted, not sent, so the filing happens in this pump. Callers can check the
    // list and the file as soon as the function returns.
    qt::PumpUntilIdle();
    return file;
  }
  CString RowFile(int row) { return pane_.GetList(CDlgPaneEvent::LIST_SNAPSHOT).GetItemText(row, 6); }

  fs::path folder_;
  CConfigSelvoINI* config_ = nullptr;
  CVehicleBase* vehicle_ = nullptr;
  shelltest::CBareMainWindow main_;
  CDlgPaneEvent pane_;
};

TEST_F(SnapshotViewerHandOff, CapturesAreFiledListedAndSteppedThrough) {
  CDlgSnapshot* viewer = main_.GetSnapshotDlg();
  std::vector<fs::path> captures;
  // The channels count down so that the last capture, of channel 0, becomes the newest row 0
  // checked below.
  for (int channel : {2, 1, 0}) {
    captures.push_back(PostCapture("capture" + std::to_string(captures.size()) + ".bmp", channel));
    // The title names the new picture's vehicle and channel and counts every picture.
    CString title;
    viewer->GetWindowText(title);
    // The new picture is also the last one, so position and total agree: after the second capture
    // the title ends in 2/2.
    const int count = static_cast<int>(captures.size());
    CString expected;
    expected.Format(L"%s-%s [%s %d/%d]", vehicle_->GetName().GetString(), vehicle_->GetChannelName(channel).GetString(),
                    LangText(16045).GetString(), count, count);
    EXPECT_EQ(title, expected) << channel;
  }
  CXListCtrl& list = pane_.GetList(CDlgPaneEvent::LIST_SNAPSHOT);
  ASSERT_EQ(list.GetItemCount(), 3);
  ASSERT_EQ(pane_.GetSnapshotCount(), 3);
  for (const fs::path& capture : captures) EXPECT_FALSE(fs::exists(capture)) << "filed away";
  CString filed = pane_.GetSnapshot(0)->szFile;
  EXPECT_EQ(filed, viewer->GetCurrentPath()) << "the newest row is the shown picture";
  // The record may hold backslashes while the row shows forward slashes, so the path is brought to
  // the row's form before comparing.
  filed.Replace(L'\\', L'/');
  EXPECT_EQ(RowFile(0), filed) << "the row names the file as this computer does";
  EXPECT_NE(RowFile(0).Find(L"shots"), -1) << "filed under the snapshot root";
  // Rows are numbered from the oldest, so the newest of three, in row 0, carries 3.
  EXPECT_EQ(list.GetItemText(0, 0), L"3");
  EXPECT_EQ(list.GetItemText(0, 3), vehicle_->GetChannelName(0));
  EXPECT_TRUE(viewer->IsWindowVisible()) << "IS_POP_CAPTURE_IMG is on by default";

  // The step buttons walk the list and wrap at both ends.
  const struct {
    UINT button;
    int row;
  } steps[] = {{CDlgSnapshot::IDC_NEXT, 1}, {CDlgSnapshot::IDC_NEXT, 2}, {CDlgSnapshot::IDC_NEXT, 0},
               {CDlgSnapshot::IDC_PREVIOUS, 2}, {CDlgSnapshot::IDC_PREVIOUS, 1}};
  // Each click starts from the row the one before it left, beginning at row 0: next gives 1, 2 and
  // back to 0, then previous gives 2 and 1.
  for (const auto& step : steps) {
    viewer->SendMessage(WM_COMMAND, MAKEWPARAM(step.button, BN_CLICKED));
    qt::PumpUntilIdle();
    EXPECT_EQ(list.GetSelectionMark(), step.row);
    EXPECT_EQ(viewer->GetCurrentPath(), CString(pane_.GetSnapshot(step.row)->szFile)) << step.row;
    CString title;
    viewer->GetWindowText(title);
    CString count;
    // The title counts from the oldest picture and the rows from the newest: row 0 is 3/3 and row
    // 2 is 1/3.
    count.Format(L"%d/3]", 3 - step.row);
    EXPECT_NE(title.Find(count), -1) << CStringA(title).GetString();
  }
}

// No vehicle has the id -55, so the picture is not moved: the row must name the original file,
// which must still exist.
TEST_F(SnapshotViewerHandOff, APictureOfAnUnknownDeviceIsListedWithItsOwnFile) {
  auto* picture = new SnapshotPictureInfo{};
  picture->nDevId = -55;
  picture->nSourceText = 16045;
  const fs::path file = folder_ / "orphan.bmp";
  std::ofstream(file) << "x";
  wcsncpy(picture->szFile, CString(file.string().c_str()), MAX_PATH - 1);
  pane_.PostMessage(WM_EVENT_SNAPSHOT_PICTURE, reinterpret_cast<WPARAM>(picture));
  qt::PumpUntilIdle();
  ASSERT_EQ(pane_.GetSnapshotCount(), 1);
  EXPECT_EQ(RowFile(0), CString(file.string().c_str()));
  EXPECT_TRUE(fs::exists(file));
}

// A first start has no snapshot folder set: the picture goes to the default
// folder, made on demand, under the vehicle's and the day's folders, and
// nothing stays in the temporary folder.
TEST_F(SnapshotViewerHandOff, AFirstSessionsSnapshotLandsInTheSnapshotFolder) {
  const char* saved = std::getenv("QORVI_STORAGE_ROOT");
  // Copied before the variable is changed, because setenv may invalidate the text that getenv
  // returned.
  const std::string savedValue = saved ? saved : "";
  ::setenv("QORVI_STORAGE_ROOT", (folder_ / "drives").c_str(), 1);
  config_->SetImgPath(L"");
  // PostCapture pumps until the picture is filed, so the changed root is needed only for this call
  // and can be restored before any check runs.
  const fs::path capture = PostCapture("first.bmp", 1);
  if (saved) {
    ::setenv("QORVI_STORAGE_ROOT", savedValue.c_str(), 1);
  } else {
    ::unsetenv("QORVI_STORAGE_ROOT");
  }
  const CString row = RowFile(0);
  EXPECT_FALSE(fs::exists(capture)) << "filed away";
  // The empty last component adds a closing separator, so the match below covers the complete
  // folder name and not just the start of a longer one.
  const CString folder((folder_ / "drives" / "c" / "GPS_DOWNLOAD" / "CAPTURE_IMAGE" / "").wstring().c_str());
  EXPECT_EQ(row.Find(folder), 0) << "the row shows the real folder: " << CStringA(row).GetString();
  EXPECT_EQ(row.Find(L'\\'), -1) << CStringA(row).GetString();
  EXPECT_NE(row.Find(vehicle_->GetName() + L"(" + vehicle_->GetMainDevIdnoText() + L")"), -1);
}

}  // namespace

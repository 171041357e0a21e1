// The local track file chooser: choosing, deleting, and the files it lists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DlgGPSRecord.h"
#include "FileGPS.h"
#include "LoginInfo.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qw/Profile.h"

namespace {

namespace fs = std::filesystem;

// The chooser run modeless, so that a test can press its buttons in between, with its error boxes
// collected in errors. Open shows it and lets it fill its list, Select and Press act as the user,
// and Selected and IsOpen tell the outcome.
class RecordedChooser : public CDlgGPSRecord {
 public:
  std::vector<CString> errors;

  bool Open() {
    if (!Create(IDD, nullptr)) return false;
    ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
    return true;
  }
  // Sends the command a click on the button would send. It has been handled when Press returns.
  void Press(int id) { SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(id)->m_hWnd)); }
  // Adds to the selection without clearing the rows already selected.
  void Select(int row) { GetFileList().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED); }
  // The first selected row, or -1 when there is none.
  int Selected() {
    POSITION position = GetFileList().GetFirstSelectedItemPosition();
    return position == nullptr ? -1 : GetFileList().GetNextSelectedItem(position);
  }
  // OK and Cancel hide a modeless dialog and leave the window in place, so visibility shows
  // whether it was closed; the tests still destroy it at the end.
  bool IsOpen() { return IsWindowVisible() != FALSE; }

 protected:
  void ShowError(const CString& text) override { errors.push_back(text); }
};

class DlgGPSRecordTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The process id keeps test programs running at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("filegps-" + std::to_string(::getpid()));
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    CLoginInfo::GetInstance()->SetLogin(L"127.0.0.1", 6616, L"", L"chooser");
    CFileGPS::GetInstance()->BuildFolder();
    std::wstring folder(CFileGPS::GetInstance()->GetFolder().GetString());
    // The folder comes with backslashes, which std::filesystem on Linux would take for part of a
    // name.
    for (wchar_t& c : folder) {
      if (c == L'\\') c = L'/';
    }
    folder_ = folder;
    // The same id goes into the header of every file AddFile writes, so the files belong to a
    // vehicle the fleet knows.
    deviceId_ = qt::NextFleetId();
    qt::AddFleetVehicle("Chooser bus", {.id = deviceId_});
  }
  void TearDown() override {
    // Settings written behind reach the folder before it goes.
    qw::FlushProfileFiles();
    fs::remove_all(root_);
    MainWindowFixture::TearDown();
  }

  // Writes a bare 60-byte header without points: the 13-character mark with its closing zero at
  // the start, the device id in the last four bytes.
  void AddFile(const std::string& name) {
    std::string header(60, '\0');
    std::memcpy(header.data(), "QorviTrack160", 14);
    std::memcpy(header.data() + 56, &deviceId_, 4);
    std::ofstream(folder_ / name, std::ios::binary) << header;
  }
  std::vector<CString> Rows(RecordedChooser& chooser) {
    std::vector<CString> rows;
    for (int i = 0; i < chooser.GetFileList().GetItemCount(); ++i) rows.push_back(chooser.GetFileList().GetItemText(i, 0));
    return rows;
  }

  fs::path root_, folder_;
  int deviceId_ = 0;
};

TEST_F(DlgGPSRecordTest, AnEmptyFolderListsNothingAndOKWaitsForARow) {
  RecordedChooser chooser;
  ASSERT_TRUE(chooser.Open());
  EXPECT_EQ(chooser.GetFileList().GetItemCount(), 0);
  // With no row selected OK must not close the window; Cancel does.
  chooser.Press(IDOK);
  EXPECT_TRUE(chooser.IsOpen());
  chooser.Press(IDCANCEL);
  EXPECT_FALSE(chooser.IsOpen());
  chooser.DestroyWindow();
}

TEST_F(DlgGPSRecordTest, TheSelectedRowIsChosen) {
  AddFile("a.gps");
  AddFile("b.gps");
  RecordedChooser chooser;
  ASSERT_TRUE(chooser.Open());
  ASSERT_EQ(chooser.GetFileList().GetItemCount(), 2);
  // The name is read from the list and not taken to be "b.gps", so the test does not depend on the
  // order of the rows.
  const CString second = chooser.GetFileList().GetItemText(1, 0);
  chooser.Select(1);
  chooser.Press(IDOK);
  EXPECT_FALSE(chooser.IsOpen());
  EXPECT_EQ(chooser.GetFileName(), second);
  chooser.DestroyWindow();
}

TEST_F(DlgGPSRecordTest, DeletingRemovesTheFileAndSelectsTheRowInItsPlace) {
  AddFile("a.gps");
  AddFile("b.gps");
  AddFile("c.gps");
  RecordedChooser chooser;
  ASSERT_TRUE(chooser.Open());
  // Taken before anything is deleted. It later tells which file each row stood for, whatever the
  // listing order.
  std::vector<CString> rows = Rows(chooser);
  ASSERT_EQ(rows.size(), 3u);

  chooser.Press(CDlgGPSRecord::IDC_DELETE);  // nothing selected: nothing happens
  EXPECT_EQ(chooser.GetFileList().GetItemCount(), 3);

  // Row 2 is the last of three, so no row moves into its place and the selection falls back to row
  // 1.
  chooser.Select(2);
  chooser.Press(CDlgGPSRecord::IDC_DELETE);
  EXPECT_FALSE(fs::exists(folder_ / std::wstring(rows[2].GetString())));
  EXPECT_EQ(chooser.GetFileList().GetItemCount(), 2);
  EXPECT_EQ(chooser.Selected(), 1) << "the new last row";

  // A file gone behind the window's back: the failure is told and the row stays.
  fs::remove(folder_ / std::wstring(rows[1].GetString()));
  // Row 1 is still selected from the deletion before, and it is this row whose file has just been
  // removed.
  chooser.Press(CDlgGPSRecord::IDC_DELETE);
  EXPECT_EQ(chooser.errors.size(), 1u);
  EXPECT_EQ(chooser.GetFileList().GetItemCount(), 2);

  chooser.Select(1);
  // Row 1 is selected and then cleared again because Select leaves other rows selected. Now just
  // row 0 is deleted, and the row whose file is gone remains as the single one.
  chooser.GetFileList().SetItemState(1, 0, LVIS_SELECTED);
  chooser.Select(0);
  chooser.Press(CDlgGPSRecord::IDC_DELETE);
  EXPECT_EQ(Rows(chooser), std::vector<CString>{rows[1]});
  EXPECT_EQ(chooser.Selected(), 0);
  chooser.DestroyWindow();
}

}  // namespace

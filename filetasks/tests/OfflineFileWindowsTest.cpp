// The offline file list, its upload window and a device's offline task
// against the sim: files listed with their versions, uploaded and deleted; a
// task set, copied, read back after a sim restart and deleted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DlgOflFile.h"
#include "DlgOflFileAdd.h"
#include "DlgOflTask.h"
#include "Language.h"
#include "OflFileRecords.h"
#include "OfflineTestFleet.h"
#include "TaskDesk.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "qt/TipCloser.h"

namespace {

// Opens the real dialogs on the main window and calls their button handlers directly, then reads
// back what the controls show. Creating a window starts its first query, so the device id is
// copied in before Create and the test waits for the answer before looking at anything. Message
// boxes are answered by a ModalScript, while tips are closed and recorded by a TipCloser. The
// sim's task desk is both the source of files and the place where tasks must survive the windows
// that set them.
class OfflineFileWindowsTest : public qt::MainWindowFixture {
 protected:
  OfflineFileWindowsTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
  }
  // Skips column 0, so cell 0 here is list column 1: the name is cell 0, the version name 1, the
  // version number 2 and the module 4.
  static std::vector<std::wstring> Row(CListCtrl& list, int row) {
    std::vector<std::wstring> cells;
    for (int column = 1; column < 6; ++column) cells.emplace_back(list.GetItemText(row, column).GetString());
    return cells;
  }
  // Gives -1 when no row has the name, so a caller checks the result before using it as a row.
  // With equal names the first row wins.
  static int RowNamed(CListCtrl& list, const wchar_t* name) {
    for (int row = 0; row < list.GetItemCount(); ++row) {
      if (list.GetItemText(row, 1) == name) return row;
    }
    return -1;
  }
  static bool Queried(CDlgOflFile& files) {
    // The comma expression drains the queue and then yields true. After a timeout the left side is
    // false and nothing is drained.
    return qt::PumpUntil([&] { return !files.IsQuerying(); }, 10000) && (qt::PumpUntilIdle(), true);
  }
  static bool Answered(CDlgOflTask& task) {
    // The task window keeps its reading and its changing of a task as separate requests, and a
    // change may be followed by a reading. It has answered only when neither is open.
    return qt::PumpUntil([&] { return !task.IsQueryOpen() && !task.IsRequestOpen(); }, 10000) &&
           (qt::PumpUntilIdle(), true);
  }
};

TEST_F(OfflineFileWindowsTest, FilesAreListedByModuleAndDeleted) {
  qt::SimLogin login("ofl-files", 1, 101);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  CVehicleBase* vehicle = OnlineFleetVehicles(login)[0];
  auto& desk = login.Sim().Tasks();
  // The ids are kept to check the selection later. One version has a comma and the other has none,
  // to show both ways of splitting.
  const int first = desk.AddOfflineFile("main-a.bin", OFL_FILE_UPGRADE_A, "V1.2,100");
  const int second = desk.AddOfflineFile("main-b.bin", OFL_FILE_UPGRADE_A, "V1.3");
  desk.AddOfflineFile("mcu-a.bin", OFL_FILE_UPGRADE_B, "M2,7");
  desk.AddOfflineFile("params.cfg", OFL_FILE_DEV_PARAM, "P,1");
  CDlgOflFile files(&main_);
  // Must come before Create, which already sends the first query for this device.
  std::strcpy(files.m_szDevIdno, vehicle->GetMainDevIdno());
  ASSERT_TRUE(files.Create(CDlgOflFile::IDD, &main_));
  ASSERT_TRUE(Queried(files));
  // The range is the last seven days to the end of today.
  const COleDateTime now = COleDateTime::GetCurrentTime();
  // Only the calendar day counts: at 10:20 on 15 March the range runs from 8 March 00:00:00 to 15
  // March 23:59:59.
  const COleDateTime weekAgo = now - COleDateTimeSpan(7, 0, 0, 0);
  EXPECT_EQ(COleDateTime(weekAgo.GetYear(), weekAgo.GetMonth(), weekAgo.GetDay(), 0, 0, 0), files.GetBegin());
  EXPECT_EQ(COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 23, 59, 59), files.GetEnd());
  CListCtrl& list = files.GetFileList();
  // The server's own two files of the module are listed beside those added.
  ASSERT_EQ(4, list.GetItemCount());
  for (const wchar_t* name : {L"mdvr-main.bin", L"mdvr-main-beta.bin", L"main-a.bin", L"main-b.bin"}) {
    EXPECT_GE(RowNamed(list, name), 0) << CStringA(name).GetString();
  }
  const std::wstring module = LangText(39944).GetString();
  // A version splits at its first comma; without one it is all name.
  const std::vector<std::wstring> withComma = Row(list, RowNamed(list, L"main-a.bin"));
  const std::vector<std::wstring> without = Row(list, RowNamed(list, L"main-b.bin"));
  ASSERT_EQ(5u, withComma.size());
  // Cells 1, 2 and 4 are the version name, the version number and the module, so V1.2,100 shows as
  // V1.2 and 100.
  EXPECT_EQ((std::vector<std::wstring>{L"V1.2", L"100", module}),
            (std::vector<std::wstring>{withComma[1], withComma[2], withComma[4]}));
  EXPECT_EQ((std::vector<std::wstring>{L"V1.3", L""}), (std::vector<std::wstring>{without[1], without[2]}));
  CString title;
  files.GetWindowText(title);
  EXPECT_EQ(LangText(39910) + L" - " + LangText(40104), title);
  // The second module lists its own files.
  files.GetModuleCombo().SetCurSel(1);
  files.OnQuery();
  ASSERT_TRUE(Queried(files));
  // The server's two files plus the one added. The parameter file belongs to neither module and
  // shows up in neither list.
  ASSERT_EQ(3, list.GetItemCount());
  for (const wchar_t* name : {L"mdvr-mcu.bin", L"mdvr-mcu-beta.bin", L"mcu-a.bin"}) {
    ASSERT_GE(RowNamed(list, name), 0) << CStringA(name).GetString();
    EXPECT_EQ(LangText(39945).GetString(), Row(list, RowNamed(list, name))[4]);
  }
  // Two files deleted at once; the list is read again.
  files.GetModuleCombo().SetCurSel(0);
  files.OnQuery();
  ASSERT_TRUE(Queried(files));
  for (const wchar_t* name : {L"main-a.bin", L"main-b.bin"}) {
    list.SetItemState(RowNamed(list, name), LVIS_SELECTED, LVIS_SELECTED);
  }
  // The ids come joined by commas in the order of the rows, which is not fixed here, so both
  // orders are accepted.
  const CString ids = files.SelectedIds();
  EXPECT_TRUE(ids == (std::to_wstring(first) + L"," + std::to_wstring(second)).c_str() ||
              ids == (std::to_wstring(second) + L"," + std::to_wstring(first)).c_str())
      << CStringA(ids).GetString();
  qt::ModalScript script;
  // The answer is queued before OnDelete, because the box runs its own message loop and nothing
  // here could answer it once it is up.
  script.AnswerMessageBox(IDOK);
  files.OnDelete();
  // The box being answered and the list being read again are separate steps, so both are awaited.
  ASSERT_TRUE(qt::PumpUntil([&] { return script.Pending() == 0 && list.GetItemCount() == 2; }, 10000));
  ASSERT_TRUE(Queried(files));
  EXPECT_EQ(2, list.GetItemCount());
  EXPECT_EQ(-1, RowNamed(list, L"main-a.bin"));
  EXPECT_EQ(-1, RowNamed(list, L"main-b.bin"));
  // Deleting what is gone is refused.
  script.AnswerMessageBox(IDOK);
  files.OnDelete();
  ASSERT_TRUE(qt::PumpUntil([&] { return script.Pending() == 0; }, 10000));
  // One box for each deletion: the result is told, and no question is asked first.
  ASSERT_EQ(2u, script.Shown().size());
  EXPECT_EQ(L"Delete Success!", script.Shown()[0].text);
  EXPECT_EQ(L"Delete Failed!", script.Shown()[1].text);
  files.DestroyWindow();
}

TEST_F(OfflineFileWindowsTest, AnUploadNeedsItsVersionAndListsTheFile) {
  qt::SimLogin login("ofl-upload", 1, 102);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  CVehicleBase* vehicle = OnlineFleetVehicles(login)[0];
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("qorvi-ofl-upload-" + std::to_string(::getpid()) + ".bin");
  // The stream is a temporary, so the file is flushed and closed by the end of this statement,
  // before the upload reads it.
  std::ofstream(path, std::ios::binary) << std::string(20000, 'u');
  TipCloser tips;
  CDlgOflFileAdd upload(&main_);
  std::strcpy(upload.m_szDevIdno, vehicle->GetMainDevIdno());
  ASSERT_TRUE(upload.Create(CDlgOflFileAdd::IDD, &main_));
  upload.SetDlgItemText(CDlgOflFileAdd::IDC_PATH, CString(path.c_str()));
  upload.SetDlgItemText(CDlgOflFileAdd::IDC_VERSION_NAME, L"V9.1");
  upload.OnUpload();
  EXPECT_FALSE(upload.IsUploading()) << "no version number";
  upload.SetDlgItemText(CDlgOflFileAdd::IDC_VERSION_NUMBER, L"20261215");
  // An upload the library will not start is told at once and leaves the
  // window free for another try.
  upload.SetDlgItemText(CDlgOflFileAdd::IDC_PATH, L"");
  upload.OnUpload();
  EXPECT_FALSE(upload.IsUploading()) << "no file";
  EXPECT_TRUE(upload.GetDlgItem(CDlgOflFileAdd::IDC_UPLOAD)->IsWindowEnabled());
  // The window title doubles as the state: the caption, a dash and the latest result, here the
  // failure text and after the good upload the success text.
  EXPECT_EQ(LangText(40109) + L" - " + LangText(40103), upload.GetTitleText());
  upload.SetDlgItemText(CDlgOflFileAdd::IDC_PATH, CString(path.c_str()));
  upload.OnUpload();
  EXPECT_TRUE(upload.IsUploading());
  // The button is disabled while the upload runs, which keeps a second one from being started on
  // top of it.
  EXPECT_FALSE(upload.GetDlgItem(CDlgOflFileAdd::IDC_UPLOAD)->IsWindowEnabled());
  ASSERT_TRUE(qt::PumpUntil([&] { return upload.GetTitleText() == LangText(40109) + L" - " + LangText(40102); }, 15000));
  // The count starts where tips was created, so it covers the two refused tries as well as this
  // upload.
  ASSERT_TRUE(qt::PumpUntil([&] { return tips.Closed() == 1; }, 5000));
  EXPECT_EQ(LangText(40124), tips.Messages()[0]);
  upload.DestroyWindow();

  CDlgOflFile files(&main_);
  std::strcpy(files.m_szDevIdno, vehicle->GetMainDevIdno());
  ASSERT_TRUE(files.Create(CDlgOflFile::IDD, &main_));
  ASSERT_TRUE(Queried(files));
  CListCtrl& list = files.GetFileList();
  // The file is listed under the path it was uploaded from, cut to 63 characters: a path of 70
  // characters loses its last seven.
  const int row = RowNamed(list, CString(path.string().c_str()).Left(63));
  ASSERT_GE(row, 0);
  // The two fields typed in the upload window come back as two cells, so they were joined and
  // split again without loss.
  EXPECT_EQ(L"V9.1", Row(list, row)[1]);
  EXPECT_EQ(L"20261215", Row(list, row)[2]);
  files.DestroyWindow();
  std::filesystem::remove(path);
}

TEST_F(OfflineFileWindowsTest, ATaskIsSetCopiedKeptAcrossARestartAndDeleted) {
  qt::SimLogin login("ofl-task", 3, 103);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  std::vector<CVehicleBase*> vehicles = OnlineFleetVehicles(login);
  const int fileId = login.Sim().Tasks().AddOfflineFile("main-c.bin", OFL_FILE_UPGRADE_A, "V3.0,300");
  TipCloser tips;
  // Sets the device before Create, as the window reads that device's task on opening, and returns
  // true once that reading has been answered.
  auto open = [&](CDlgOflTask& task, CVehicleBase* vehicle) {
    std::strcpy(task.m_szDevIdno, vehicle->GetMainDevIdno());
    return task.Create(CDlgOflTask::IDD, &main_) && Answered(task);
  };
  auto text = [](CDlgOflTask& task, int id) {
    CString value;
    task.GetDlgItemText(id, value);
    return std::wstring(value.GetString());
  };
  {
    // The block ends this window before the sim restarts, so what is seen afterwards was read from
    // the server and not kept by the dialog.
    CDlgOflTask task(&main_);
    ASSERT_TRUE(open(task, vehicles[0]));
    EXPECT_EQ(LangText(40123), task.GetStatus());
    EXPECT_EQ(L"", text(task, CDlgOflTask::IDC_FILE_NAME));
    for (int id : {CDlgOflTask::IDC_CHOOSE, CDlgOflTask::IDC_READ}) EXPECT_TRUE(task.GetDlgItem(id)->IsWindowEnabled());
    // With neither a task nor a chosen file there is nothing to copy, set or delete, so only
    // choosing and reading are open.
    for (int id : {CDlgOflTask::IDC_COPY, CDlgOflTask::IDC_SET, CDlgOflTask::IDC_DELETE}) {
      EXPECT_FALSE(task.GetDlgItem(id)->IsWindowEnabled()) << id;
    }
    // Handlers called directly bypass the disabled buttons. Each must refuse by itself, and their
    // tips are the first two in the list at the end.
    task.OnSet();
    task.OnDelete();
    OflFileRecord file{};
    file.nFileId = fileId;
    file.nFileType = OFL_FILE_UPGRADE_A;
    std::strcpy(file.szName, "main-c.bin");
    std::strcpy(file.szVersion, "V3.0,300");
    // Hands over the record as if it had been picked in the file list. That alone enables setting,
    // but the device has no task until OnSet is answered.
    task.TakeFile(file);
    EXPECT_TRUE(task.GetDlgItem(CDlgOflTask::IDC_SET)->IsWindowEnabled());
    // Only the year is compared, so the seconds the request takes do not matter.
    SYSTEMTIME before = {};
    ::GetLocalTime(&before);
    task.OnSet();
    ASSERT_TRUE(Answered(task));
    EXPECT_EQ(L"main-c.bin", text(task, CDlgOflTask::IDC_FILE_NAME));
    EXPECT_EQ(L"V3.0", text(task, CDlgOflTask::IDC_VERSION_NAME));
    EXPECT_EQ(L"300", text(task, CDlgOflTask::IDC_VERSION_NUMBER));
    EXPECT_EQ(before.wYear, task.GetTask().stCreate.wYear);
    // Takes vehicle ids, not device ids, and gives the task of the first device to the other two.
    task.CopyTo({vehicles[1]->GetId(), vehicles[2]->GetId()});
    ASSERT_TRUE(Answered(task));
    task.DestroyWindow();
  }
  ASSERT_TRUE(login.Restart(&error)) << error;
  // Each device is read in a new window after the restart, the two that were copied to as well as
  // the one that was set.
  for (CVehicleBase* vehicle : vehicles) {
    CDlgOflTask task(&main_);
    ASSERT_TRUE(open(task, vehicle));
    EXPECT_EQ(LangText(40112), task.GetStatus()) << vehicle->GetMainDevIdno();
    EXPECT_EQ(L"main-c.bin", text(task, CDlgOflTask::IDC_FILE_NAME));
    EXPECT_EQ(fileId, task.GetTask().nFileId);
    task.DestroyWindow();
  }
  CDlgOflTask task(&main_);
  ASSERT_TRUE(open(task, vehicles[0]));
  task.OnDelete();
  ASSERT_TRUE(Answered(task));
  EXPECT_EQ(L"", text(task, CDlgOflTask::IDC_FILE_NAME));
  EXPECT_EQ(L"", text(task, CDlgOflTask::IDC_CREATED));
  // The button stays enabled after the deletion. Pressing it again is met by a tip, the same one
  // as for a device that had no task.
  EXPECT_TRUE(task.GetDlgItem(CDlgOflTask::IDC_DELETE)->IsWindowEnabled());
  task.OnDelete();
  task.DestroyWindow();
  ASSERT_TRUE(qt::PumpUntil([&] { return tips.Closed() == 6; }, 5000));
  // In order: set without a file, delete without a task, then set, copy and delete done, and last
  // the delete with nothing left.
  EXPECT_EQ((std::vector<CString>{LangText(40125), LangText(40126), LangText(69514), LangText(69514),
                                  LangText(69514), LangText(40126)}),
            tips.Messages());
}

}  // namespace

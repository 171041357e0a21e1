// The media list: the files alarms announce, newest on top; downloading one
// from the sim's storage server into the vehicle's folder of the day, with
// its state in the download list; and the modal download window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DlgDownload.h"
#include "DlgMediaList.h"
#include "DlgMediaListFile.h"
#include "DlgMediaListLoad.h"
#include "DownFile.h"
#include "GpsRecords.h"
#include "Language.h"
#include "MediaSimFixture.h"
#include "qt/ModalCloser.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "qw/Paths.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kChannelByte = 687;

// Where a path the client names lies on this system.
fs::path OnDisk(const CString& path) { return qw::ToNativePath(std::wstring(path.GetString())); }

tagPackedTime PackedTime(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                         unsigned second) {
  tagPackedTime time{};
  time.SetYear(year);
  time.SetMonth(month);
  time.SetDay(day);
  time.SetHour(hour);
  time.SetMinute(minute);
  time.SetSecond(second);
  return time;
}

// A media-file alarm of the device "42001".
_GPSVehicleAlarm MediaAlarm(const char* path, int fileType, int size, int channel = 0, int recordType = 0,
                            tagPackedTime time = PackedTime(2026, 3, 14, 9, 5, 7)) {
  // The struct starts zeroed, which keeps the later memcmp meaningful. Parameters 1 and 3 carry
  // the file type and size, while 11 and 22 are marker values that the description test looks for
  // in the fields they end up in.
  _GPSVehicleAlarm alarm{};
  std::strcpy(alarm.szDevIDNO, "42001");
  alarm.AlarmTime = time;
  alarm.nParam[0] = 11;
  alarm.nParam[1] = fileType;
  alarm.nParam[2] = 22;
  alarm.nParam[3] = size;
  alarm.sSrcAlarmType = static_cast<int16_t>(recordType);
  // Copies one byte less than the field holds, so the zeroed last byte always ends the string.
  std::strncpy(alarm.szImgFile, path, sizeof(alarm.szImgFile) - 1);
  // The channel is written as a raw byte at its offset in the struct, so it can range from 0 to
  // 255.
  reinterpret_cast<uint8_t*>(&alarm)[kChannelByte] = static_cast<uint8_t>(channel);
  return alarm;
}

class MediaListTest : public MediaSimFixture {
 protected:
  void SetUp() override {
    MediaSimFixture::SetUp();
    RecordVehicle();
    folder_ = fs::temp_directory_path() / ("rec42-medialist-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // The configuration is a singleton shared with other tests, so TearDown sets the path back to
    // empty.
    CConfigSelvoINI::GetInstance()->SetDownPath((folder_.wstring() + L"/").c_str());
    opened_.clear();
    // Replaces the real opener with one that takes notes, so no viewer is started. The lambda
    // captures nothing, which is why opened_ has to be static and has to be cleared for each test.
    CDlgMediaListLoad::SetFileOpener([](const CString& path, int fileType) {
      opened_.push_back({path, fileType});
    });
    ASSERT_TRUE(list_.Create(CDlgMediaList::IDD, nullptr));
    list_.MoveWindow(0, 0, 900, 400);
  }
  void TearDown() override {
    // The window goes first and its pending messages are handled before the opener, the path and
    // the folder are taken away from under it.
    list_.DestroyWindow();
    qt::PumpUntilIdle();
    CDlgMediaListLoad::SetFileOpener(nullptr);
    CConfigSelvoINI::GetInstance()->SetDownPath(L"");
    fs::remove_all(folder_);
  }
  CXListCtrl& Files() { return list_.GetFileList()->GetList(); }
  CXListCtrl& Loads() { return list_.GetLoadList()->GetList(); }
  CDlgMediaListLoad* Load() { return list_.GetLoadList(); }
  void SelectFileRow(int row) { Files().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED); }
  // The notification carries no row number, so the row has to be selected before it is sent.
  void DoubleClickFile(int row) {
    SelectFileRow(row);
    NMHDR click{Files().GetSafeHwnd(), CDlgMediaListFile::IDC_LIST, static_cast<UINT>(NM_DBLCLK)};
    list_.GetFileList()->SendMessage(WM_NOTIFY, CDlgMediaListFile::IDC_LIST, reinterpret_cast<LPARAM>(&click));
  }
  void WaitForDownload() {
    // The first pump lets a posted start take effect; without it the wait could see no download
    // and end at once. The last pump handles what was posted when the download finished.
    qt::PumpUntilIdle();
    ASSERT_TRUE(qt::PumpUntil([this] { return !Load()->IsDownloading(); }));
    qt::PumpUntilIdle();
  }
  // Today's first picture of channel 0 on the device.
  static RecFileInfo TodaysPicture() {
    for (const RecFileInfo& file : DeviceFiles(STRELL_FILE_PICTURE)) {
      if (file.channel == 0) return file;
    }
    // Without a match the result is zeroed, and its empty name is what the caller checks.
    return RecFileInfo{};
  }
  // Turns a file on the simulated device into the alarm that would announce it. The second of the
  // day is split into a clock time: 32707 becomes 9, 5 and 7.
  static _GPSVehicleAlarm AlarmFor(const RecFileInfo& file) {
    return MediaAlarm(file.name, STRELL_FILE_PICTURE, file.fileSize, file.channel, file.recordType,
                      PackedTime(static_cast<unsigned>(file.year), static_cast<unsigned>(file.month),
                                 static_cast<unsigned>(file.day), static_cast<unsigned>(file.beginSecond / 3600),
                                 static_cast<unsigned>(file.beginSecond / 60 % 60),
                                 static_cast<unsigned>(file.beginSecond % 60)));
  }

  struct Opened {
    CString path;
    int fileType;
  };
  static inline std::vector<Opened> opened_;
  fs::path folder_;
  CDlgMediaList list_;
};

TEST_F(MediaListTest, AnnouncedFilesAreListedNewestFirstOnTheFileTab) {
  // Starting on the download tab makes the switch back to the file tab visible; the loop returns
  // here after each file for the same reason.
  list_.SelectTab(CDlgMediaList::TAB_DOWNLOADS);
  // The expected texts show the conversions: the year counts from 2000 without padding (2005
  // becomes 5), the channel is shown one higher (255 becomes 256), and 3145728 bytes are 3.000MB.
  // Type 9 has no type text.
  struct Case {
    _GPSVehicleAlarm alarm;
    const wchar_t* time;
    CString type;
    const wchar_t* channel;
    const wchar_t* size;
  } cases[] = {
      {MediaAlarm("/p/a.jpg", 1, 1048576, 0, 0, PackedTime(2005, 1, 2, 3, 4, 5)), L"5-01-02 03:04:05", LangText(27001),
       L"1", L"1.000MB"},
      {MediaAlarm("/r/b.264", 2, 3145728, 3, 1), L"26-03-14 09:05:07", LangText(27002), L"4", L"3.000MB"},
      {MediaAlarm("/s/c.wav", 9, 0, 255, 7), L"26-03-14 09:05:07", CString(), L"256", L"0.000MB"},
  };
  for (const Case& c : cases) {
    list_.AddMediaFile(&c.alarm);
    EXPECT_EQ(CDlgMediaList::TAB_FILES, list_.GetSelectedTab()) << "back to the file tab";
    // The style bit tells which page is switched on, whether or not the dialog around it is on
    // screen.
    EXPECT_NE(0u, list_.GetFileList()->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(0u, list_.GetLoadList()->GetStyle() & WS_VISIBLE);
    list_.SelectTab(CDlgMediaList::TAB_DOWNLOADS);
  }
  ASSERT_EQ(3, Files().GetItemCount());
  for (int n = 0; n < 3; ++n) {
    // The last file added is on top, so row 0 is compared with case 2 and row 2 with case 0.
    const Case& c = cases[2 - n];
    SCOPED_TRACE(n);
    EXPECT_EQ(c.time, Files().GetItemText(n, 0));
    EXPECT_EQ(c.type, Files().GetItemText(n, 1));
    EXPECT_EQ(L"42001", Files().GetItemText(n, 2));
    EXPECT_EQ(c.channel, Files().GetItemText(n, 3));
    EXPECT_EQ(LangText(84550), Files().GetItemText(n, 4));
    EXPECT_EQ(c.size, Files().GetItemText(n, 5));
    EXPECT_EQ(CString(c.alarm.szImgFile), Files().GetItemText(n, 6));
    // The item data points to the record behind the row. Its address must differ from the case's
    // while its bytes match, since the caller's alarm may be gone later.
    const auto* kept = reinterpret_cast<const _GPSVehicleAlarm*>(Files().GetItemData(n));
    ASSERT_NE(nullptr, kept);
    EXPECT_NE(&c.alarm, kept) << "the list keeps its own copy";
    EXPECT_EQ(0, std::memcmp(&c.alarm, kept, sizeof(c.alarm)));
  }
  list_.SelectTab(7);
  EXPECT_EQ(CDlgMediaList::TAB_DOWNLOADS, list_.GetSelectedTab()) << "an unknown tab changes nothing";
}

TEST_F(MediaListTest, TheDownloadDescribesTheFileOnTheStorageServer) {
  const _GPSVehicleAlarm alarm = MediaAlarm("/record/42001/x.264", 2, 5000, 2, 1, PackedTime(2026, 3, 14, 9, 5, 7));
  RecFileInfo file{};
  // Fills the target with a pattern, so a field that is left alone can be told from one that is
  // set to zero.
  std::memset(&file, 0x5A, sizeof(file));
  CDlgMediaListLoad::DescribeMediaFile(alarm, &file);
  EXPECT_STREQ("/record/42001/x.264", file.name);
  EXPECT_EQ(22, file.pictureNumber);
  // The alarm's source type ends up in alarmBits, while recordType receives the file type; the
  // differing inputs 1 and 2 would reveal a mix-up.
  EXPECT_EQ(1, file.alarmBits);
  EXPECT_EQ(2026, file.year);
  EXPECT_EQ(3, file.month);
  EXPECT_EQ(14, file.day);
  EXPECT_EQ(9 * 3600 + 5 * 60 + 7, file.beginSecond);
  // An alarm carries a single time, so the file begins and ends at the same second.
  EXPECT_EQ(file.beginSecond, file.endSecond);
  EXPECT_STREQ("42001", file.devIdno);
  EXPECT_EQ(5000, file.fileSize);
  EXPECT_EQ(2, file.recordType) << "the file type";
  EXPECT_EQ(2, file.location) << "the storage server";
  int passed = 0;
  // Copied out as bytes, because reserved is raw storage that holds the alarm's first parameter at
  // its start.
  std::memcpy(&passed, file.reserved, sizeof(passed));
  EXPECT_EQ(11, passed);
  EXPECT_EQ(0x5A5A5A5A, file.channel) << "not written";

  // A picture gets a name built from its time, whatever its path. Other files keep the last part
  // of the path, after either kind of slash, with colons turned into dashes because Windows does
  // not allow them in file names. A last part of two dots gives no name, so a path cannot lead out
  // of the folder, and neither does file type 4.
  struct Case {
    _GPSVehicleAlarm alarm;
    const wchar_t* name;
  } cases[] = {
      {MediaAlarm("/p/a.jpg", 1, 10, 2, 1, PackedTime(2026, 3, 4, 5, 6, 7)), L"J20260304-050607130.JPG"},
      {MediaAlarm("/rec/CH1_10:00:00.264", 2, 10), L"CH1_10-00-00.264"},
      {MediaAlarm("D:\\rec\\day\\sound.wav", 9, 10), L"sound.wav"},
      {MediaAlarm("/rec/../..", 2, 10), L""},
      {MediaAlarm("/log/x.txt", 4, 10), L""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, CDlgMediaListLoad::MakeMediaFileName(c.alarm)) << c.alarm.szImgFile;
}

TEST_F(MediaListTest, ADoubleClickedFileIsDownloadedIntoItsVehiclesDayAndOpened) {
  const RecFileInfo picture = TodaysPicture();
  // An empty name would mean that the device has no picture for channel 0, and the rest of the
  // test would prove nothing.
  ASSERT_NE(0, picture.name[0]);
  const _GPSVehicleAlarm alarm = AlarmFor(picture);
  list_.AddMediaFile(&alarm);
  DoubleClickFile(0);
  EXPECT_EQ(CDlgMediaList::TAB_DOWNLOADS, list_.GetSelectedTab());
  qt::PumpUntilIdle();
  ASSERT_EQ(1, Loads().GetItemCount());
  // Both lists point to the same record, which is how a later download of it can find the row it
  // already has.
  EXPECT_EQ(Files().GetItemData(0), Loads().GetItemData(0)) << "one record for both rows";
  EXPECT_EQ(LangText(84551), Loads().GetItemText(0, 7));
  WaitForDownload();
  EXPECT_EQ(LangText(27038), Loads().GetItemText(0, 0));
  EXPECT_EQ(L"100%", Loads().GetItemText(0, 4));
  const CString local = Load()->GetLocalPath();
  CString shown = local;
  // The stored path uses backslashes while the row uses forward slashes, so the two are compared
  // only after this replacement.
  shown.Replace(L'\\', L'/');
  EXPECT_EQ(shown, Loads().GetItemText(0, 8)) << "the row names the file as this computer does";
  char date[16];
  std::snprintf(date, sizeof(date), "%04d-%02d-%02d", picture.year, picture.month, picture.day);
  // The folder is made up of the vehicle's name with its device number, then the day of the file;
  // the J begins a picture's generated name.
  EXPECT_NE(-1, local.Find(CString(L"R42(42001)\\") + CString(date) + L"\\J")) << CStringA(local).GetString();
  const fs::path written = OnDisk(local);
  ASSERT_TRUE(fs::exists(written));
  EXPECT_GT(fs::file_size(written), 0u);
  ASSERT_EQ(1u, opened_.size());
  EXPECT_EQ(local, opened_[0].path);
  EXPECT_EQ(STRELL_FILE_PICTURE, opened_[0].fileType);

  // Downloading it again: a new row, finished at once, nothing fetched.
  SelectFileRow(0);
  // This time the file is already on disk, so one round of messages is enough and no download may
  // be running after it.
  list_.GetFileList()->SendMessage(WM_COMMAND, CDlgMediaListFile::ID_MEDIA_DOWNLOAD);
  qt::PumpUntilIdle();
  EXPECT_FALSE(Load()->IsDownloading());
  EXPECT_EQ(1, Loads().GetItemCount()) << "the record has its row";
  EXPECT_EQ(1u, opened_.size()) << "a download alone opens nothing";
}

TEST_F(MediaListTest, OpeningAFileWithoutARowFetchesItQuietlyThenOpensIt) {
  const _GPSVehicleAlarm alarm = AlarmFor(TodaysPicture());
  list_.AddMediaFile(&alarm);
  SelectFileRow(0);
  // The open command, unlike a double click, adds no row to the download list, so the recorded
  // opener call is the sign that the fetch succeeded.
  list_.GetFileList()->SendMessage(WM_COMMAND, CDlgMediaListFile::ID_MEDIA_OPEN);
  WaitForDownload();
  EXPECT_EQ(0, Loads().GetItemCount());
  ASSERT_EQ(1u, opened_.size());
  EXPECT_TRUE(fs::exists(OnDisk(opened_[0].path)));
}

TEST_F(MediaListTest, AFileTheServerLacksIsMarkedFailedAndLeavesNoFile) {
  // A path that the server does not have: the download starts normally and fails only when the
  // file is asked for.
  const _GPSVehicleAlarm alarm = MediaAlarm("/record/42001/2000-01-01/CH1_000000.264", 2, 100);
  list_.AddMediaFile(&alarm);
  DoubleClickFile(0);
  WaitForDownload();
  ASSERT_EQ(1, Loads().GetItemCount());
  EXPECT_EQ(LangText(27037), Loads().GetItemText(0, 0));
  // The row still names the intended target, which makes it possible to check that no partial file
  // stayed behind.
  EXPECT_FALSE(fs::exists(OnDisk(Loads().GetItemText(0, 8))));
  EXPECT_TRUE(opened_.empty());
}

TEST_F(MediaListTest, MenusActOnTheSelectedRowOnly) {
  qt::ModalScript script;
  // Right-click on the empty file list: the menu shows, its item does nothing.
  script.AnswerMenu(CDlgMediaListFile::ID_MEDIA_DOWNLOAD);
  NMHDR click{Files().GetSafeHwnd(), CDlgMediaListFile::IDC_LIST, static_cast<UINT>(NM_RCLICK)};
  list_.GetFileList()->SendMessage(WM_NOTIFY, CDlgMediaListFile::IDC_LIST, reinterpret_cast<LPARAM>(&click));
  qt::PumpUntilIdle();
  EXPECT_EQ(1u, script.Shown().size());
  EXPECT_EQ(CDlgMediaList::TAB_FILES, list_.GetSelectedTab());
  EXPECT_EQ(0, Loads().GetItemCount());
  EXPECT_FALSE(Load()->IsDownloading());
  // The download list's "open file" on its selected row opens the fetched file.
  const _GPSVehicleAlarm alarm = AlarmFor(TodaysPicture());
  list_.AddMediaFile(&alarm);
  DoubleClickFile(0);
  WaitForDownload();
  // The double click has already opened the file once; clearing the notes leaves only what the
  // menu does.
  opened_.clear();
  Loads().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  script.AnswerMenu(CDlgMediaListLoad::ID_MEDIA_OPEN_FILE);
  NMHDR loadClick{Loads().GetSafeHwnd(), CDlgMediaListLoad::IDC_LIST, static_cast<UINT>(NM_RCLICK)};
  Load()->SendMessage(WM_NOTIFY, CDlgMediaListLoad::IDC_LIST, reinterpret_cast<LPARAM>(&loadClick));
  qt::PumpUntilIdle();
  ASSERT_EQ(1u, opened_.size());
  // The menu must open the fetched local copy, not the path on the server that the alarm named.
  EXPECT_EQ(Load()->GetLocalPath(), opened_[0].path);
}

TEST_F(MediaListTest, ClosingOnlyHidesTheList) {
  list_.ShowWindow(SW_SHOW);
  // IDCANCEL is what the close button and Escape send. The window has to survive it, so that the
  // lists keep their rows for the next time.
  list_.SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_FALSE(list_.IsWindowVisible());
  EXPECT_TRUE(list_.GetSafeHwnd() != nullptr);
}

// The modal download window around one file: a failure that asks for
// another try (-4) gets one; any other failure, or a second one, cancels.
class DownloadWindow : public CDlgDownload {
 public:
  explicit DownloadWindow(std::vector<int> failures) : m_failures(std::move(failures)) {}

 protected:
  BOOL OnInitDialog() override {
    // The base class runs first, because it starts the download that the failures below interrupt.
    const BOOL result = CDlgDownload::OnInitDialog();
    // Sent at once, while the download is still connecting: a posted failure could
    // come after the first try had already finished and posted its end.
    for (int code : m_failures) SendMessage(WM_DOWNLOAD_FILE_MSG, STRELL_FILE_MSG_FAILED, code);
    return result;
  }

 private:
  std::vector<int> m_failures;
};

TEST_F(MediaListTest, TheModalDownloadEndsWithTheFileOrCancelled) {
  const RecFileInfo picture = TodaysPicture();
  struct Case {
    std::vector<int> failures;
    INT_PTR result;
  } cases[] = {{{}, IDOK}, {{-4}, IDOK}, {{-4, -4}, IDCANCEL}, {{-9}, IDCANCEL}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // A separate target for each case, so that a file from an earlier success cannot pass for the
    // result of a later one.
    const fs::path target = folder_ / ("modal" + std::to_string(n++) + ".jpg");
    CDownFile download(STRELL_FILE_PICTURE);
    DownloadWindow window(c.failures);
    window.SetDownFile(&download, picture, CString(target.wstring().c_str()));
    EXPECT_EQ(c.result, window.DoModal());
    // Checks both directions: success leaves the file in place, and a cancelled download leaves
    // nothing under that name.
    EXPECT_EQ(c.result == IDOK, fs::exists(target));
  }
  // A download that cannot start says so and cancels.
  qt::ModalCloser closer;
  // The tip is modal and appears inside DoModal, so its closing has to be arranged before.
  closer.CloseNext(IDOK);
  CDownFile download(STRELL_FILE_PICTURE);
  CDlgDownload window;
  // The folder in this path was never created, so the target file cannot be opened for writing and
  // the download fails before it begins.
  window.SetDownFile(&download, picture, CString((folder_ / "no-folder" / "x.jpg").wstring().c_str()));
  EXPECT_EQ(IDCANCEL, window.DoModal());
  EXPECT_EQ(1, closer.Closed()) << "the tip was shown";
}

}  // namespace

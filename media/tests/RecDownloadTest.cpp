#include <gtest/gtest.h>

#include <afxcmn.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DlgPaneView.h"
#include "DlgRecPlayback.h"
#include "DlgRecPlaybackControl.h"
#include "DlgRecSearch.h"
#include "DlgRecSearchInfo.h"
#include "DlgTimeRange.h"
#include "Language.h"
#include "LocalPlayback.h"
#include "MediaSimFixture.h"
#include "MenuCommandIds.h"
#include "PVFrameWnd.h"
#include "PicturePlayback.h"
#include "RecDownloadItem.h"
#include "RecDownloadList.h"
#include "RecFileItem.h"
#include "Search.h"
#include "StringHelpers.h"
#include "TextHelpers.h"
#include "xUtility.h"
#include "UnitText.h"
#include "VehicleBase.h"
#include "qt/MessageRecorder.h"
#include "qt/ModalCloser.h"
#include "qt/ModalScript.h"
#include "qt/ProcessRecorder.h"
#include "qt/Pump.h"

namespace fs = std::filesystem;

namespace {

// How long a local recording may take to read through its pictures (to count them before
// it plays, or again up to a seek's key picture): seconds under ThreadSanitizer on a busy
// machine.
constexpr int kCountingMs = 90000;

// Narrows the time range dialog that opens next to its first `g_spanSeconds`
// seconds in the format at `g_formatIndex`, and confirms it.
int g_spanSeconds = 0;
int g_formatIndex = 0;
int g_spansChosen = 0;
BOOL CALLBACK ChooseSpan(HWND window, LPARAM) {
  HWND end = GetDlgItem(window, CDlgTimeRange::IDC_END);
  HWND begin = GetDlgItem(window, CDlgTimeRange::IDC_BEGIN);
  if (end == nullptr || begin == nullptr) return TRUE;
  SYSTEMTIME at{};
  SendMessageW(begin, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&at));
  const int second = at.wHour * 3600 + at.wMinute * 60 + at.wSecond + g_spanSeconds;
  at.wHour = static_cast<WORD>(second / 3600);
  at.wMinute = static_cast<WORD>(second / 60 % 60);
  at.wSecond = static_cast<WORD>(second % 60);
  SendMessageW(end, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&at));
  SendMessageW(GetDlgItem(window, CDlgTimeRange::IDC_FORMAT), CB_SETCURSEL, static_cast<WPARAM>(g_formatIndex), 0);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(CDlgTimeRange::IDC_CONFIRM, BN_CLICKED), 0);
  ++g_spansChosen;
  return FALSE;
}
void CALLBACK ChooseSpanTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  const int before = g_spansChosen;
  EnumThreadWindows(GetCurrentThreadId(), ChooseSpan, 0);
  if (g_spansChosen > before) KillTimer(nullptr, timer);
}

int DecodeNothing(const wchar_t*, const wchar_t*, int) { return 0; }
int DecodeFails(const wchar_t*, const wchar_t*, int) { return 1; }

class RecDownloadTest : public MediaSimFixture {
 protected:
  void SetUp() override {
    MediaSimFixture::SetUp();
    folder_ = fs::temp_directory_path() / ("rec42c-down-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    config_ = CConfigSelvoINI::GetInstance();
    oldDownPath_ = config_->GetDownPath();
    config_->SetDownPath(CString(folder_.wstring().c_str()) + L"/");
    ASSERT_NE(RecordVehicle(), nullptr);
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 800),
                                 nullptr, 0));
    ASSERT_TRUE(pane_.Create(CDlgRecSearch::IDD, &parent_));
    pane_.MoveWindow(0, 0, 1100, 700);
    pane_.ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
    results_ = pane_.GetSearchInfo();
  }
  void TearDown() override {
    pane_.DestroyWindow();
    parent_.DestroyWindow();
    qt::PumpUntilIdle();
    config_->SetDownPath(oldDownPath_);
    fs::remove_all(folder_);
  }

  // Today's files of the type as file-list rows, in search order.
  void ListFiles(int fileType) {
    for (const RecFileInfo& info : DeviceFiles(fileType)) {
      auto* item = new RecFileItem{};
      item->info = info;
      item->nFileType = fileType;
      item->nLocation = REC_LOC_DEVICE;
      results_->SendMessage(WM_REC_SEARCH_FILE, reinterpret_cast<WPARAM>(item), 0);
    }
  }
  void SelectFiles(std::initializer_list<int> rows) {
    CListCtrl& list = results_->GetFileList();
    list.SetItemState(-1, 0, LVIS_SELECTED);
    for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  void SelectDownloads(std::initializer_list<int> rows) {
    CListCtrl& list = results_->GetDownloadList();
    list.SetItemState(-1, 0, LVIS_SELECTED);
    for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  RecDownloadItem* Download(int row) { return results_->GetDownloadList().GetRowItem(row); }
  CString DownText(int row, int column) { return results_->GetDownloadList().GetItemText(row, column); }
  bool AllSettled() {
    for (int row = 0; row < results_->GetDownloadList().GetItemCount(); ++row) {
      const int state = Download(row)->nState;
      if (state == REC_DOWN_WAITING || state == REC_DOWN_RUNNING) return false;
    }
    return true;
  }
  void DownloadToEnd() { ASSERT_TRUE(qt::PumpUntil([&] { return AllSettled(); })); }
  // The first recording of the list downloaded whole.
  void DownloadFirstRecording() {
    ListFiles(REC_FILE_RECORDING);
    qt::ModalCloser closer;
    closer.CloseNext(CDlgTimeRange::IDC_CONFIRM);
    SelectFiles({0});
    results_->DownloadSelected(0);
    DownloadToEnd();
    ASSERT_EQ(Download(0)->nState, REC_DOWN_FINISHED);
  }
  // The first recording downloaded whole, then played from the disk.
  void PlayFirstDownload() {
    ASSERT_NO_FATAL_FAILURE(DownloadFirstRecording());
    SelectDownloads({0});
    results_->OnDownListCommand(ID_REC_PLAY_LOCAL);
  }
  static std::uintmax_t SizeOf(const CString& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(NativeOf(path), error);
    return error ? 0 : size;
  }
  static fs::path NativeOf(CString path) {
    path.Replace(L'\\', L'/');
    return fs::path(path.GetString());
  }
  CString DayFolder() {
    const std::tm today = Today();
    CString day;
    day.Format(L"%04d-%02d-%02d", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    return CString(folder_.wstring().c_str()) + L"/R42(42001)\\" + day + L"\\";
  }

  fs::path folder_;
  CConfigSelvoINI* config_ = nullptr;
  CString oldDownPath_;
  CWnd parent_;
  CDlgRecSearch pane_;
  CDlgRecSearchInfo* results_ = nullptr;
};

TEST_F(RecDownloadTest, SelectedFilesDownloadOneAtATimeIntoTheVehiclesDayFolder) {
  ListFiles(REC_FILE_PICTURE);
  SelectFiles({0, 1, 2});
  results_->DownloadSelected(0);
  EXPECT_EQ(results_->GetViewMode(), CDlgRecSearchInfo::VIEW_DOWNLOADS);
  ASSERT_EQ(results_->GetDownloadList().GetItemCount(), 3);
  EXPECT_EQ(Download(0)->nState, REC_DOWN_RUNNING);
  EXPECT_EQ(DownText(0, 0), LangText(27036));
  for (int row : {1, 2}) {
    EXPECT_EQ(Download(row)->nState, REC_DOWN_WAITING) << row;
    EXPECT_EQ(DownText(row, 0), LangText(27071)) << row;
  }
  DownloadToEnd();
  for (int row = 0; row < 3; ++row) {
    const RecDownloadItem* item = Download(row);
    const RecFileItem* found = results_->GetRowItem(row);
    EXPECT_EQ(item->nState, REC_DOWN_FINISHED) << row;
    EXPECT_EQ(DownText(row, 0), LangText(27038)) << row;
    EXPECT_EQ(DownText(row, CRecDownloadList::COL_PROGRESS), L"100%") << row;
    EXPECT_EQ(DownText(row, CRecDownloadList::COL_RATE), L"") << row;
    CString name = results_->GetFileList().GetItemText(row, 6);
    EXPECT_EQ(item->strLocalPath, DayFolder() + name.Mid(name.ReverseFind(L'/') + 1)) << row;
    EXPECT_EQ(SizeOf(item->strLocalPath), static_cast<std::uintmax_t>(found->info.fileSize)) << row;
    EXPECT_EQ(DownText(row, CRecDownloadList::COL_SIZE), FormatMegabytes(found->info.fileSize)) << row;
  }
  EXPECT_FALSE(results_->IsDownloading());
}

// What the client downloaded is found again by a search of the local disk,
// with the time of day its name gives.
TEST_F(RecDownloadTest, ALocalDiskSearchFindsTheDownloadedRecording) {
  ASSERT_NO_FATAL_FAILURE(DownloadFirstRecording());
  const RecDownloadItem* download = Download(0);
  const RecFileInfo& remote = download->file.info;

  qt::MessageRecorder owner;
  std::unique_ptr<CSearch> search(CreateRecSearch(REC_LOC_LOCAL_DISK, REC_FILE_RECORDING));
  search->SetOwner(owner.hwnd());
  ASSERT_EQ(search->Search(L"42001", -1, -1, remote.year, remote.month, remote.day, 0, 86399, 0), 0);
  // The search reads the whole download to find its length: seconds in a sanitizer build.
  ASSERT_TRUE(qt::PumpUntil([&] { return owner.Count(WM_REC_SEARCH_MSG) > 0; }, 120000));
  std::vector<RecFileInfo> found;
  for (const auto& message : owner.MessagesOf(WM_REC_SEARCH_FILE)) {
    std::unique_ptr<RecFileInfo> file(reinterpret_cast<RecFileInfo*>(message.wParam));
    found.push_back(*file);
  }
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(NativeOf(AnsiToCString(found[0].name)), NativeOf(download->strLocalPath));
  EXPECT_EQ(found[0].channel, remote.channel);
  EXPECT_EQ(found[0].beginSecond, remote.beginSecond);
  EXPECT_GT(found[0].endSecond, found[0].beginSecond);
}

// The local disk names its files in the ANSI code page, the remote searches
// in UTF-8: both list a Chinese plate whole.
TEST_F(RecDownloadTest, LocalAndRemoteNamesKeepAChinesePlateWhole) {
  const std::wstring local = L"/d/DOWNLOAD_FILE/\u6caaA00073(73)/2026-01-02/CH1.mp4";
  const std::wstring remote = L"/record/\u6caaA00073/CH1.mp4";
  const struct {
    int location;
    std::string name;
    std::wstring shown;
  } cases[] = {{REC_LOC_LOCAL_DISK, xWcharToAnsi(local.c_str()), local},
               {REC_LOC_DEVICE, xWStringToUtf8(remote), remote}};
  for (const auto& c : cases) {
    auto* item = new RecFileItem{};
    std::strncpy(item->info.name, c.name.c_str(), sizeof(item->info.name) - 1);
    item->nFileType = REC_FILE_RECORDING;
    item->nLocation = c.location;
    results_->SendMessage(WM_REC_SEARCH_FILE, reinterpret_cast<WPARAM>(item), 0);
    int row = 0;
    while (row < results_->GetFileList().GetItemCount() && results_->GetRowItem(row) != item) ++row;
    EXPECT_EQ(std::wstring(results_->GetFileList().GetItemText(row, 6).GetString()), c.shown) << c.location;
  }
}

// A computer without a program for pictures shows a downloaded picture in
// the playback view; with one, the shell opens it.
TEST_F(RecDownloadTest, PlayOpensADownloadedPicture) {
  ListFiles(REC_FILE_PICTURE);
  SelectFiles({0});
  results_->DownloadSelected(0);
  DownloadToEnd();
  ASSERT_EQ(Download(0)->nState, REC_DOWN_FINISHED);
  CPVFrameWnd* cell = pane_.GetPlayback()->GetPaneView()->GetCell(0);
  ASSERT_NE(cell, nullptr);
  for (const bool shellOpens : {true, false}) {
    SCOPED_TRACE(shellOpens ? "the shell opens it" : "no program for pictures");
    qt::ProcessRecorder launches;
    launches.SetStartsSucceed(shellOpens);
    SelectDownloads({0});
    results_->OnDownListCommand(ID_REC_PLAY_LOCAL);
    qt::PumpUntilIdle();
    ASSERT_EQ(launches.Launches().size(), 1u);
    EXPECT_EQ(launches.Launches()[0].argv.front(), "xdg-open");
    EXPECT_EQ(cell->GetMode() == CELL_MODE_PICTURE, !shellOpens);
  }
  EXPECT_TRUE(cell->GetPictureHolder()->HasPicture());
}

TEST_F(RecDownloadTest, AFileAlreadyOnDiskFinishesAtOnceBesideTheRunningDownload) {
  ListFiles(REC_FILE_PICTURE);
  SelectFiles({0});
  results_->DownloadSelected(0);
  DownloadToEnd();
  qt::ModalCloser closer;
  closer.CloseNext(IDNO);
  SelectDownloads({0});
  results_->OnDownListCommand(ID_REC_DOWN_DELETE);
  ASSERT_EQ(results_->GetDownloadList().GetItemCount(), 0);

  SelectFiles({1});
  results_->DownloadSelected(0);
  const RecDownloadItem* running = results_->GetCurrentDownload();
  ASSERT_TRUE(results_->IsDownloading());
  SelectFiles({0});
  results_->DownloadSelected(0);
  ASSERT_EQ(results_->GetDownloadList().GetItemCount(), 2);
  EXPECT_EQ(Download(1)->nState, REC_DOWN_FINISHED);
  EXPECT_EQ(DownText(1, 0), LangText(27038));
  EXPECT_EQ(DownText(1, CRecDownloadList::COL_PROGRESS), L"100%");
  EXPECT_EQ(results_->GetCurrentDownload(), running) << "the running download goes on";
  EXPECT_EQ(Download(0)->nState, REC_DOWN_RUNNING);
  DownloadToEnd();
}

TEST_F(RecDownloadTest, AFileQueuedTwiceKeepsOneRow) {
  ListFiles(REC_FILE_PICTURE);
  SelectFiles({0, 1});
  results_->DownloadSelected(0);
  SelectFiles({1, 2});
  results_->DownloadSelected(0);
  EXPECT_EQ(results_->GetDownloadList().GetItemCount(), 3);
  DownloadToEnd();
}

TEST(RecDuplicatesNoticeTest, ListsAtMostThreeNames) {
  std::vector<RecFileItem> files(4);
  for (size_t i = 0; i < files.size(); ++i) {
    std::snprintf(files[i].info.name, sizeof(files[i].info.name), "/record/1/CH%zu_000000.264", i + 1);
    files[i].nFileType = REC_FILE_RECORDING;
  }
  const CString head = L"\r" + LangText(39782) + L":\r";
  struct Case {
    size_t count;
    const wchar_t* names;
  } cases[] = {
      {1, L"CH1_000000.264\r\n"},
      {3, L"CH1_000000.264\r\nCH2_000000.264\r\nCH3_000000.264\r\n...\r\n"},
      {4, L"CH1_000000.264\r\nCH2_000000.264\r\nCH3_000000.264\r\n...\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<RecFileItem*> list;
    for (size_t i = 0; i < c.count; ++i) list.push_back(&files[i]);
    EXPECT_EQ(CDlgRecSearchInfo::MakeDuplicatesNotice(list), head + c.names + LangText(27070)) << c.count;
  }
  EXPECT_EQ(CDlgRecSearchInfo::MakeDuplicatesNotice({}), L"");
}

TEST_F(RecDownloadTest, LibraryMessagesOfTheRunningDownload) {
  ListFiles(REC_FILE_PICTURE);
  CString failed;
  failed.Format(L"%s(%s)", LangText(27037).GetString(), GetErrorCodeText(5).GetString());
  struct Case {
    const char* what;
    WPARAM code;
    LPARAM param;
    int state;
    const wchar_t* progress;
    CString stateText;
  } cases[] = {
      {"progress past the size", 4, 1 << 30, REC_DOWN_RUNNING, L"100.00%", LangText(27036)},
      {"negative progress", 4, -5, REC_DOWN_RUNNING, L"0.00%", LangText(27036)},
      {"code 1 with 63 is the end", 1, 63, REC_DOWN_FINISHED, L"100%", LangText(27038)},
      {"code 1 fails", 1, 5, REC_DOWN_FAILED, L"", failed},
      {"other codes", 7, 0, REC_DOWN_RUNNING, L"", LangText(27036)},
  };
  int row = 0;
  for (const auto& c : cases) {
    SelectFiles({row});
    results_->DownloadSelected(0);
    ASSERT_EQ(Download(row)->nState, REC_DOWN_RUNNING) << c.what;
    results_->SendMessage(CDlgRecSearchInfo::WM_REC_DOWNLOAD_MSG, c.code, c.param);
    EXPECT_EQ(Download(row)->nState, c.state) << c.what;
    EXPECT_EQ(DownText(row, CRecDownloadList::COL_PROGRESS), c.progress) << c.what;
    EXPECT_EQ(DownText(row, 0), c.stateText) << c.what;
    DownloadToEnd();
    ++row;
  }
}

TEST_F(RecDownloadTest, StopAndContinueMoveTheQueueOn) {
  ListFiles(REC_FILE_PICTURE);
  SelectFiles({0, 1});
  results_->DownloadSelected(0);
  SelectDownloads({0});
  results_->OnDownListCommand(ID_REC_DOWN_STOP);
  EXPECT_EQ(Download(0)->nState, REC_DOWN_STOPPED);
  EXPECT_EQ(DownText(0, 0), LangText(27049));
  EXPECT_EQ(Download(1)->nState, REC_DOWN_RUNNING) << "the next waiting file starts";
  DownloadToEnd();
  EXPECT_EQ(Download(0)->nState, REC_DOWN_STOPPED);
  results_->OnDownListCommand(ID_REC_DOWN_CONTINUE);
  EXPECT_EQ(Download(0)->nState, REC_DOWN_RUNNING);
  DownloadToEnd();
  EXPECT_EQ(Download(0)->nState, REC_DOWN_FINISHED);
  EXPECT_EQ(SizeOf(Download(0)->strLocalPath), static_cast<std::uintmax_t>(results_->GetRowItem(0)->info.fileSize));
}

TEST_F(RecDownloadTest, DeleteAsksWhetherTheFilesGoToo) {
  // The tip's buttons: OK is its "Yes".
  struct Case {
    int button;
    int rowsLeft;
    bool fileLeft;
  } cases[] = {{IDCANCEL, 1, true}, {IDNO, 0, true}, {IDOK, 0, false}};
  ListFiles(REC_FILE_PICTURE);
  for (const auto& c : cases) {
    SelectFiles({0});
    results_->DownloadSelected(0);
    DownloadToEnd();
    const CString path = Download(0)->strLocalPath;
    ASSERT_GT(SizeOf(path), 0u);
    qt::ModalCloser closer;
    closer.CloseNext(c.button);
    SelectDownloads({0});
    results_->OnDownListCommand(ID_REC_DOWN_DELETE);
    EXPECT_EQ(results_->GetDownloadList().GetItemCount(), c.rowsLeft) << c.button;
    EXPECT_EQ(fs::exists(NativeOf(path)), c.fileLeft) << c.button;
    if (c.rowsLeft > 0) {
      closer.CloseNext(IDNO);
      results_->OnDownListCommand(ID_REC_DOWN_DELETE);
    }
  }
}

TEST_F(RecDownloadTest, TheListMenuOffersWhatTheSelectedRowsAllow) {
  ListFiles(REC_FILE_PICTURE);
  SelectFiles({0, 1, 2});
  results_->DownloadSelected(0);
  SelectDownloads({1});
  results_->OnDownListCommand(ID_REC_DOWN_STOP);
  auto menuOf = [&](std::initializer_list<int> rows) {
    SelectDownloads(rows);
    CMenu menu;
    menu.CreatePopupMenu();
    results_->BuildDownloadListMenu(&menu);
    std::vector<UINT> ids;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) ids.push_back(menu.GetMenuItemID(i));
    return ids;
  };
  EXPECT_EQ(menuOf({0}), (std::vector<UINT>{ID_REC_OPEN_FOLDER, ID_REC_DOWN_STOP, ID_REC_DOWN_DELETE, ID_REC_DOWN_FOLDER}));
  EXPECT_EQ(menuOf({1}),
            (std::vector<UINT>{ID_REC_OPEN_FOLDER, ID_REC_DOWN_CONTINUE, ID_REC_DOWN_DELETE, ID_REC_DOWN_FOLDER}));
  EXPECT_EQ(menuOf({1, 2}), (std::vector<UINT>{ID_REC_OPEN_FOLDER, ID_REC_DOWN_STOP, ID_REC_DOWN_CONTINUE,
                                               ID_REC_DOWN_DELETE, ID_REC_DOWN_FOLDER}));
  DownloadToEnd();
  EXPECT_EQ(menuOf({0}), (std::vector<UINT>{ID_REC_PLAY_LOCAL, ID_REC_OPEN_FOLDER, ID_REC_DOWN_DELETE,
                                            ID_REC_DOWN_FOLDER}));
}

TEST_F(RecDownloadTest, TheFileListMenuFollowsTheRowsKindAndChannels) {
  RecFileItem file{};
  std::strcpy(file.info.devIdno, "42001");
  struct Case {
    const char* what;
    int fileType, location, channelMask;
    std::vector<UINT> ids;  // pop-ups count as -1
  } cases[] = {
      {"local disk", REC_FILE_RECORDING, REC_LOC_LOCAL_DISK, 0, {ID_REC_PLAY_LOCAL, ID_REC_OPEN_FOLDER}},
      {"log", REC_FILE_LOG, REC_LOC_DEVICE, 0, {ID_REC_DOWNLOAD}},
      {"picture", REC_FILE_PICTURE, REC_LOC_DEVICE, 0x3, {ID_REC_DOWNLOAD}},
      {"recording of one channel", REC_FILE_RECORDING, REC_LOC_DEVICE, 0, {ID_REC_DOWNLOAD, ID_REC_PLAY}},
      {"recording of channels 0 and 2", REC_FILE_RECORDING, REC_LOC_STORAGE_SVR, 0x5, {UINT(-1), UINT(-1)}},
  };
  for (const auto& c : cases) {
    file.nFileType = c.fileType;
    file.nLocation = c.location;
    file.info.channelMask = c.channelMask;
    CMenu menu;
    menu.CreatePopupMenu();
    results_->BuildFileListMenu(&menu, file, L"");
    std::vector<UINT> ids;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) ids.push_back(menu.GetMenuItemID(i));
    EXPECT_EQ(ids, c.ids) << c.what;
    if (c.channelMask == 0x5) {
      CMenu* download = menu.GetSubMenu(0);
      ASSERT_NE(download, nullptr);
      CString second;
      download->GetMenuString(1, second, MF_BYPOSITION);
      EXPECT_EQ(second, RecordVehicle()->GetChannelName(2)) << c.what;
    }
  }
}

TEST_F(RecDownloadTest, ARecordingDownloadsWholeOrAsATimeSpan) {
  ListFiles(REC_FILE_RECORDING);
  const RecFileItem& file = *results_->GetRowItem(0);
  qt::ModalCloser closer;
  closer.CloseNext(CDlgTimeRange::IDC_CONFIRM);
  SelectFiles({0});
  results_->DownloadSelected(0);
  ASSERT_EQ(results_->GetDownloadList().GetItemCount(), 1);
  EXPECT_EQ(Download(0)->nMode, REC_DOWN_WHOLE) << "the whole span downloads the file";
  CString name = results_->GetFileList().GetItemText(0, 6);
  EXPECT_EQ(Download(0)->strLocalPath, DayFolder() + name.Mid(name.ReverseFind(L'/') + 1));
  DownloadToEnd();
  EXPECT_EQ(SizeOf(Download(0)->strLocalPath), static_cast<std::uintmax_t>(file.info.fileSize));

  struct Case {
    int formatIndex;
    const wchar_t* extension;
  } cases[] = {{0, L".grec"}, {1, L".mp4"}};
  int row = 1;
  for (const auto& c : cases) {
    g_spanSeconds = 60 * row;
    g_formatIndex = c.formatIndex;
    g_spansChosen = 0;
    SetTimer(nullptr, 0, 30, ChooseSpanTimer);
    results_->DownloadSelected(0);
    ASSERT_EQ(g_spansChosen, 1);
    ASSERT_EQ(results_->GetDownloadList().GetItemCount(), row + 1);
    const RecDownloadItem* span = Download(row);
    EXPECT_EQ(span->nMode, REC_DOWN_SPAN);
    EXPECT_EQ(span->nChosenEnd - span->nChosenBegin, g_spanSeconds);
    EXPECT_EQ(span->strLocalPath.Right(CString(c.extension).GetLength()), c.extension);
    EXPECT_EQ(span->strLocalPath.Find(L"CH01_"), DayFolder().GetLength()) << "named from the span";
    DownloadToEnd();
    EXPECT_EQ(span->nState, REC_DOWN_FINISHED) << c.extension;
    EXPECT_GT(SizeOf(span->strLocalPath), 0u) << c.extension;
    EXPECT_LT(SizeOf(span->strLocalPath), static_cast<std::uintmax_t>(file.info.fileSize)) << c.extension;
    ++row;
  }
  closer.CloseNext(CDlgTimeRange::IDC_CANCEL_RANGE);
  SelectFiles({1});
  results_->DownloadSelected(0);
  EXPECT_EQ(results_->GetDownloadList().GetItemCount(), row) << "a cancelled range queues nothing";
}

TEST_F(RecDownloadTest, ADownloadedRecordingPlaysInThePlaybackWindow) {
  PlayFirstDownload();
  CLocalPlayback* local = pane_.GetPlayback()->GetControl()->GetLocalPlayback();
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->GetPath(), Download(0)->strLocalPath);
  // Feeding starts after the file's pictures are counted, which takes its time under
  // ThreadSanitizer on a busy machine.
  EXPECT_TRUE(qt::PumpUntil([&] { return local->GetPicturesFed() >= 5; }, kCountingMs)) << "pictures reach the decoder";
  EXPECT_TRUE(local->IsPlaying());

  const RecFileItem& remote = *results_->GetRowItem(1);
  pane_.GetPlayback()->PlayFile(&remote, remote.info.channel, 0, remote.info.endSecond);
  EXPECT_FALSE(local->IsPlaying()) << "a remote playback takes the window over";

  const CString path = Download(0)->strLocalPath;
  qt::ModalCloser closer;
  closer.CloseNext(IDOK);
  results_->OnDownListCommand(ID_REC_DOWN_DELETE);
  EXPECT_FALSE(pane_.GetPlayback()->PlayLocalFile(path)) << "a deleted file does not play";
}

// The bar drives a downloaded recording as it drives a remote one: pause,
// a seek to the key picture at or before the slider, stop and play again.
TEST_F(RecDownloadTest, TheBarPausesSeeksAndStopsALocalRecording) {
  using Bar = CDlgRecPlaybackControl;
  PlayFirstDownload();
  Bar* bar = pane_.GetPlayback()->GetControl();
  CLocalPlayback* local = bar->GetLocalPlayback();
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(bar->GetMode(), Bar::MODE_LOCAL);
  EXPECT_EQ(bar->GetState(), Bar::STATE_PLAYING);
  const RecFileInfo& file = Download(0)->file.info;
  const int lengthMs = (file.endSecond - file.beginSecond) * 1000;
  ASSERT_TRUE(qt::PumpUntil([&] { return local->GetLengthMs() > 0; }, kCountingMs));
  EXPECT_EQ(local->GetLengthMs(), lengthMs) << "every picture of the file counted";
  bar->SendMessage(WM_TIMER, Bar::TIMER_POSITION, 0);
  CProSliderCtrl& slider = bar->GetPositionSlider();
  EXPECT_EQ(slider.GetRangeMax(), lengthMs);

  auto press = [&](UINT id) { bar->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
  press(Bar::IDC_PLAY);
  EXPECT_EQ(bar->GetState(), Bar::STATE_PAUSED);
  ASSERT_TRUE(local->IsPaused());
  qt::PumpFor(150);
  const int fed = local->GetPicturesFed();
  qt::PumpFor(200);
  EXPECT_EQ(local->GetPicturesFed(), fed) << "nothing fed while paused";

  slider.SetPos(lengthMs / 2 + 20);
  bar->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider.GetSafeHwnd()));
  EXPECT_TRUE(qt::PumpUntil([&] { return local->GetPlayedMs() == lengthMs / 2; })) << "the key picture before";
  press(Bar::IDC_PLAY);
  EXPECT_EQ(bar->GetState(), Bar::STATE_PLAYING);
  EXPECT_TRUE(qt::PumpUntil([&] { return local->GetPlayedMs() > lengthMs / 2; }, kCountingMs))
      << "goes on from there, the file read again up to the key picture";
  bar->SendMessage(WM_TIMER, Bar::TIMER_POSITION, 0);
  EXPECT_EQ(bar->GetClockText().Left(8), FormatSeconds(slider.GetPos() / 1000));

  press(Bar::IDC_STOP);
  EXPECT_EQ(bar->GetState(), Bar::STATE_STOPPED);
  EXPECT_FALSE(local->IsPlaying());
  press(Bar::IDC_PLAY);
  EXPECT_EQ(bar->GetState(), Bar::STATE_PLAYING) << "play starts the file again";
  EXPECT_TRUE(local->IsPlaying());
  EXPECT_LT(local->GetPlayedMs(), lengthMs / 2);
  press(Bar::IDC_STOP);
}

TEST_F(RecDownloadTest, AnAudioFileIsDecodedIntoItsOutputFolder) {
  ListFiles(REC_FILE_AUDIO);
  struct Case {
    const char* what;
    CDlgRecSearchInfo::DecoderFileProc decoder;
    bool decoded;
  } cases[] = {{"decoded", &DecodeNothing, true}, {"decoder fails", &DecodeFails, false}, {"no decoder", nullptr, false}};
  int row = 0;
  for (const auto& c : cases) {
    results_->SetDecoderFile(c.decoder);
    qt::ModalCloser closer;
    closer.CloseNext(CDlgTimeRange::IDC_CONFIRM);
    SelectFiles({row});
    results_->DownloadSelected(0);
    const CString downloaded = Download(row)->strLocalPath;
    DownloadToEnd();
    const RecDownloadItem* item = Download(row);
    EXPECT_EQ(item->nState, REC_DOWN_FINISHED) << c.what;
    if (c.decoded) {
      EXPECT_EQ(item->strLocalPath, downloaded.Left(downloaded.ReverseFind(L'.')) + L"_output\\") << c.what;
      EXPECT_FALSE(fs::exists(NativeOf(downloaded))) << c.what << ": the coded file goes";
      EXPECT_EQ(DownText(row, CRecDownloadList::COL_PATH), NativeOf(item->strLocalPath).wstring().c_str()) << c.what;
    } else {
      EXPECT_EQ(item->strLocalPath, downloaded) << c.what;
      EXPECT_TRUE(fs::exists(NativeOf(downloaded))) << c.what << ": the download stays";
    }
    ++row;
  }
}

// The download folder of a first start lies on drive C: the list shows the
// folder where the file really is on this computer.
TEST_F(RecDownloadTest, TheListShowsTheRealFolderOfADriveFolder) {
  const char* saved = std::getenv("QORVI_STORAGE_ROOT");
  const std::string savedValue = saved ? saved : "";
  ::setenv("QORVI_STORAGE_ROOT", (folder_ / "drives").c_str(), 1);
  config_->SetDownPath(L"");
  ListFiles(REC_FILE_PICTURE);
  SelectFiles({0});
  results_->DownloadSelected(0);
  DownloadToEnd();
  const CString shown = DownText(0, CRecDownloadList::COL_PATH);
  const CString local = Download(0)->strLocalPath;
  if (saved) {
    ::setenv("QORVI_STORAGE_ROOT", savedValue.c_str(), 1);
  } else {
    ::unsetenv("QORVI_STORAGE_ROOT");
  }
  ASSERT_EQ(Download(0)->nState, REC_DOWN_FINISHED);
  const fs::path folder = folder_ / "drives" / "c" / "GPS_DOWNLOAD" / "DOWNLOAD_FILE" / "";
  EXPECT_EQ(shown.Find(folder.wstring().c_str()), 0) << CStringA(shown).GetString();
  EXPECT_EQ(shown.Find(L'\\'), -1) << CStringA(shown).GetString();
  EXPECT_TRUE(fs::exists(shown.GetString())) << "the shown path is the file";
  EXPECT_EQ(local.Find(L"C:\\GPS_DOWNLOAD\\DOWNLOAD_FILE\\"), 0) << "the stored path keeps its form";
}

TEST_F(RecDownloadTest, AFileOfAnUnknownDeviceFailsAndTheQueueGoesOn) {
  ListFiles(REC_FILE_PICTURE);
  RecFileItem stranger = *results_->GetRowItem(0);
  std::strcpy(stranger.info.devIdno, "99999");
  std::vector<RecFileItem*> duplicates;
  ASSERT_TRUE(results_->AddDownload(&stranger, DayFolder() + L"other\\", 0, duplicates));
  EXPECT_EQ(Download(0)->nState, REC_DOWN_FAILED);
  EXPECT_EQ(DownText(0, 0), LangText(27037));
  SelectFiles({0});
  results_->DownloadSelected(0);
  EXPECT_EQ(Download(1)->nState, REC_DOWN_RUNNING);
  DownloadToEnd();
}

TEST_F(RecDownloadTest, TheDownloadFolderIsChosenInTheFolderBrowser) {
  {
    qt::ModalScript script;
    script.AnswerFolderDialog(L"/srv/rec42c");
    results_->OnDownListCommand(ID_REC_DOWN_FOLDER);
  }
  EXPECT_EQ(config_->GetDownPath(), L"/srv/rec42c\\");
  qt::ModalScript script;
  script.CancelNext();
  results_->OnDownListCommand(ID_REC_DOWN_FOLDER);
  EXPECT_EQ(config_->GetDownPath(), L"/srv/rec42c\\") << "cancelling keeps the folder";
}

TEST(RecDownloadNameTest, LocalNamesOfPicturesAndTimeSpans) {
  RecFileItem picture{};
  picture.info.year = 2026;
  picture.info.month = 3;
  picture.info.day = 9;
  picture.info.beginSecond = 86400 + 3723;
  picture.info.recordType = 1;
  picture.info.channel = 2;
  picture.info.pictureNumber = 7;
  struct Case {
    const char* name;
    const wchar_t* local;
  } cases[] = {
      {"/pic/20260309.picfile", L"J20260309-010203130.JPG"},
      {"/pic/a/12meger.jpg", L"12meger_7.jpg"},
      {"D:\\pic\\CH3_010203.jpg", L"CH3_010203.jpg"},
      {"CH3.PICFILE", L"CH3.PICFILE"},
  };
  for (const auto& c : cases) {
    std::snprintf(picture.info.name, sizeof(picture.info.name), "%s", c.name);
    EXPECT_EQ(CDlgRecSearchInfo::MakePictureFileName(picture), c.local) << c.name;
  }

  RecDownloadItem span;
  span.file.info.year = 2026;
  span.file.info.month = 3;
  span.file.info.day = 9;
  span.file.info.channel = 1;
  span.nChosenBegin = 3600;
  span.nChosenEnd = 3660;
  span.strLocalPath = L"C:\\down\\R1(1)\\2026-03-09\\";
  const CString base = L"C:\\down\\R1(1)\\2026-03-09\\CH02_20260309-010000_20260309-010100_0";
  for (const wchar_t* format : {L".grec", L".GREC", L".mp4", L".avi"}) {
    const CString expected = base + (CString(format).CompareNoCase(L".grec") == 0 ? L".grec" : format);
    EXPECT_EQ(CDlgRecSearchInfo::MakeTimeSpanName(span, format), expected) << format;
  }
}

}  // namespace

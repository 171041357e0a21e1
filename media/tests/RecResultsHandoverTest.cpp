/*
 * Checks what the results list does with a chosen file: play it with its related files, start an
 * FTP task from it, offer track replay, or open a picture. The two plain tests call static
 * functions on names and items and need no window. The fixture tests fill the list by sending
 * heap-allocated items in WM_REC_SEARCH_FILE, find a row by the end of its name and run a menu
 * command on it. The user's rights and the image path live in singletons shared by the whole
 * process, so a test that changes them puts them back.
 */
#include <afxcmn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgFtpTaskAdd.h"
#include "DlgRecPlayback.h"
#include "DlgRecPlaybackControl.h"
#include "DlgRecSearch.h"
#include "DlgRecSearchInfo.h"
#include "Language.h"
#include "MediaSimFixture.h"
#include "MenuCommandIds.h"
#include "RecSearchMsg.h"
#include "UserPrivilegeManger.h"
#include "VehicleBase.h"
#include "qt/ConfigSetting.h"
#include "qt/ProcessRecorder.h"
#include "qt/Pump.h"

namespace fs = std::filesystem;

namespace {

// Builds a device recording of ten minutes: begin second 28800 (08:00:00) gives end second 29400
// (08:10:00). The item starts zeroed and each copy stops one byte short, so a text that is too
// long is cut and still ends in a zero.
RecFileItem Recording(const char* idno, const char* name, int beginSecond) {
  RecFileItem item{};
  std::strncpy(item.info.devIdno, idno, sizeof(item.info.devIdno) - 1);
  std::strncpy(item.info.name, name, sizeof(item.info.name) - 1);
  item.info.beginSecond = beginSecond;
  item.info.endSecond = beginSecond + 600;
  item.nFileType = REC_FILE_RECORDING;
  item.nLocation = REC_LOC_DEVICE;
  return item;
}

// A 32-bit bitmap whose pixels' fourth bytes carry `text`.
std::vector<char> PictureWithText(const std::string& text) {
  constexpr uint32_t kPixels = 54;
  // Two spare pixels follow the text, and their zero fourth bytes end it. "Gate 3" has 6
  // characters, so the file takes 54 + 4 * 8 = 86 bytes.
  std::vector<char> bytes(kPixels + 4 * (text.size() + 2), 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  // Bytes 10 to 13 of a BMP file hold the offset of the pixel data. That offset is not a multiple
  // of four, hence the memcpy instead of a write through a uint32_t pointer.
  std::memcpy(bytes.data() + 10, &kPixels, sizeof(kPixels));
  // Character i goes to byte 54 + 4 * i + 3, so 'G' lands at 57 and 'a' at 61. The three colour
  // bytes of each pixel stay zero.
  for (size_t i = 0; i < text.size(); ++i) bytes[kPixels + 4 * i + 3] = text[i];
  return bytes;
}

// The results window with the JT/T 1078 menus on, in a pane of its own.
class RecResultsHandoverTest : public MediaSimFixture {
 protected:
  void SetUp() override {
    MediaSimFixture::SetUp();
    ASSERT_NE(RecordVehicle(), nullptr);
    // Mode 0 grants every right. The rights outlive a single test, so they are set here and not
    // taken over from whatever ran before.
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 800),
                                 nullptr, 0));
    ASSERT_TRUE(pane_.Create(CDlgRecSearch::IDD, &parent_));
    pane_.MoveWindow(0, 0, 1100, 700);
    // The pane owns this window. The pointer is fetched after Create and is not to be used once
    // TearDown has destroyed the pane.
    results_ = pane_.GetSearchInfo();
  }
  // The child goes before its parent, and the last pump handles messages still queued while the
  // window objects exist.
  void TearDown() override {
    pane_.DestroyWindow();
    parent_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  // Each item is handed over with its message and not deleted here. SendMessage returns after the
  // window has handled it, so the rows can be looked up at once.
  void ListDeviceRecordings() {
    for (const RecFileInfo& info : SearchTodaysFiles(REC_FILE_RECORDING, -1)) {
      auto* item = new RecFileItem{};
      item->info = info;
      item->nFileType = REC_FILE_RECORDING;
      item->nLocation = REC_LOC_DEVICE;
      results_->SendMessage(WM_REC_SEARCH_FILE, reinterpret_cast<WPARAM>(item), 0);
    }
  }
  // Gives the first row whose name ends in the text, or -1. It reads the row's item without a null
  // check, so use it on searched files only: rows of local pictures have no item.
  int RowOf(const char* nameEnd) {
    for (int row = 0; row < results_->GetFileList().GetItemCount(); ++row) {
      const std::string name = results_->GetRowItem(row)->info.name;
      if (name.size() >= std::strlen(nameEnd) && name.ends_with(nameEnd)) return row;
    }
    return -1;
  }

  // Being the first member, the setting is in force before the windows are created and is
  // destroyed after them.
  qt::ConfigValue dbMenu_{L"CUSTOM", L"IS_OPEN_DB_MENU", 1, 0};
  CWnd parent_;
  CDlgRecSearch pane_;
  CDlgRecSearchInfo* results_ = nullptr;
};

// A name counts only with its leading slash: the last case is the first one's text without it, and
// is refused. The parts are storage, resource, stream, channel, alarm mask, begin and end, split
// at dashes. An empty, non-numeric or too large number reads as 0, except that an empty channel
// reads as 1.
TEST(RecFileNameTest, TheNameOfAFileOnAJtt1078ServerTellsItsTask) {
  struct Case {
    const char* name;
    bool parsed;
    int storage, resource, stream, channel;
    // The mask is written as hex byte pairs, lowest byte first: 0100000000000000 is 0x1, and
    // ff00000000000080 is 0x80000000000000ff.
    uint64_t mask;
    // A moment needs all 14 digits. The third name's begin has 13 and stays zero, while its end is
    // still read and gives minute 15.
    WORD beginYear, beginHour, endMinute;
  } cases[] = {
      {"/S1-2-1-1-3-0100000000000000-20261215080000-20261215081500/a.264", true, 2, 1, 1, 3, 0x1, 2026, 8, 15},
      {"/S1-----ff00000000000080-20261215080000-20261215081500/a", true, 0, 0, 0, 1, 0x80000000000000ffULL, 2026, 8,
       15},
      {"/S1-x-99999999999-1-2-01-2026121508000-20261215081500/a", true, 0, 0, 1, 2, 0x1, 0, 0, 15},
      {"/record/42001/2026-12-15/CH1_080000.264", false, 0, 0, 0, 1, 0, 0, 0, 0},
      {"S1-2-1-1-3-01-20261215080000-20261215081500", false, 0, 0, 0, 1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // A new struct for each name, so nothing carries over. The refused names therefore show the
    // defaults: channel 1 and zero elsewhere.
    RecFileNameFields fields;
    EXPECT_EQ(CDlgRecSearchInfo::ParseRecFileName(c.name, &fields), c.parsed) << c.name;
    EXPECT_EQ(fields.nStorage, c.storage) << c.name;
    EXPECT_EQ(fields.nResource, c.resource) << c.name;
    EXPECT_EQ(fields.nStream, c.stream) << c.name;
    EXPECT_EQ(fields.nChannel, c.channel) << c.name;
    EXPECT_EQ(fields.uAlarmMask, c.mask) << c.name;
    EXPECT_EQ(fields.stBegin.wYear, c.beginYear) << c.name;
    EXPECT_EQ(fields.stBegin.wHour, c.beginHour) << c.name;
    EXPECT_EQ(fields.stEnd.wMinute, c.endMinute) << c.name;
  }
}

// Device and name are compared without regard to case, and the names must have the same length and
// differ in at most one place. CH1_080005 against CH1_080000 is one place and 5 s, so it passes;
// CH2_080001 begins only 1 s later but differs in two places.
TEST(RecFileNameTest, RelatedFilesAreTheSameMomentOfTheSameDevice) {
  const RecFileItem selected = Recording("dev1", "/rec/CH1_080000.264", 28800);
  // Apart from its type this item equals the related file of the second case, so the type alone
  // must turn it down.
  RecFileItem picture = Recording("dev1", "/rec/CH2_080000.264", 28800);
  picture.nFileType = REC_FILE_PICTURE;
  struct Case {
    const char* what;
    RecFileItem other;
    bool related;
  } cases[] = {
      {"itself", selected, true},
      {"another channel, IDNO in other case", Recording("DEV1", "/rec/CH2_080000.264", 28800), true},
      {"name differing only in case", Recording("dev1", "/REC/ch1_080000.264", 28800), true},
      {"5 s later", Recording("dev1", "/rec/CH1_080005.264", 28805), true},
      {"6 s earlier", Recording("dev1", "/rec/CH2_075954.264", 28794), false},
      {"another device", Recording("dev2", "/rec/CH2_080000.264", 28800), false},
      {"two places differ", Recording("dev1", "/rec/CH2_080001.264", 28801), false},
      {"longer name", Recording("dev1", "/rec/CH12_080000.264", 28800), false},
      {"a picture", picture, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CDlgRecSearchInfo::IsRelatedFile(selected, c.other), c.related) << c.what;
  }
}

TEST_F(RecResultsHandoverTest, TheTrackReplayItemNeedsTheRightAndASpan) {
  const RecFileItem recording = Recording("42001", "/rec/CH1_080000.264", 28800);
  RecFileItem log = recording;
  log.nFileType = REC_FILE_LOG;
  const CString span = L"2026-12-15  08:00:00 - 08:10:00";
  struct Case {
    const char* what;
    const char* rights;  // null: every right
    const RecFileItem* item;
    // The text of the time column. The last case keeps the recording and shortens only this text,
    // so the missing span is what withholds the item.
    CString time;
    bool offered;
  } cases[] = {
      {"recording with a span", nullptr, &recording, span, true},
      {"without the track right", "641", &recording, span, false},
      {"a log", nullptr, &log, span, false},
      {"a picture's time alone", nullptr, &recording, L"08:00:00", false},
  };
  for (const auto& c : cases) {
    // Mode 0 ignores the list and grants everything; mode 1 grants just the rights listed, here
    // 641.
    CUserPrivilegeManger::GetInstance()->SetPrivilege(c.rights != nullptr ? 1 : 0, c.rights != nullptr ? c.rights : "");
    CMenu menu;
    menu.CreatePopupMenu();
    results_->BuildFileListMenu(&menu, *c.item, c.time);
    // Only the last entry is looked at. An entry added to the menu behind track replay would fail
    // the first case.
    const UINT last = menu.GetMenuItemID(menu.GetMenuItemCount() - 1);
    EXPECT_EQ(last == ID_REC_TRACK_REPLAY, c.offered) << c.what;
  }
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
}

// The sim keeps one file per channel for each recording moment: the four
// play together, one per cell.
TEST_F(RecResultsHandoverTest, RelatedFilesPlayTogetherInTheGrid) {
  ListDeviceRecordings();
  const int row = RowOf("/CH1_040000.264");
  ASSERT_GE(row, 0);
  // Runs the command directly, without opening a menu. The four files of 04:00 differ only in the
  // channel digit, which makes them related.
  results_->OnFileListCommand(row, ID_REC_PLAY_RELATED);
  CDlgRecPlaybackControl* control = pane_.GetPlayback()->GetControl();
  EXPECT_EQ(control->GetMode(), CDlgRecPlaybackControl::MODE_MULTI);
  for (int cell = 0; cell < 4; ++cell) {
    // The order of the channels in the cells is left open; only the shared time at the end of the
    // name is checked.
    const std::string name = control->GetCellPlayback(cell).GetFile().name;
    EXPECT_TRUE(name.ends_with("_040000.264")) << cell << " " << name;
  }
  // The fifth cell stays closed, so files of other moments were not added.
  EXPECT_FALSE(control->GetCellPlayback(4).IsOpen());
  // Ends the four playbacks before TearDown destroys their windows.
  control->StopAll();
}

TEST_F(RecResultsHandoverTest, AnFtpTaskStartsFromTheFilesDeviceChannelAndSpan) {
  ListDeviceRecordings();
  const int row = RowOf("/CH3_080000.264");
  ASSERT_GE(row, 0);
  // The editor is created by the first command, not together with the results window.
  EXPECT_EQ(results_->GetFtpTaskAdd(), nullptr);
  results_->OnFileListCommand(row, ID_REC_ADD_FTP_TASK);
  CDlgFtpTaskAdd* editor = results_->GetFtpTaskAdd();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->IsWindowVisible());
  EXPECT_EQ(editor->m_strIdno, L"42001");
  EXPECT_EQ(editor->m_nChannel, 3) << "the third entry after all channels";
  EXPECT_EQ(editor->m_BeginTime.GetHour(), 8);
  EXPECT_EQ(editor->m_EndTime.GetMinute(), 10);
  const std::tm today = Today();
  EXPECT_EQ(editor->m_BeginDate.GetDay(), today.tm_mday);

  // A file named by a JT/T 1078 server brings its task's own choices.
  auto* named = new RecFileItem(Recording("42001", "/S1-2-1-2-4-0200000000000000-20261201100000-20261201103000/f", 0));
  // The next command goes to row 0, so this item must sort first; its begin second is 0, the
  // earliest of a day.
  results_->SendMessage(WM_REC_SEARCH_FILE, reinterpret_cast<WPARAM>(named), 0);
  results_->OnFileListCommand(0, ID_REC_ADD_FTP_TASK);
  EXPECT_EQ(results_->GetFtpTaskAdd(), editor) << "one editor, reused";
  // The item itself says channel 0 and 00:00 to 00:10. Channel 4, day 1 and minute 30 can only
  // come from the file name, which takes precedence.
  EXPECT_EQ(editor->m_nChannel, 4);
  EXPECT_EQ(editor->m_nStorage, 2);
  EXPECT_EQ(editor->m_nType, 1);
  EXPECT_EQ(editor->m_nStream, 2);
  EXPECT_EQ(editor->m_uAlarmMask, 0x2u);
  EXPECT_EQ(editor->m_BeginDate.GetDay(), 1);
  EXPECT_EQ(editor->m_EndTime.GetMinute(), 30);
  CComboBox* storage = static_cast<CComboBox*>(editor->GetDlgItem(CDlgFtpTaskAdd::IDC_STORAGE));
  // The members could be right while the controls still show the first task, so one combo box is
  // checked as well.
  EXPECT_EQ(storage->GetCurSel(), 2);
}

TEST_F(RecResultsHandoverTest, LocalPicturesOfTheVehiclesDayAreListed) {
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path images = fs::temp_directory_path() / ("rec42e-img-" + std::to_string(::getpid()));
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const CString oldImages = config->GetImgPath();
  config->SetImgPath(CString(images.wstring().c_str()) + L"/");
  const std::tm today = Today();
  char day[48];
  std::snprintf(day, sizeof(day), "%04d-%02d-%02d", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
  // Pictures are looked up under the image path in a folder named vehicle(IDNO), then one named by
  // day as yyyy-mm-dd. The day comes from the folder: the date in the file names is fixed and need
  // not be today.
  const fs::path folder = images / "R42(42001)" / day;
  fs::create_directories(folder);
  const std::vector<char> picture = PictureWithText("Gate 3");
  // The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
  // the query runs.
  std::ofstream(folder / "Front-20261215-101010.BMP", std::ios::binary)
      .write(picture.data(), std::streamsize(picture.size()));
  std::ofstream(folder / "Cab-20261215-111111.BMP", std::ios::binary);
  fs::create_directories(folder / "sub");

  ListDeviceRecordings();
  RecPictureQuery query{};
  GetLocalTime(&query.stBegin);
  // The same begin and end ask for a single day.
  query.stEnd = query.stBegin;
  query.nDevId = RecordVehicle()->GetId();
  // The message carries a heap copy that passes to the pane; the local query stays usable for the
  // second request below.
  pane_.SendMessage(WM_REC_PICTURE_QUERY, reinterpret_cast<WPARAM>(new RecPictureQuery(query)), 0);
  CListCtrl& list = results_->GetFileList();
  ASSERT_EQ(list.GetItemCount(), 2) << "the search's rows give way; folders are not listed";
  // The order of the two pictures is not fixed, so the row is found by its name column and the
  // other one is 1 - front.
  int front = list.GetItemText(0, 3) == L"Front" ? 0 : 1;
  EXPECT_EQ(list.GetItemText(front, 0), L"20261215-101010");
  EXPECT_EQ(list.GetItemText(front, 1), LangText(10016));
  EXPECT_EQ(list.GetItemText(front, 2), L"R42");
  EXPECT_EQ(list.GetItemText(front, 7), L"Gate 3");
  EXPECT_EQ(list.GetItemText(1 - front, 7), L"") << "an empty file has no text";
  // A local picture is not a search result and has no item behind its row. Code that reads
  // GetRowItem has to ask IsLocalPictureRow or check for null.
  EXPECT_EQ(results_->GetRowItem(front), nullptr);
  EXPECT_TRUE(results_->IsLocalPictureRow(front));

  // A double click shows the picture in the file manager.
  qt::ProcessRecorder launches;
  list.SetItemState(front, LVIS_SELECTED, LVIS_SELECTED);
  NMITEMACTIVATE click{};
  click.hdr.hwndFrom = list.GetSafeHwnd();
  click.hdr.idFrom = CDlgRecSearchInfo::IDC_FILE_LIST;
  click.hdr.code = NM_DBLCLK;
  click.iItem = front;
  // Builds the notification the list would send to its parent on a double click. The control id is
  // given in both wParam and the header.
  results_->SendMessage(WM_NOTIFY, CDlgRecSearchInfo::IDC_FILE_LIST, reinterpret_cast<LPARAM>(&click));
  const auto started = launches.Launches();
  ASSERT_EQ(started.size(), 1u);
  std::string all;
  for (const std::string& arg : started[0].argv) all += arg + " ";
  // Only the day folder is looked for, so the test does not depend on how the file manager's
  // arguments are written.
  EXPECT_NE(all.find(day), std::string::npos) << all;

  // An id without a vehicle must also clear the two rows listed before.
  query.nDevId = -5;
  pane_.SendMessage(WM_REC_PICTURE_QUERY, reinterpret_cast<WPARAM>(new RecPictureQuery(query)), 0);
  EXPECT_EQ(list.GetItemCount(), 0) << "no vehicle: nothing found";
  config->SetImgPath(oldImages);
  fs::remove_all(images);
}

}  // namespace

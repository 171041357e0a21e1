/*
 * Drives the Excel export from list controls to finished .xls files and reads those files back to
 * compare cells. A ModalScript answers the file dialog, subclasses of CExcelExport collect the
 * messages, and ReadBook opens the result. Synchronous exports are checked as soon as the call
 * returns; asynchronous ones hand the work to a worker, so their tests pump messages until WM_USER
 * reaches the recorder window. The last tests use CXlsWriter directly, for sheet names, long
 * texts, overflow into further sheets and failing saves.
 */
#include <afxcmn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <cwchar>
#include <utility>
#include <vector>

#include "DlgWaiting.h"
#include "ExcelExport.h"
#include "ReadBook.h"
#include "Language.h"
#include "XListCtrl.h"
#include "XlsWriter.h"
#include "qt/MessageRecorder.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"

namespace {

namespace fs = std::filesystem;

// Collects what ShowMessage would tell the user, so a test can check the number and wording of the
// notices without a box waiting for an answer.
class RecordingExport : public CExcelExport {
 public:
  using CExcelExport::CExcelExport;
  std::vector<CString> messages;

 protected:
  void ShowMessage(const CString& text) override { messages.push_back(text); }
};

class ExcelExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder. The
    // folder is only cleared here, not created, so an export into it has to create it.
    folder_ = fs::temp_directory_path() / ("qorvi-export-" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(folder_);
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400,
                                 nullptr, nullptr));
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 600, 400), &parent_, 1258));
  }
  void TearDown() override {
    // The list is a child of the parent window, so it goes first; pumping afterwards clears
    // messages still queued before the next test starts.
    list_.DestroyWindow();
    parent_.DestroyWindow();
    qt::PumpUntilIdle();
    fs::remove_all(folder_);
  }
  // Columns as the statistics lists make them: the last two hold the row's
  // colour word and key.
  void AddColumns(const std::vector<CString>& headings) {
    int n = 0;
    for (const CString& heading : headings) list_.InsertColumn(n++, heading, LVCFMT_LEFT, 80);
  }
  void AddRow(const std::vector<CString>& texts) {
    // Inserting at the current item count appends the row. The first text creates the item and the
    // others become its sub-items, so texts must not be empty.
    const int row = list_.InsertItem(list_.GetItemCount(), texts[0]);
    for (int c = 1; c < static_cast<int>(texts.size()); ++c) list_.SetItemText(row, c, texts[c]);
  }

  qt::ManualClock clock_;
  fs::path folder_;
  CWnd parent_;
  CXListCtrl list_;
};

TEST_F(ExcelExportTest, WritesTheHeadingsAndRowsButNotTheListsOwnColumns) {
  AddColumns({L"No.", L"Vehicle", L"Position", L"Relation", L"Status"});
  // Quotes of both kinds come back as backticks, and the last two columns must not reach the file.
  AddRow({L"1", L"B-10001", L"Dock 'A' \"north\"", L"NoSpeed", L"17"});
  AddRow({L"2", L"粤B-2号", L"", L"NoSpeed", L"18"});
  const fs::path file = folder_ / "new" / "deeper" / "fleet.xls";
  qt::ModalScript script;
  // The answer has to be in place before the export starts, because the dialog opens inside that
  // call.
  script.AnswerFileDialog(file.wstring());
  RecordingExport exporter;
  exporter.ExportListToExcel(&list_, L"Offline list");

  ASSERT_EQ(exporter.messages.size(), 1u);
  CString done;
  CLanguage::GetInstance()->GetText(done, 35053);
  EXPECT_EQ(exporter.messages[0], done + CString(file.wstring().c_str()) + L"!");
  const ReadBook book = ReadBook::Open(file);
  ASSERT_EQ(book.sheets.size(), 1u);
  // The space in the title "Offline list" becomes an underscore in the sheet name.
  EXPECT_EQ(book.sheets[0].name, "Offline_list");
  const std::vector<std::vector<std::string>> expected = {
      {"No.", "Vehicle", "Position"},
      {"1", "B-10001", "Dock `A` `north`"},
      {"2", ReadBook::Utf8(L"粤B-2号"), ""},
  };
  EXPECT_EQ(book.sheets[0].cells, expected);
  const auto shown = script.Shown();
  // The file dialog is the only modal window; the closing notice went through ShowMessage instead.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, qw::ModalKind::FileDialog);
}

TEST_F(ExcelExportTest, AnOldFileAtThePathIsReplaced) {
  AddColumns({L"No.", L"Vehicle", L"Relation", L"Status"});
  AddRow({L"1", L"B-10001", L"NoSpeed", L"17"});
  fs::create_directories(folder_);
  const fs::path file = folder_ / "old.xls";
  // The temporary stream closes at the end of this statement, so the old content is on disk before
  // the export begins. As it is no workbook, the cells read back below can only come from a new
  // file.
  std::ofstream(file) << "not a workbook";
  qt::ModalScript script;
  script.AnswerFileDialog(file.wstring());
  RecordingExport exporter;
  exporter.ExportListToExcel(&list_, L"Alarm");
  const ReadBook book = ReadBook::Open(file);
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.sheets[0].cells, (std::vector<std::vector<std::string>>{{"No.", "Vehicle"}, {"1", "B-10001"}}));
}

TEST_F(ExcelExportTest, ExportsThatCannotGoOnLeaveNoFile) {
  // One export that ends early: how the list and the dialog are set up, then how many dialogs and
  // whether an error message are expected. A list without rows stops before the dialog, while one
  // with only its own columns fails after it.
  struct Case {
    const char* what;
    bool rows;
    std::vector<CString> columns;
    bool cancel;
    bool folderInTheWay;
    size_t dialogs;
    bool error;
  };
  const Case cases[] = {
      {"a list without rows asks nothing", false, {L"No.", L"Vehicle", L"Relation", L"Status"}, false, false, 0,
       false},
      {"a cancelled dialog says nothing", true, {L"No.", L"Vehicle", L"Relation", L"Status"}, true, false, 1, false},
      {"only the list's own columns is an error", true, {L"Relation", L"Status"}, false, false, 1, true},
      {"a folder that cannot be removed keeps its place", true, {L"No.", L"Relation", L"Status"}, false, true, 1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_.DeleteAllItems();
    // Removes the first column until the call fails because none is left, as the list is reused
    // for each case.
    while (list_.DeleteColumn(0)) {
    }
    AddColumns(c.columns);
    if (c.rows) AddRow(std::vector<CString>(c.columns.size(), L"x"));
    fs::remove_all(folder_);
    const fs::path file = folder_ / "out.xls";
    // A folder named out.xls with another folder inside stands where the file should go; not being
    // empty, it can't be removed by a plain delete.
    if (c.folderInTheWay) fs::create_directories(file / "inside");
    qt::ModalScript script;
    if (c.cancel) {
      script.CancelNext();
    } else {
      script.AnswerFileDialog(file.wstring());
    }
    RecordingExport exporter;
    exporter.ExportListToExcel(&list_, L"Sheet");
    EXPECT_EQ(script.Shown().size(), c.dialogs);
    EXPECT_EQ(exporter.messages.size(), c.error ? 1u : 0u);
    // With the folder in the way only the number of messages is checked, not the wording.
    if (c.error && !exporter.messages.empty() && !c.folderInTheWay) {
      EXPECT_EQ(exporter.messages[0], L"Error occurs when exporting to the file");
    }
    EXPECT_FALSE(fs::is_regular_file(file));
  }
}

// A geocoder that answers at once: a known street, or nothing.
class InstantGeocoder {
 public:
  // Installs itself through a static setter, so it serves every lookup until the destructor puts
  // an empty one back. The lambda captures this, so the object must stay where it is and outlive
  // the lookups.
  explicit InstantGeocoder(std::map<std::pair<int, int>, std::wstring> streets) : streets_(std::move(streets)) {
    CExportAddressLookup::SetGeocoder(
        [this](int longitude, int latitude, GPSAddressResultCB callback, void* user, void* context) {
          // Each request is noted, repeated ones too, so the size of asked shows whether the
          // caller merged equal positions.
          asked.emplace_back(longitude, latitude);
          const auto street = streets_.find({longitude, latitude});
          // The callback runs before the function returns, with 1 and the street if it is known,
          // or 0 and an empty text if not.
          callback(street != streets_.end() ? 1 : 0, street != streets_.end() ? street->second.c_str() : L"", 0,
                   user, context);
          return true;
        });
  }
  ~InstantGeocoder() { CExportAddressLookup::SetGeocoder({}); }
  std::vector<std::pair<int, int>> asked;

 private:
  std::map<std::pair<int, int>, std::wstring> streets_;
};

// The address column gets the found address, the one the row knew, or the
// coordinates marked; the notice counts the rows and those without.
TEST_F(ExcelExportTest, TheAddressColumnIsLookedUpBeforeTheFileIsWritten) {
  AddColumns({L"No.", L"Position", L"Relation", L"Status"});
  struct Row {
    bool placed;
    int longitude, latitude;
    const wchar_t* known;
    const wchar_t* coordinates;
  };
  // Rows 1 and 5 share a position the geocoder knows, row 2 has one it doesn't know, row 3 brings
  // its own address and row 4 has no position at all.
  const std::vector<Row> rows = {
      {true, 114000000, 22500000, L"", L"114.000000,22.500000"},
      {true, 114000100, 22500050, L"", L"114.000100,22.500050"},
      {true, 114000200, 22500100, L"Known Street", L"114.000200,22.500100"},
      {false, 0, 0, L"", L""},
      {true, 114000000, 22500000, L"", L"114.000000,22.500000"},
  };
  for (size_t n = 0; n < rows.size(); ++n) AddRow({std::to_wstring(n + 1).c_str(), rows[n].coordinates, L"", L""});
  InstantGeocoder geocoder({{{114000000, 22500000}, L"1 Harbour Road"}});
  const fs::path file = folder_ / "positions.xls";
  qt::ModalScript script;
  script.AnswerFileDialog(file.wstring());
  RecordingExport exporter;
  // Supplies the position for each row of column 1; returning false says that the row has none.
  // The lambda holds rows by reference, so rows must live until the export ends.
  exporter.SetAddressColumn(1, [&rows](int row, ExportRowPosition* position) {
    const Row& r = rows.at(static_cast<size_t>(row));
    position->longitude = r.longitude;
    position->latitude = r.latitude;
    position->address = r.known;
    position->coordinates = r.coordinates;
    return r.placed;
  });
  exporter.ExportListToExcel(&list_, L"Monitor");

  // Rows 1 and 5 share one request and row 2 makes the other; rows 3 and 4 cause none.
  EXPECT_EQ(geocoder.asked.size(), 2u) << "each position lacking an address, once";
  const std::string mark = ReadBook::Utf8(LangText(39672));
  const ReadBook book = ReadBook::Open(file);
  ASSERT_EQ(book.sheets.size(), 1u);
  const std::vector<std::vector<std::string>> expected = {
      {"No.", "Position"},
      {"1", "1 Harbour Road"},
      {"2", "114.000100,22.500050 " + mark},
      {"3", "Known Street"},
      {"4", mark},
      {"5", "1 Harbour Road"},
  };
  EXPECT_EQ(book.sheets[0].cells, expected);
  ASSERT_EQ(exporter.messages.size(), 1u);
  CString counts;
  // Five rows were written, and two of them, rows 2 and 4, ended without an address.
  counts.Format(LangText(39673), 5, 2);
  // One character more than the counts is compared, to include the space that parts them from the
  // text before.
  EXPECT_EQ(exporter.messages[0].Right(counts.GetLength() + 1), L" " + counts);
  EXPECT_EQ(exporter.messages[0].Find(LangText(35053)), 0) << "told after the file was written";
}

// The worker's pop-ups, kept for the test; read once the end notice came.
class RecordingAsyncExport : public CExcelExport {
 public:
  // Shared between the test thread, which reads, and the worker, which appends; texts is only
  // touched with the mutex held.
  struct Messages {
    std::mutex mutex;
    std::vector<CString> texts;
  };
  std::vector<CString> WorkerMessages() const {
    std::lock_guard<std::mutex> lock(messages_->mutex);
    return messages_->texts;
  }

 protected:
  std::function<void(const CString&)> WorkerMessenger() const override {
    // The lambda takes a copy of the shared pointer rather than this, so the messages stay valid
    // for the worker even if the exporter is destroyed first.
    auto messages = messages_;
    return [messages](const CString& text) {
      std::lock_guard<std::mutex> lock(messages->mutex);
      messages->texts.push_back(text);
    };
  }

 private:
  std::shared_ptr<Messages> messages_ = std::make_shared<Messages>();
};

// A virtual list as the track point list is: its parent answers every cell,
// column 0 with the row number.
class VirtualRows {
 public:
  VirtualRows() {
    // A window class can be registered only once under a name in a process, and a second try would
    // fail; the static makes later objects reuse the first registration.
    static const bool registered = [] {
      WNDCLASSEXW info{};
      info.cbSize = sizeof(info);
      info.lpfnWndProc = Proc;
      info.lpszClassName = L"ExportVirtualRows";
      return RegisterClassExW(&info) != 0;
    }();
    (void)registered;
    parent_ = CreateWindowExW(0, L"ExportVirtualRows", L"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr,
                              nullptr);
    // With LVS_OWNERDATA the control stores no texts, only a row count, and asks its parent
    // through LVN_GETDISPINFO for each cell it needs. That makes 120000 rows cheap to set up.
    list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(0, 0, 600, 400),
                 CWnd::FromHandle(parent_), 1294);
    int n = 0;
    for (const wchar_t* heading : {L"No.", L"Time", L"Relation", L"Status"}) list_.InsertColumn(n++, heading, LVCFMT_LEFT, 80);
  }
  ~VirtualRows() {
    list_.DestroyWindow();
    DestroyWindow(parent_);
  }
  CListCtrl& List() { return list_; }
  // The busy window's show count seen while the first cell was asked for.
  static inline LONG waitingWhileAsked = -1;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_GETDISPINFOW) {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(lParam)->item;
      if (item.iItem == 0 && item.iSubItem == 0) waitingWhileAsked = CDlgWaiting::GetInstance()->GetShowCount();
      if (item.mask & LVIF_TEXT) {
        // Column 0 answers with the row index counted from 0, so a lost, doubled or misplaced row
        // shows up in the exported file.
        const std::wstring text = item.iSubItem == 0 ? std::to_wstring(item.iItem) : L"08:00:00";
        wcsncpy(item.pszText, text.c_str(), static_cast<size_t>(item.cchTextMax) - 1);
      }
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  HWND parent_ = nullptr;
  CListCtrl list_;
};

// An exact multiple still opens a further sheet: 50000 rows give one full sheet and a second with
// headings only, while 120000 give 50000, 50000 and 20000. Both cases write to the same path, so
// the second export also replaces the first file.
TEST_F(ExcelExportTest, AnAsyncExportSplitsLongListsIntoSheetsOfFiftyThousandRows) {
  struct Case {
    int rows;
    std::vector<size_t> sheetRows;
  } cases[] = {{120000, {50000, 50000, 20000}}, {50000, {50000, 0}}};
  VirtualRows rows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    rows.List().SetItemCount(c.rows);
    const fs::path file = folder_ / "track.xls";
    qt::ModalScript script;
    script.AnswerFileDialog(file.wstring());
    qt::MessageRecorder notify;
    RecordingAsyncExport exporter;
    EXPECT_TRUE(exporter.ExportListToExcelAsync(&rows.List(), L"Track", notify.hwnd()));
    // The notice reaches a window of this thread, so the wait has to pump messages instead of
    // blocking.
    ASSERT_TRUE(qt::PumpUntil([&] { return notify.Count(WM_USER) > 0; }, 300000));
    EXPECT_EQ(notify.MessagesOf(WM_USER)[0].wParam, EXPORT_DONE_CODE);
    const std::vector<CString> messages = exporter.WorkerMessages();
    // On success the message is already there when the notice arrives, so no further wait is
    // needed, unlike in the failing export below.
    ASSERT_EQ(messages.size(), 1u);
    CString done;
    CLanguage::GetInstance()->GetText(done, 35053);
    EXPECT_EQ(messages.front(), done + CString(file.wstring().c_str()) + L"!");

    const ReadBook book = ReadBook::Open(file);
    ASSERT_EQ(book.sheets.size(), c.sheetRows.size());
    int next = 0;
    for (size_t n = 0; n < book.sheets.size(); ++n) {
      const ReadBook::Sheet& sheet = book.sheets[n];
      EXPECT_EQ(sheet.name, "Track" + std::to_string(n + 1));
      // One more than the data rows, for the headings repeated on each sheet.
      ASSERT_EQ(sheet.cells.size(), c.sheetRows[n] + 1);
      EXPECT_EQ(sheet.cells[0], (std::vector<std::string>{"No.", "Time"}));
      // next runs on across the sheets, so the second sheet has to begin with 50000; after the
      // last one it must equal the row count.
      for (size_t r = 1; r < sheet.cells.size(); ++r) ASSERT_EQ(sheet.cells[r][0], std::to_string(next++));
    }
    EXPECT_EQ(next, c.rows);
  }
}

TEST_F(ExcelExportTest, TheBusyWindowShowsWhileALongListsTextsAreGathered) {
  CDlgWaiting::Start();
  VirtualRows rows;
  rows.List().SetItemCount(3);
  qt::ModalScript script;
  script.AnswerFileDialog((folder_ / "busy.xls").wstring());
  qt::MessageRecorder notify;
  RecordingAsyncExport exporter;
  // The value is static and may still hold a reading from an earlier test, so it is reset before
  // the export.
  VirtualRows::waitingWhileAsked = -1;
  EXPECT_TRUE(exporter.ExportListToExcelAsync(&rows.List(), L"Track", notify.hwnd()));
  EXPECT_EQ(VirtualRows::waitingWhileAsked, 1) << "shown while the rows were read";
  // The count is back to 0 when the call returns, so the cells are read within the call on the
  // caller's side and only the writing is left to the worker.
  EXPECT_EQ(CDlgWaiting::GetInstance()->GetShowCount(), 0) << "gone once the worker has them";
  // Waits for the worker to finish before the busy window is shut down and the folder is removed.
  ASSERT_TRUE(qt::PumpUntil([&] { return notify.Count(WM_USER) > 0; }, 20000));
  CDlgWaiting::Shutdown();
}

TEST_F(ExcelExportTest, AnAsyncExportThatFailsTellsAfterItsNotice) {
  AddColumns({L"Relation", L"Status"});
  AddRow({L"x", L"y"});
  qt::ModalScript script;
  script.AnswerFileDialog((folder_ / "none.xls").wstring());
  qt::MessageRecorder notify;
  RecordingAsyncExport exporter;
  // True only says that the export was started; with nothing but the list's own columns it fails
  // later, in the worker.
  EXPECT_TRUE(exporter.ExportListToExcelAsync(&list_, L"Track", notify.hwnd()));
  ASSERT_TRUE(qt::PumpUntil([&] { return notify.Count(WM_USER) > 0; }, 20000));
  // The failure text may come after the notice, so it needs a wait of its own.
  ASSERT_TRUE(qt::PumpUntil([&] { return !exporter.WorkerMessages().empty(); }, 20000));
  EXPECT_EQ(exporter.WorkerMessages().front(), L"Fail to export file.");
  EXPECT_FALSE(fs::exists(folder_ / "none.xls"));

  // A cancelled choice of file: no notice at all.
  qt::ModalScript cancel;
  cancel.CancelNext();
  qt::MessageRecorder quiet;
  // Without a chosen file the call returns false and no worker notice may follow; pumping until
  // idle gives a stray one the chance to show up.
  EXPECT_FALSE(exporter.ExportListToExcelAsync(&list_, L"Track", quiet.hwnd()));
  qt::PumpUntilIdle();
  EXPECT_EQ(quiet.Count(WM_USER), 0u);
}

TEST(ExcelFileNameTest, TheDefaultNameOrTheTimeIsProposed) {
  EXPECT_EQ(CExcelExport::ProposedFileName(L"route"), L"route.xls");
  const CString stamped = CExcelExport::ProposedFileName(L"");
  // Fourteen digits of the time and the four characters of ".xls" make 18.
  ASSERT_EQ(stamped.GetLength(), 18);
  EXPECT_EQ(stamped.Right(4), L".xls");
  for (int i = 0; i < 14; ++i) EXPECT_TRUE(iswdigit(stamped[i])) << i;
}

class XlsWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = fs::temp_directory_path() / ("qorvi-xls-" + std::to_string(::GetCurrentProcessId()) + ".xls");
  }
  // remove returns false for a missing file rather than failing, so tests that write nothing can
  // use this too.
  void TearDown() override { fs::remove(file_); }
  fs::path file_;
};

TEST_F(XlsWriterTest, LongTextsAndManyRowsComeBackWhole) {
  CXlsWriter book;
  // The title is longer than 31 characters and holds characters not allowed in a sheet name, so it
  // is both cut and cleaned.
  ASSERT_TRUE(book.AddSheet(L"Track list: a [very] long name for a sheet", {L"No.", L"Text"}));
  // Split over the table's first record and one continuation.
  const CString longText(L'字', 6000);
  // Two rows more than a sheet holds. AddSheet is called only once, so AddRow has to open the
  // second sheet itself.
  const int rows = CXlsWriter::kMaxSheetRows + 2;
  for (int n = 0; n < rows; ++n) {
    CString number;
    number.Format(L"%d", n);
    book.AddRow({number, n == 1 ? longText : CString(L"text")});
  }
  ASSERT_TRUE(book.Save(CString(file_.wstring().c_str())));
  const ReadBook read = ReadBook::Open(file_);
  ASSERT_EQ(read.sheets.size(), 2u);
  EXPECT_EQ(read.sheets[0].name, "Track list_ a _very_ long name ") << "31 characters, no ':' '[' ']'";
  // The number takes the place of the last character, so the name stays at 31 and still differs
  // from the first.
  EXPECT_EQ(read.sheets[1].name, "Track list_ a _very_ long name2");
  ASSERT_EQ(read.sheets[0].cells.size(), static_cast<size_t>(CXlsWriter::kMaxSheetRows + 1));
  // Row n = 1 is found at index 2, because the headings take index 0.
  EXPECT_EQ(read.sheets[0].cells[2][1], ReadBook::Utf8(longText)) << "a text spread over several records";
  EXPECT_EQ(read.sheets[0].cells.back()[0], std::to_string(CXlsWriter::kMaxSheetRows - 1));
  // The continued sheet repeats the headings and carries the two rows left over, numbered rows - 2
  // and rows - 1.
  EXPECT_EQ(read.sheets[1].cells,
            (std::vector<std::vector<std::string>>{{"No.", "Text"},
                                                   {std::to_string(rows - 2), "text"},
                                                   {std::to_string(rows - 1), "text"}}));
}

TEST_F(XlsWriterTest, NothingIsWrittenWithoutASheetOrToAnUnwritablePath) {
  CXlsWriter empty;
  EXPECT_FALSE(empty.Save(CString(file_.wstring().c_str())));
  EXPECT_FALSE(fs::exists(file_));
  CXlsWriter book;
  // A sheet needs both a name and at least one heading; lacking either, it is refused.
  EXPECT_FALSE(book.AddSheet(L"", {L"a"}));
  EXPECT_FALSE(book.AddSheet(L"s", {}));
  // With a valid sheet in the book, the missing folder is the only reason left for Save to fail.
  // Save doesn't create folders, whereas the list export above does.
  ASSERT_TRUE(book.AddSheet(L"s", {L"a"}));
  EXPECT_FALSE(book.Save(CString((fs::temp_directory_path() / "no-such-folder-qorvi" / "x.xls").wstring().c_str())));
}

}  // namespace

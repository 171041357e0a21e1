/*
 * Writes the rows of a list control to an .xls file, either on the calling thread or on a worker
 * that gets a copy of the texts. Both ways ask for a path, look up the addresses of the rows, turn
 * the cells into text and fill a CXlsWriter. The list is read on the calling thread only; the
 * worker sees nothing but the ExcelExportJob it owns. LookUpAddresses fills m_addressTexts and
 * m_nWithoutAddress, which RowTexts and AddressSummary read, so it has to run before them.
 */
#include "ExcelExport.h"

#include <afxcmn.h>
#include <afxdlgs.h>

#include <memory>
#include <new>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DialogUtils.h"
#include "DlgAddressLookup.h"
#include "DlgWaiting.h"
#include "Language.h"
#include "MsgTip.h"
#include "TextHelpers.h"
#include "XlsWriter.h"

namespace {

// Columns a list keeps for its own use (status colour word and row key).
constexpr int kHiddenColumns = 2;
constexpr int kHeadingChars = 100;
constexpr int kPumpEveryRows = 100;
const wchar_t kExportError[] = L"Error occurs when exporting to the file";
const wchar_t kAsyncExportError[] = L"Fail to export file.";
constexpr int kAsyncSheetRows = 50000;
constexpr DWORD kGatherWaitMs = 100000;
constexpr DWORD kLookupWaitMs = 100;
constexpr int kNoAddressText = 39672;
constexpr int kAddressCountText = 39673;

// A track of a day holds tens of thousands of points whose texts take
// seconds to gather: the busy window shows meanwhile, over a main window
// that takes no input until the texts are copied.
class GatheringWait {
 public:
  GatheringWait() { CDlgWaiting::GetInstance()->ShowWaitingWindow(kGatherWaitMs, TRUE); }
  ~GatheringWait() { CDlgWaiting::GetInstance()->Show(FALSE); }
  GatheringWait(const GatheringWait&) = delete;
  GatheringWait& operator=(const GatheringWait&) = delete;
};

// Leaves out the hidden columns at the end: nine columns give seven headings. A list without a
// header gives a negative limit and so no headings. Callers use the number of headings as the
// number of cells per row.
std::vector<CString> ColumnHeadings(CListCtrl* list) {
  CHeaderCtrl* header = list->GetHeaderCtrl();
  const int limit = (header != nullptr ? header->GetItemCount() : 0) - kHiddenColumns;
  std::vector<CString> headings;
  for (int column = 0; column < limit; ++column) {
    wchar_t text[kHeadingChars] = {};
    LVCOLUMN info = {};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = kHeadingChars;
    if (!list->GetColumn(column, &info)) break;
    headings.emplace_back(text);
  }
  return headings;
}

// Quotes of either kind are written as back-quotes.
CString CellText(const CString& text) {
  CString cell = text;
  cell.Replace(L'\'', L'`');
  cell.Replace(L'"', L'`');
  return cell;
}

// Creates each parent folder in turn: for C:\a\b.xls it tries C: and then C:\a, never the file
// name itself. Results are ignored because a folder that already exists fails too.
void CreateFolders(const CString& path) {
  for (int i = 1; i < path.GetLength(); ++i) {
    if (path[i] == L'\\' || path[i] == L'/') ::CreateDirectoryW(path.Left(i), nullptr);
  }
}

CString SheetName(const CString& sheet, int number) {
  CString name;
  name.Format(L"%s%d", sheet.GetString(), number);
  return name;
}

// Every full sheet is followed by a new one, so a row count that is a
// multiple of the sheet size ends with an empty sheet.
bool WriteJobBook(const ExcelExportJob& job) {
  CXlsWriter book;
  // The first entry of rows holds the headings, so the job must have at least that one, and data
  // rows count from 1.
  const std::vector<CString>& headings = job.rows.front();
  int number = 1;
  if (!book.AddSheet(SheetName(job.strSheet, number), headings)) return false;
  for (size_t row = 1; row < job.rows.size(); ++row) {
    book.AddRow(job.rows[row]);
    // With 120000 data rows, rows 50000 and 100000 each open a new sheet, which gives sheets of
    // 50000, 50000 and 20000 rows.
    if (static_cast<int>(row) == number * kAsyncSheetRows) {
      ++number;
      book.AddSheet(SheetName(job.strSheet, number), headings);
    }
  }
  return book.Save(job.strFile) != FALSE;
}

DWORD WINAPI ExportExcelWorker(void* parameter) {
  // The thread owns the job from here on and frees it on every path.
  std::unique_ptr<ExcelExportJob> job(static_cast<ExcelExportJob*>(parameter));
  bool written = false;
  // An exception that left the thread function would end the process, so running out of memory is
  // turned into a failed export.
  try {
    written = WriteJobBook(*job);
  } catch (const std::bad_alloc&) {
    written = false;
  }
  // Whatever is needed after the job is gone is copied first; the reset then frees all row texts
  // before a message is shown.
  const HWND notify = job->hNotify;
  const std::function<void(const CString&)> show = job->showMessage;
  const CString file = job->strFile;
  const CString summary = job->strSummary;
  job.reset();
  if (!written) {
    ::PostMessage(notify, WM_USER, EXPORT_DONE_CODE, 0);
    show(kAsyncExportError);
    return 0;
  }
  CString done;
  done.Format(L"%s%s!", LangText(35053).GetString(), DisplayPath(file).GetString());
  show(done + summary);
  ::PostMessage(notify, WM_USER, EXPORT_DONE_CODE, 0);
  return 0;
}

}  // namespace

CString CExcelExport::ProposedFileName(const CString& defaultName) {
  CString name = defaultName;
  if (name.IsEmpty()) {
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    // The name is fourteen digits with the year first and zeros filled in, so such names sort by
    // time.
    name.Format(L"%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  }
  return name + L".xls";
}

// Address look-up needs both a column of 0 or more and a position function; lacking either, the
// export uses the list's own texts.
void CExcelExport::SetAddressColumn(int column, ExportRowPositionFn position) {
  m_nAddressColumn = column;
  m_fnRowPosition = std::move(position);
}

// Each position is looked up once however many rows stand there; a row
// whose look-up found nothing keeps its coordinates, marked.
void CExcelExport::LookUpAddresses(CListCtrl* list) {
  // Results of an earlier export are dropped even when no look-up follows, so RowTexts cannot pick
  // up old addresses.
  m_addressTexts.clear();
  m_nWithoutAddress = 0;
  if (m_nAddressColumn < 0 || !m_fnRowPosition) return;
  const int rows = list->GetItemCount();
  std::vector<ExportRowPosition> positions(static_cast<size_t>(rows));
  std::vector<bool> placed(static_cast<size_t>(rows));
  CExportAddressLookup lookup;
  for (int row = 0; row < rows; ++row) {
    ExportRowPosition& position = positions[static_cast<size_t>(row)];
    placed[static_cast<size_t>(row)] = m_fnRowPosition(row, &position);
    // Only rows that have a position but no address of their own are asked about.
    if (placed[static_cast<size_t>(row)] && position.address.IsEmpty()) lookup.Add(position.longitude, position.latitude);
  }
  RunAddressLookup(lookup);
  m_addressTexts.resize(static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    const ExportRowPosition& position = positions[static_cast<size_t>(row)];
    CString& text = m_addressTexts[static_cast<size_t>(row)];
    text = position.address;
    if (text.IsEmpty() && placed[static_cast<size_t>(row)]) lookup.Find(position.longitude, position.latitude, &text);
    if (!text.IsEmpty()) continue;
    // Rows without any position are counted here too. Their text is the coordinates, a space and
    // the no-address words, or just those words when the coordinates are empty.
    ++m_nWithoutAddress;
    text = position.coordinates;
    if (!text.IsEmpty()) text += L" ";
    text += LangText(kNoAddressText);
  }
}

void CExcelExport::RunAddressLookup(CExportAddressLookup& lookup) {
  if (lookup.GetTotal() == 0) return;
  CDlgAddressLookup progress;
  progress.Open();
  // Each turn moves the look-up on, shows the count, handles window messages so that the cancel
  // button works, then waits briefly for an answer instead of spinning.
  while (lookup.Step()) {
    progress.SetProgress(lookup.GetDone(), lookup.GetTotal());
    PumpWindowMessages(nullptr);
    if (progress.IsCancelled()) {
      // Cancelling ends the look-up, not the export: the points still open finish without an
      // address and their rows are marked.
      lookup.Cancel();
      break;
    }
    lookup.WaitForAnswer(kLookupWaitMs);
  }
  progress.Close();
}

std::vector<CString> CExcelExport::RowTexts(CListCtrl* list, int row, int columns) const {
  std::vector<CString> cells;
  for (int column = 0; column < columns; ++column) {
    // The size test covers exports without a look-up, and rows added to the list after it while
    // window messages were handled; both take the list's own text.
    const bool address = column == m_nAddressColumn && static_cast<size_t>(row) < m_addressTexts.size();
    cells.push_back(CellText(address ? m_addressTexts[static_cast<size_t>(row)] : list->GetItemText(row, column)));
  }
  return cells;
}

CString CExcelExport::AddressSummary(int rows) const {
  CString summary;
  if (m_nAddressColumn < 0 || !m_fnRowPosition) return summary;
  summary.Format(LangText(kAddressCountText), rows, m_nWithoutAddress);
  // The leading space parts the summary from the exclamation mark it is appended to.
  return L" " + summary;
}

void CExcelExport::ShowMessage(const CString& text) { ShowMsgTip(text, CString(), 0); }

std::function<void(const CString&)> CExcelExport::WorkerMessenger() const {
  // The lambda captures nothing, so the worker can call it after this object is gone.
  return [](const CString& text) { ShowMsgTip(text, CString(), 0); };
}

// Returns 1 with a path that is free to write, or 0 when the operator cancels or an existing file
// cannot be deleted.
int CExcelExport::AskExportFile(CString& path) {
  const CString filter = LangText(35051) + L"|*.xls||";
  const CString title = LangText(35055);
  CFileDialog dialog(FALSE, L".xls", ProposedFileName(m_strDefaultName), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     filter);
  // The dialog structure keeps only the pointers, so title and folder must be locals that live
  // until DoModal returns.
  dialog.m_ofn.lpstrTitle = title;
  dialog.m_ofn.nFilterIndex = 1;
  // Exports are saved beside the other files the operator keeps: the
  // download folder of the settings, not wherever the program runs.
  const CString folder = CConfigSelvoINI::GetInstance()->GetDownPath();
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return 0;
  path = dialog.GetPathName();
  CreateFolders(path);
  // A file that another program holds open is found out here, before the long gathering starts. An
  // existing file is gone from this point on, whatever becomes of the export.
  if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES || ::DeleteFileW(path)) return 1;
  ShowMessage(LangText(35054));
  return 0;
}

void CExcelExport::ExportListToExcel(CListCtrl* list, CString sheet) {
  if (list == nullptr || !::IsWindow(list->GetSafeHwnd()) || list->GetItemCount() <= 0) return;
  sheet.Replace(L' ', L'_');
  CString path;
  if (AskExportFile(path) == 0) return;
  try {
    LookUpAddresses(list);
    CXlsWriter book;
    const std::vector<CString> headings = ColumnHeadings(list);
    if (!book.AddSheet(sheet, headings)) {
      ShowMessage(kExportError);
      return;
    }
    const int columns = static_cast<int>(headings.size());
    // The count is read anew on each turn, because the messages handled inside the loop can change
    // the list.
    for (int row = 0; row < list->GetItemCount(); ++row) {
      if (row % kPumpEveryRows == 0) PumpWindowMessages(nullptr);
      book.AddRow(RowTexts(list, row, columns));
    }
    if (!book.Save(path)) {
      ShowMessage(kExportError);
      return;
    }
  } catch (const std::bad_alloc&) {
    ShowMessage(kExportError);
    return;
  }
  CString done;
  done.Format(L"%s%s!", LangText(35053).GetString(), DisplayPath(path).GetString());
  ShowMessage(done + AddressSummary(list->GetItemCount()));
}

// False means that nothing was started and notify hears nothing. True means that EXPORT_DONE_CODE
// is posted to notify, whether the export succeeded or failed, so a caller may wait for it.
bool CExcelExport::ExportListToExcelAsync(CListCtrl* list, CString sheet, HWND notify) {
  if (list == nullptr || !::IsWindow(list->GetSafeHwnd()) || list->GetItemCount() <= 0) return false;
  sheet.Replace(L' ', L'_');
  CString path;
  if (AskExportFile(path) == 0) return false;
  auto job = std::make_unique<ExcelExportJob>();
  try {
    LookUpAddresses(list);
    // Opened after the look-up, whose progress window is closed by then. It goes away at the end
    // of the try block, also on an exception, and so before a failure message appears.
    const GatheringWait wait;
    job->rows.push_back(ColumnHeadings(list));
    const int columns = static_cast<int>(job->rows.front().size());
    for (int row = 0; row < list->GetItemCount(); ++row) {
      job->rows.push_back(RowTexts(list, row, columns));
      PumpWindowMessages(nullptr);
    }
  } catch (const std::bad_alloc&) {
    ::PostMessage(notify, WM_USER, EXPORT_DONE_CODE, 0);
    ShowMessage(kAsyncExportError);
    return true;
  }
  job->hNotify = notify;
  job->strFile = path;
  job->strSheet = sheet;
  job->showMessage = WorkerMessenger();
  // One less than the stored rows, since the first one holds the headings.
  job->strSummary = AddressSummary(static_cast<int>(job->rows.size()) - 1);
  HANDLE thread = ::CreateThread(nullptr, 0, ExportExcelWorker, job.get(), 0, nullptr);
  if (thread == nullptr) {
    ::PostMessage(notify, WM_USER, EXPORT_DONE_CODE, 0);
    ShowMessage(kAsyncExportError);
    return true;
  }
  // Ownership passes to the worker only once the thread exists; on the earlier returns the pointer
  // frees the job.
  job.release();
  ::CloseHandle(thread);
  return true;
}

// Exports the rows of a list control to a new spreadsheet file (".xls") that
// the user chooses: one sheet named after the caller's sheet name, the
// column headings in the first row, then one row per list row. The last two
// columns of a list (its status and key columns) are never exported.
#pragma once

#include <atlstr.h>
#include <windows.h>

#include <functional>
#include <vector>

class CListCtrl;

// wParam of the WM_USER notice that an asynchronous export sends when it ends.
constexpr WPARAM EXPORT_DONE_CODE = 5689;

// An asynchronous export's texts and target, handed to its worker thread,
// which owns and frees it.
struct ExcelExportJob {
  HWND hNotify = nullptr;
  std::vector<std::vector<CString>> rows;  // the headings first
  CString strFile;
  CString strSheet;
  std::function<void(const CString&)> showMessage;
};

class CExcelExport {
 public:
  // The name proposed in the save dialog (".xls" is added); when empty, the
  // local time as yyyymmddhhmmss.
  explicit CExcelExport(const CString& defaultName = CString()) : m_strDefaultName(defaultName) {}
  virtual ~CExcelExport() = default;

  // Asks for the file and writes it; every outcome is told in a message tip.
  // Nothing happens for a list without rows.
  void ExportListToExcel(CListCtrl* list, CString sheet);
  // Gathers the list's texts here and writes the file on a worker thread in
  // sheets of at most 50000 rows (the sheet name numbered from 1); the worker
  // tells the outcome and then posts EXPORT_DONE_CODE to `notify`. False when
  // it stopped before that (no rows, the file not chosen or not free), and
  // then nothing is posted.
  bool ExportListToExcelAsync(CListCtrl* list, CString sheet, HWND notify);

  static CString ProposedFileName(const CString& defaultName);

 protected:
  virtual void ShowMessage(const CString& text);
  // How the worker of an asynchronous export tells its outcome.
  virtual std::function<void(const CString&)> WorkerMessenger() const;

 private:
  // Save dialog; creates the folders of the chosen path and removes an old
  // file there. 0 when cancelled or the old file stays.
  int AskExportFile(CString& path);

  CString m_strDefaultName;
};

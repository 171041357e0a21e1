// Exports the rows of a list control to a new spreadsheet file (".xls") that
// the user chooses: one sheet named after the caller's sheet name, the
// column headings in the first row, then one row per list row. The last two
// columns of a list (its status and key columns) are never exported. A list
// with an address column has the addresses its rows lack looked up first.
#pragma once

#include <atlstr.h>
#include <windows.h>

#include <functional>
#include <vector>

#include "ExportAddressLookup.h"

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
  CString strSummary;  // after the notice of success
};

// The position a row shows, for an export that writes addresses.
struct ExportRowPosition {
  int longitude = 0;  // micro-degrees
  int latitude = 0;
  CString address;      // the address the row knows; empty when none yet
  CString coordinates;  // what the row shows without one
};
// False for a row without a position.
using ExportRowPositionFn = std::function<bool(int row, ExportRowPosition* position)>;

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

  // The list's column that shows each row's address. Before the file is
  // written the addresses its rows lack are looked up, with a window that
  // shows the progress and can cancel; a row still without one is written
  // with its coordinates and a mark, and the notice of success counts the
  // rows and the rows without an address.
  void SetAddressColumn(int column, ExportRowPositionFn position);

  static CString ProposedFileName(const CString& defaultName);

 protected:
  virtual void ShowMessage(const CString& text);
  // How the worker of an asynchronous export tells its outcome.
  virtual std::function<void(const CString&)> WorkerMessenger() const;

 private:
  // Save dialog; creates the folders of the chosen path and removes an old
  // file there. 0 when cancelled or the old file stays.
  int AskExportFile(CString& path);
  // The texts of the address column, each row's found or marked; the
  // look-up's window shows meanwhile.
  void LookUpAddresses(CListCtrl* list);
  void RunAddressLookup(CExportAddressLookup& lookup);
  std::vector<CString> RowTexts(CListCtrl* list, int row, int columns) const;
  // The notice's count of rows and rows without an address; empty for a
  // list without an address column.
  CString AddressSummary(int rows) const;

  CString m_strDefaultName;
  int m_nAddressColumn = -1;
  ExportRowPositionFn m_fnRowPosition;
  std::vector<CString> m_addressTexts;
  int m_nWithoutAddress = 0;
};

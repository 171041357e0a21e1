// Exports the rows of a list control to a new spreadsheet file (".xls") that
// the user chooses: one sheet named after the caller's sheet name, the
// column headings in the first row, then one row per list row. The last two
// columns of a list (its status and key columns) are never exported.
#pragma once

#include <atlstr.h>

class CListCtrl;

class CExcelExport {
 public:
  // The name proposed in the save dialog (".xls" is added); when empty, the
  // local time as yyyymmddhhmmss.
  explicit CExcelExport(const CString& defaultName = CString()) : m_strDefaultName(defaultName) {}
  virtual ~CExcelExport() = default;

  // Asks for the file and writes it; every outcome is told in a message tip.
  // Nothing happens for a list without rows.
  void ExportListToExcel(CListCtrl* list, CString sheet);

  static CString ProposedFileName(const CString& defaultName);

 protected:
  virtual void ShowMessage(const CString& text);

 private:
  // Save dialog; creates the folders of the chosen path and removes an old
  // file there. 0 when cancelled or the old file stays.
  int AskExportFile(CString& path);

  CString m_strDefaultName;
};

#include "ExcelExport.h"

#include <afxcmn.h>
#include <afxdlgs.h>

#include <new>
#include <vector>

#include "DialogUtils.h"
#include "Language.h"
#include "MsgTip.h"
#include "XlsWriter.h"

namespace {

// Columns a list keeps for its own use (status colour word and row key).
constexpr int kHiddenColumns = 2;
constexpr int kHeadingChars = 100;
constexpr int kPumpEveryRows = 100;
const wchar_t kExportError[] = L"Error occurs when exporting to the file";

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

void CreateFolders(const CString& path) {
  for (int i = 1; i < path.GetLength(); ++i) {
    if (path[i] == L'\\' || path[i] == L'/') ::CreateDirectoryW(path.Left(i), nullptr);
  }
}

}  // namespace

CString CExcelExport::ProposedFileName(const CString& defaultName) {
  CString name = defaultName;
  if (name.IsEmpty()) {
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    name.Format(L"%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  }
  return name + L".xls";
}

void CExcelExport::ShowMessage(const CString& text) { ShowMsgTip(text, CString(), 0); }

int CExcelExport::AskExportFile(CString& path) {
  const CString filter = LangText(35051) + L"|*.xls||";
  const CString title = LangText(35055);
  CFileDialog dialog(FALSE, L".xls", ProposedFileName(m_strDefaultName), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     filter);
  dialog.m_ofn.lpstrTitle = title;
  dialog.m_ofn.nFilterIndex = 1;
  if (dialog.DoModal() != IDOK) return 0;
  path = dialog.GetPathName();
  CreateFolders(path);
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
    CXlsWriter book;
    const std::vector<CString> headings = ColumnHeadings(list);
    if (!book.AddSheet(sheet, headings)) {
      ShowMessage(kExportError);
      return;
    }
    const int columns = static_cast<int>(headings.size());
    for (int row = 0; row < list->GetItemCount(); ++row) {
      if (row % kPumpEveryRows == 0) PumpWindowMessages(nullptr);
      std::vector<CString> cells;
      for (int column = 0; column < columns; ++column) cells.push_back(CellText(list->GetItemText(row, column)));
      book.AddRow(cells);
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
  done.Format(L"%s%s!", LangText(35053).GetString(), path.GetString());
  ShowMessage(done);
}

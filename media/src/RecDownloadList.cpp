/*
 * Shows recordings being downloaded, one row per RecDownloadItem, and owns those items. AppendItem
 * fills a row and stores the item's pointer as the row key; later updates name the item, and
 * SetItemColumnText finds its row through that key. An update for an item without a row changes no
 * cell. InitColumns has to run before rows are added, because it creates the columns and registers
 * the key and status ones. An item is freed when its row is removed through DeleteItemRow or
 * DeleteAllItemRows, so pointers to it must not be used after that.
 */
#include "RecDownloadList.h"

#include "DlgRecSearchInfo.h"
#include "Language.h"
#include "MsgTip.h"
#include "RecDownloadItem.h"
#include "TextHelpers.h"
#include "UnitText.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

// Nine entries fill columns 0 to 8, which is why kDownloadKeyColumn is 9. An entry added here has
// to move that constant too.
constexpr struct {
  int text;
  int width;
} kDownloadColumns[] = {{27035, 150}, {27013, 200}, {27003, 90}, {27016, 90}, {27018, 80},
                        {27076, 80},  {27022, 80},  {27020, 90}, {27017, 300}};
constexpr int kDownloadKeyColumn = 9;
constexpr int kAlarmDownloadStatus = 3;

// A chosen span shows its own limits, other modes show the file's. Two times appear only when
// begin is before end; a picture, which may have begin equal to end, shows one time, and anything
// else gives an empty cell.
CString DownloadTimeText(const RecDownloadItem& item) {
  const RecFileInfo& file = item.file.info;
  const bool span = item.nMode == REC_DOWN_SPAN;
  const int begin = span ? item.nChosenBegin : file.beginSecond;
  const int end = span ? item.nChosenEnd : file.endSecond;
  CString day;
  day.Format(L"%04d-%02d-%02d  ", file.year, file.month, file.day);
  if (begin < end) return day + CDlgRecSearchInfo::SecondText(begin) + L" - " + CDlgRecSearchInfo::SecondText(end);
  if (item.file.nFileType == REC_FILE_PICTURE) return day + CDlgRecSearchInfo::SecondText(begin);
  return CString();
}

}  // namespace

void CRecDownloadList::InitColumns() {
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  int column = 0;
  for (const auto& c : kDownloadColumns) InsertColumn(column++, LangText(c.text), LVCFMT_LEFT, c.width);
  // Zero width keeps the key and status columns out of sight while they still hold per-row data.
  InsertColumn(kDownloadKeyColumn, L"Relation", LVCFMT_LEFT, 0);
  InsertColumn(kDownloadKeyColumn + 1, L"Status", LVCFMT_LEFT, 0);
  SetKeyStatusColumns(kDownloadKeyColumn, kDownloadKeyColumn + 1);
}

void CRecDownloadList::FitPathColumn() { FitListLastColumn(this, COL_PATH); }

CString CRecDownloadList::StateText(int state) {
  switch (state) {
    case REC_DOWN_FINISHED: return LangText(27038);
    case REC_DOWN_RUNNING: return LangText(27036);
    case REC_DOWN_WAITING: return LangText(27071);
    case REC_DOWN_STOPPED: return LangText(27049);
    default: return LangText(27037);
  }
}

// Estimates the size of a chosen span by assuming the bytes are spread evenly over the file's
// time. A file of 100000000 bytes lasting 3600 seconds with 900 seconds chosen gives 25000000.
int CRecDownloadList::ExpectedSize(const RecDownloadItem& item) {
  const RecFileInfo& file = item.file.info;
  const long long chosen = static_cast<long long>(item.nChosenEnd) - item.nChosenBegin;
  const long long whole = static_cast<long long>(file.endSecond) - file.beginSecond;
  // An empty or reversed span falls back to the full size, and the test on whole also keeps the
  // division below from dividing by zero.
  if (item.nMode != REC_DOWN_SPAN || chosen <= 0 || whole <= 0) return file.fileSize;
  // The product needs long long: 100000000 times 900 is already far beyond an int.
  return static_cast<int>(static_cast<long long>(file.fileSize) * chosen / whole);
}

// Takes over the item: from here on, removing the row deletes it. The complete flag decides the
// state text, the progress cell and nState together, so the three agree from the start.
int CRecDownloadList::AppendItem(RecDownloadItem* item, bool complete) {
  const RecFileInfo& file = item->file.info;
  const int row = InsertItem(GetItemCount(), StateText(complete ? REC_DOWN_FINISHED : REC_DOWN_WAITING));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(file.devIdno);
  SetItemText(row, 1, DownloadTimeText(*item));
  SetItemText(row, 2, vehicle != nullptr ? vehicle->GetName() : CString());
  SetItemText(row, 3, CDlgRecSearchInfo::GetRecordChannelNames(file));
  SetItemText(row, COL_PROGRESS, complete ? CString(L"100%") : CString());
  SetItemText(row, COL_SIZE, FormatMegabytes(ExpectedSize(*item)));
  SetItemText(row, 7, CDlgRecSearchInfo::LocationText(file.location));
  SetItemText(row, COL_PATH, DisplayPath(item->strLocalPath));
  // The row can be found by item only after this key is set, so the cells above are written by row
  // number.
  SetItemKey(row, reinterpret_cast<intptr_t>(item));
  if (file.recordType == 1) SetItemStatus(row, kAlarmDownloadStatus);
  item->nState = complete ? REC_DOWN_FINISHED : REC_DOWN_WAITING;
  EnsureVisible(row, FALSE);
  return row;
}

RecDownloadItem* CRecDownloadList::GetRowItem(int row) const {
  return reinterpret_cast<RecDownloadItem*>(GetItemKey(row));
}

// Compares pointers, not contents. Null is turned away first, so it cannot match a row whose key
// is empty.
int CRecDownloadList::FindItemRow(const RecDownloadItem* item) const {
  if (item == nullptr) return -1;
  for (int row = 0; row < GetItemCount(); ++row) {
    if (GetRowItem(row) == item) return row;
  }
  return -1;
}

// Compares with the item's stored path, not with the cell, whose text has gone through
// DisplayPath. The first matching row wins.
int CRecDownloadList::FindPath(const CString& path) const {
  for (int row = 0; row < GetItemCount(); ++row) {
    const RecDownloadItem* item = GetRowItem(row);
    if (item != nullptr && item->strLocalPath == path) return row;
  }
  return -1;
}

// Rows come in ascending order. A caller that deletes them should work from the last to the first,
// because each deletion moves the later rows up.
std::vector<int> CRecDownloadList::GetSelectedRows() const {
  std::vector<int> rows;
  POSITION pos = GetFirstSelectedItemPosition();
  while (pos != nullptr) rows.push_back(GetNextSelectedItem(pos));
  return rows;
}

void CRecDownloadList::SetItemColumnText(const RecDownloadItem* item, int column, const CString& text) {
  const int row = FindItemRow(item);
  if (row >= 0) SetItemText(row, column, text);
}

// nState is written even when the item has no row, whereas SetStateText changes the cell alone and
// leaves nState as it was.
void CRecDownloadList::SetRowState(RecDownloadItem* item, int state, const CString& text) {
  item->nState = state;
  SetItemColumnText(item, COL_STATE, text);
}

void CRecDownloadList::SetStateText(const RecDownloadItem* item, const CString& text) {
  SetItemColumnText(item, COL_STATE, text);
}

void CRecDownloadList::SetProgress(const RecDownloadItem* item, double percent) {
  CString text;
  // The clamp keeps rounding or early estimates out of the cell: 100.4 is shown as 100.00% and -1
  // as 0.00%.
  text.Format(L"%0.2f%%", std::clamp(percent, 0.0, 100.0));
  SetItemColumnText(item, COL_PROGRESS, text);
}

void CRecDownloadList::SetRate(const RecDownloadItem* item, int kbPerSecond) {
  CString text;
  text.Format(L"%d KB/S", kbPerSecond);
  SetItemColumnText(item, COL_RATE, text);
}

void CRecDownloadList::ClearRate(const RecDownloadItem* item) { SetItemColumnText(item, COL_RATE, CString()); }

void CRecDownloadList::SetSizeText(const RecDownloadItem* item, int bytes) {
  SetItemColumnText(item, COL_SIZE, FormatMegabytes(bytes));
}

void CRecDownloadList::SetPathText(const RecDownloadItem* item) {
  SetItemColumnText(item, COL_PATH, DisplayPath(item->strLocalPath));
}

void CRecDownloadList::DeleteItemRow(int row) {
  // The item goes first, because its pointer is read from the row; after DeleteItem the same index
  // would name the next row.
  delete GetRowItem(row);
  DeleteItem(row);
}

void CRecDownloadList::DeleteAllItemRows() {
  if (!GetSafeHwnd()) return;
  // The keys are the list's only hold on the items, so they are freed before the rows disappear.
  for (int row = 0; row < GetItemCount(); ++row) delete GetRowItem(row);
  DeleteAllItems();
}

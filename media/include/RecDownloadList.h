// The download list of the record search results window: one row per queued
// file, its state, time span, vehicle, channels, progress, rate, size,
// location and local path. Each row owns its RecDownloadItem; rows are found
// by their item, as the operator may sort the list.
#pragma once

#include <vector>

#include "DragListCtrl.h"

struct RecDownloadItem;

class CRecDownloadList : public CDragListCtrl {
 public:
  enum { IDD_LIST = 1132, COL_STATE = 0, COL_PROGRESS = 4, COL_RATE = 5, COL_SIZE = 6, COL_PATH = 8 };

  CRecDownloadList() = default;
  ~CRecDownloadList() override = default;
  CRecDownloadList(const CRecDownloadList&) = delete;
  CRecDownloadList& operator=(const CRecDownloadList&) = delete;

  void InitColumns();
  // The local path column widened to fill the list.
  void FitPathColumn();

  // Appends the item as the last row, made visible; the row owns it.
  int AppendItem(RecDownloadItem* item, bool complete);
  RecDownloadItem* GetRowItem(int row) const;
  int FindItemRow(const RecDownloadItem* item) const;
  // The row whose local path is exactly this one; -1 when none.
  int FindPath(const CString& path) const;
  std::vector<int> GetSelectedRows() const;

  // State and its text (one of the state texts, or a failure with its reason).
  void SetRowState(RecDownloadItem* item, int state, const CString& text);
  void SetStateText(const RecDownloadItem* item, const CString& text);
  // Clamped to 0..100 as "%0.2f%%".
  void SetProgress(const RecDownloadItem* item, double percent);
  void SetRate(const RecDownloadItem* item, int kbPerSecond);
  void ClearRate(const RecDownloadItem* item);
  void SetSizeText(const RecDownloadItem* item, int bytes);
  void SetPathText(const RecDownloadItem* item);
  void SetItemColumnText(const RecDownloadItem* item, int column, const CString& text);
  void DeleteItemRow(int row);
  void DeleteAllItemRows();

  static CString StateText(int state);
  // The bytes a download will take: the file's share for a time span.
  static int ExpectedSize(const RecDownloadItem& item);
};

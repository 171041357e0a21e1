// What the file-task list windows share about their rows and keys.
#pragma once

#include <afxcmn.h>

// Frees each row's heap record (`Record`) and deletes the rows.
template <class Record>
void DeleteRowRecords(CListCtrl& list) {
  if (list.GetSafeHwnd() == nullptr) return;
  for (int row = 0; row < list.GetItemCount(); ++row) delete reinterpret_cast<Record*>(list.GetItemData(row));
  list.DeleteAllItems();
}

// Enter and Escape go to the focused control without the dialog's own key
// handling, so they never close the window; TRUE when `msg` was such a key.
BOOL PassKeyPastDialog(MSG* msg);

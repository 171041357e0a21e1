// What the file-task windows share about their rows, keys and controls.
#pragma once

#include <afxcmn.h>

#include <initializer_list>
#include <memory>
#include <vector>

class CCxTextButton;
class CDateTimeCtrl;
class COleDateTime;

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

// A button of a window's table: its id, its language text, and whether its
// text needs the long button pictures.
struct LangTextButton {
  int id;
  int text;
  bool longText = false;
};

// Makes each button of `table` a skinned text button with its language text;
// the window keeps them in `buttons`.
void AddLangTextButtons(CWnd* window, std::initializer_list<LangTextButton> table,
                        std::vector<std::unique_ptr<CCxTextButton>>& buttons);

// Binds the date pickers of a time range and shows `from` and `to`.
void BindDateRange(CWnd* window, CDateTimeCtrl& begin, int beginId, CDateTimeCtrl& end, int endId,
                   const COleDateTime& from, const COleDateTime& to);

// Binds the date and time pickers of both ends of a range and shows today
// from 00:00:00 to 23:59:59.
void BindTodayRange(CWnd* window, CDateTimeCtrl& beginDate, int beginDateId, CDateTimeCtrl& beginTime, int beginTimeId,
                    CDateTimeCtrl& endDate, int endDateId, CDateTimeCtrl& endTime, int endTimeId);

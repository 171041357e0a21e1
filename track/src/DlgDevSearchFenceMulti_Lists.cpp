// The area and result lists' mouse work, their menus and the replay of a
// result row.
#include <afxcmn.h>

#include <cstdio>

#include "ConfigSelvoINI.h"
#include "DlgDevSearchFenceMulti.h"
#include "DlgPaneTrackNew.h"
#include "Language.h"
#include "MsgTip.h"
#include "SearchArea.h"
#include "TrakonDlg.h"

namespace {

constexpr int kAreaMenuResource = 135;
constexpr int kAreaSubMenu = 41;
// These repeat the positions of RESULT_VEHICLE, RESULT_ENTRY_TIME and RESULT_EXIT_TIME in the
// dialog's main source and must change together with them.
enum { COLUMN_VEHICLE = 2, COLUMN_ENTRY_TIME = 3, COLUMN_EXIT_TIME = 5 };

// Uses the cursor's position at the time of the call. Returns -1 when no row is hit; `column` may
// be null if the caller needs only the row.
int HitRow(CListCtrl& list, int* column) {
  CPoint point;
  GetCursorPos(&point);
  list.ScreenToClient(&point);
  LVHITTESTINFO hit{};
  hit.pt = point;
  const int row = list.SubItemHitTest(&hit);
  if (column != nullptr) *column = hit.iSubItem;
  return row;
}

bool ParseRowMoment(const CString& text, COleDateTime& moment) {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  const CStringA ansi(text);
  // Any run of non-digits separates the numbers, so "2024-03-05 08:15:30" yields all six. A text
  // without seconds yields five and is refused, and SetDateTime refuses impossible dates such as
  // 30 February.
  if (std::sscanf(ansi.GetString(), "%d%*[^0-9]%d%*[^0-9]%d%*[^0-9]%d%*[^0-9]%d%*[^0-9]%d", &year, &month, &day,
                  &hour, &minute, &second) != 6) {
    return false;
  }
  return moment.SetDateTime(year, month, day, hour, minute, second) == 0;
}

void ShowMenuAtCursor(CMenu* popup, CWnd* owner) {
  CPoint cursor;
  GetCursorPos(&cursor);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, owner);
}

}  // namespace

void CDlgDevSearchFenceMulti::OnAreaClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  int column = -1;
  const int row = HitRow(m_lstArea, &column);
  if (row < 0 || column != 0) return;
  const _tagSearchArea* area = AreaOfRow(row);
  if (area == nullptr) return;
  // An area without a start date cannot be checked, because QueryArea would end the search on
  // reaching it.
  if (area->Start.wYear == 0) {
    ShowMsgTip(LangText(69116), L"", 0);
    return;
  }
  m_lstArea.SetCheck(row, !m_lstArea.GetCheck(row));
}

void CDlgDevSearchFenceMulti::OnAreaDblClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  m_nAreaRow = HitRow(m_lstArea, nullptr);
  // Posted, so the command runs after the list has finished its double-click notification. It is
  // the same command the context menu sends.
  PostMessage(WM_COMMAND, ID_EDIT_AREA);
}

void CDlgDevSearchFenceMulti::OnAreaRClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  if (m_lstArea.GetItemCount() == 0) return;
  m_nAreaRow = HitRow(m_lstArea, nullptr);
  CMenu resource;
  if (!resource.LoadMenu(kAreaMenuResource)) return;
  CMenu* popup = resource.GetSubMenu(kAreaSubMenu);
  if (popup == nullptr) return;
  while (popup->GetMenuItemCount() > 0) popup->DeleteMenu(0, MF_BYPOSITION);
  // A click below the rows leaves -1 here, and the menu then offers only the command that clears
  // the list.
  if (m_nAreaRow >= 0) {
    popup->AppendMenu(MF_STRING, ID_EDIT_AREA, LangText(69105));
    popup->AppendMenu(MF_SEPARATOR);
    popup->AppendMenu(MF_STRING, ID_DELETE_AREA, LangText(69107));
  }
  popup->AppendMenu(MF_STRING, ID_CLEAR_AREAS, LangText(69108));
  ShowMenuAtCursor(popup, this);
}

void CDlgDevSearchFenceMulti::OnResultRClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  m_nResultRow = HitRow(m_lstResult, nullptr);
  if (m_nResultRow < 0) return;
  CMenu menu;
  menu.CreatePopupMenu();
  const int text = CConfigSelvoINI::GetInstance()->IsShowModifyTipText() ? 69322 : 69301;
  menu.AppendMenu(MF_STRING, ID_REPLAY_TRACK, LangText(text));
  ShowMenuAtCursor(&menu, this);
}

void CDlgDevSearchFenceMulti::ReplayTrack() {
  if (m_nResultRow < 0 || m_nResultRow >= m_lstResult.GetItemCount()) return;
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgPaneTrackNew* pane = main != nullptr ? main->GetPaneTrack() : nullptr;
  if (pane == nullptr) return;
  COleDateTime begin;
  if (!ParseRowMoment(m_lstResult.GetItemText(m_nResultRow, COLUMN_ENTRY_TIME), begin)) return;
  COleDateTime end;
  const CString exitText = m_lstResult.GetItemText(m_nResultRow, COLUMN_EXIT_TIME);
  if (exitText.IsEmpty() || !ParseRowMoment(exitText, end)) {
    // Without a readable exit time the replay runs to the end of the entry day: an entry at
    // 2024-03-05 08:15:30 ends at 23:59:59 that day.
    end.SetDateTime(begin.GetYear(), begin.GetMonth(), begin.GetDay(), 23, 59, 59);
  }
  pane->ReplayTrack(m_lstResult.GetItemText(m_nResultRow, COLUMN_VEHICLE), begin, end);
}

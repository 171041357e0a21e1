// The event pane's snapshot list: each new picture is filed by the snapshot
// viewer and listed newest first; choosing a row shows it in the viewer.
#include <cwchar>

#include "ConfigSelvoINI.h"
#include "DlgPaneEvent.h"
#include "DlgSnapshot.h"
#include "Language.h"
#include "SnapshotPictureInfo.h"
#include "TextHelpers.h"
#include "TrakonDlg.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "XTPExcelTabCtrl.h"

namespace {

// Columns 0 to 5 hold the number, time, vehicle, channel, source and flag texts.
constexpr int kSnapshotFileColumn = 6;

// Gives null until the main dialog, its snapshot dialog and that dialog's window exist, so callers
// check the result before use.
CDlgSnapshot* SnapshotViewer() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgSnapshot* viewer = main != nullptr ? main->GetSnapshotDlg() : nullptr;
  return viewer != nullptr && viewer->GetSafeHwnd() ? viewer : nullptr;
}

// A viewer that comes up takes the keyboard, so Esc closes it.
void ShowViewer(CDlgSnapshot* viewer) {
  const bool comesUp = !viewer->IsWindowVisible();
  viewer->ShowWindow(SW_SHOW);
  if (comesUp) viewer->SetForegroundWindow();
}

CString SnapshotTimeText(const SYSTEMTIME& time) {
  CString text;
  text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
              time.wSecond);
  return text;
}

}  // namespace

// The viewer files the picture; the row names the filed file. A picture the
// viewer could not file keeps its own file.
LRESULT CDlgPaneEvent::OnSnapshotPicture(WPARAM wParam, LPARAM) {
  // The message hands over ownership of the picture: below it is either deleted as a repeat or
  // kept in m_lstSnapshots.
  auto* picture = reinterpret_cast<SnapshotPictureInfo*>(wParam);
  if (picture == nullptr) return -1;
  // Guarantees a terminator for the string calls below; wcsncpy writes at most MAX_PATH - 1
  // characters and so leaves this one in place.
  picture->szFile[MAX_PATH - 1] = L'\0';
  if (CDlgSnapshot* viewer = SnapshotViewer()) {
    viewer->SetChannel(picture->nDevId, picture->nChannel);
    viewer->SetCapturePath(picture->szFile);
    if (viewer->SaveCapture()) wcsncpy(picture->szFile, viewer->GetCurrentPath(), MAX_PATH - 1);
  }
  GetLocalTime(&picture->Time);
  // Just the newest entry is compared. If it already names this file, its row is selected again
  // and the new record is dropped.
  if (!m_lstSnapshots.empty() && wcscmp(m_lstSnapshots.front()->szFile, picture->szFile) == 0) {
    SelectSnapshotAt(0);
    delete picture;
    return 0;
  }
  if (m_pTabCtrl && m_pTabCtrl->GetCurSel() != m_nTabPos[LIST_SNAPSHOT]) SetTabColor(LIST_SNAPSHOT, kAttentionColor);
  AddSnapshotRow(picture);
  return 0;
}

// The index is the list row, 0 being the newest picture; a row outside the range gives null.
const SnapshotPictureInfo* CDlgPaneEvent::GetSnapshot(int n) const {
  return n >= 0 && n < GetSnapshotCount() ? m_lstSnapshots[static_cast<size_t>(n)] : nullptr;
}

// Record and row both go in at index 0, so row n shows m_lstSnapshots[n], which ShowSnapshotAt
// relies on.
void CDlgPaneEvent::AddSnapshotRow(SnapshotPictureInfo* picture) {
  m_lstSnapshots.push_front(picture);
  CXListCtrl& list = m_lists[LIST_SNAPSHOT];
  if (!list.GetSafeHwnd()) return;
  CString number;
  // Counted before the insert: with 3 rows present the new one gets 4, so numbers fall from top to
  // bottom.
  number.Format(L"%d", list.GetItemCount() + 1);
  list.InsertItem(0, number);
  list.SetItemText(0, 1, SnapshotTimeText(picture->Time));
  // For a vehicle that is not found, columns 2 to 5 stay blank.
  if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(picture->nDevId)) {
    CString name;
    name.Format(L"%s(%s)", vehicle->GetName().GetString(), vehicle->GetMainDevIdnoText().GetString());
    list.SetItemText(0, 2, name);
    list.SetItemText(0, 3, vehicle->GetChannelName(picture->nChannel));
    list.SetItemText(0, 4, LangText(picture->nSourceText));
    list.SetItemText(0, 5, LangText(picture->nFlag == 0 ? 69514 : 69515));
  }
  list.SetItemText(0, kSnapshotFileColumn, DisplayPath(picture->szFile));
  // Index -1 addresses every row, clearing the old selection. Selecting row 0 then raises
  // LVN_ITEMCHANGED, which OnSnapshotListNotify answers by loading the picture, so the record must
  // already be stored.
  list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(0);
  list.EnsureVisible(0, FALSE);
}

// Wraps at both ends: with 5 rows, row 5 becomes 0 and row -1 becomes 4. Clearing the states first
// makes selecting the current row count as a change again, so its picture is reloaded.
void CDlgPaneEvent::SelectSnapshotAt(int row) {
  CXListCtrl& list = m_lists[LIST_SNAPSHOT];
  if (!list.GetSafeHwnd()) return;
  const int count = list.GetItemCount();
  if (count < 2) return;
  if (row >= count) row = 0;
  if (row < 0) row = count - 1;
  list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(row);
  list.EnsureVisible(row, FALSE);
}

// Loads the picture even if the viewer stays hidden; it comes up when the caller asks or the
// pop-up setting is on.
void CDlgPaneEvent::ShowSnapshotAt(int row, BOOL show) {
  CDlgSnapshot* viewer = SnapshotViewer();
  const SnapshotPictureInfo* picture = GetSnapshot(row);
  if (viewer == nullptr || picture == nullptr || !m_lists[LIST_SNAPSHOT].GetSafeHwnd()) return;
  viewer->SetChannel(picture->nDevId, picture->nChannel);
  CString suffix;
  // Counts from the oldest: of 5 pictures, row 0 reads 5/5 and row 4 reads 1/5.
  suffix.Format(L"%s %d/%d", LangText(picture->nSourceText).GetString(), GetSnapshotCount() - row,
                GetSnapshotCount());
  viewer->SetTitleSuffix(suffix);
  viewer->UpdateInfo();
  viewer->ShowSnapshot(picture->szFile);
  if (show || CConfigSelvoINI::GetInstance()->IsPopCaptureImg() != 0) ShowViewer(viewer);
}

void CDlgPaneEvent::OnSnapshotListNotify(const NMHDR* header) {
  if (header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    const UINT wanted = LVIS_SELECTED | LVIS_FOCUSED;
    // Selection and focus can arrive as separate changes. Reacting when the row had neither before
    // loads the picture once; the -1 of a change to all rows is skipped.
    if (change->iItem >= 0 && (change->uNewState & wanted) != 0 && (change->uOldState & wanted) == 0) {
      ShowSnapshotAt(change->iItem, FALSE);
    }
    return;
  }
  if (header->code != NM_CLICK && header->code != NM_DBLCLK) return;
  const int row = reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem;
  CDlgSnapshot* viewer = SnapshotViewer();
  if (row < 0 || viewer == nullptr) return;
  // A single click with the viewer hidden just brings it up, since the selection change has
  // already loaded the picture.
  if (header->code == NM_DBLCLK || viewer->IsWindowVisible()) {
    ShowSnapshotAt(row, TRUE);
  } else {
    ShowViewer(viewer);
  }
}

// The event pane's system events (clearing, the send-result notice), the
// snapshot rows and the device-data and OBD rows.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AutoLock.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DlgPaneEvent.h"
#include "GpsRecords.h"
#include "Language.h"
#include "PluginAlarmMgr.h"
#include "SnapshotPictureInfo.h"
#include "StringHelpers.h"
#include "TextHelpers.h"
#include "UnitText.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "XTPExcelTabCtrl.h"

namespace {

// The transparent-data record: its data kind and its narrow data text.
constexpr size_t kTranKindAt = 148;
constexpr size_t kTranTextAt = 156;
// The text may run to the end of the record: 1180 - 156 = 1024 bytes, the limit TranText passes to
// strnlen.
constexpr size_t kTranRecordSize = 1180;
constexpr int kTranKindObd = 12;
// The time and the plug-in's part are found through the layout of _GPSVehicleAlarm, so a change to
// that struct also moves where these raw records are read.
constexpr size_t kTranTimeAt = offsetof(_GPSVehicleAlarm, AlarmTime);
constexpr size_t kFormatPartAt = offsetof(_GPSVehicleAlarm, szGuid);

// The id leads the record in 32 bytes and may fill them without a terminator.
std::string RecordIdno(const char* record) { return std::string(record, strnlen(record, 32)); }

// Goes from the record's id to the device, then from the device's own idno to the vehicle; null if
// either is not found.
CVehicleBase* RecordVehicle(const char* record) {
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(RecordIdno(record).c_str());
  return device != nullptr ? CVMgrVehicle::GetInstance()->FindByDevIdno(device->GetIdno()) : nullptr;
}

CString RecordTime(const char* record) {
  tagPackedTime time;
  // Copied rather than read through a cast, as a byte buffer promises no alignment for the struct.
  std::memcpy(&time, record + kTranTimeAt, sizeof(time));
  return FormatSystemTime(PackedTimeToSystemTime(time));
}

CString TranText(const char* record) {
  const char* text = record + kTranTextAt;
  return AnsiToCString(std::string(text, strnlen(text, kTranRecordSize - kTranTextAt)).c_str());
}

CString SendActionText(int action) {
  const bool openDoor = CConfigSelvoINI::GetInstance()->IsShowOpenDoor() != 0;
  if (action == 1) return LangText(openDoor ? 17001 : 16070);
  if (action == 2) return LangText(openDoor ? 17000 : 16071);
  // Actions 3 to 6 map to consecutive texts: action 5 gives 16072 + 5 - 3 = 16074. Any action
  // outside 1 to 6 gives an empty string.
  if (action >= 3 && action <= 6) return LangText(16072 + action - 3);
  return CString();
}

}  // namespace

// ---- System events ---------------------------------------------------------------------------

void CDlgPaneEvent::ClearEvents() {
  {
    // The rows go back to their pool instead of being deleted. The lock covers only the shared
    // list and is released before the control is emptied, so it is not held while window messages
    // run.
    CAutoLock guard(&m_Lock);
    for (_tagEventInfo* row : m_lstRows) EventPool().Release(row);
    m_lstRows.clear();
  }
  if (m_lists[LIST_EVENT].GetSafeHwnd()) m_lists[LIST_EVENT].DeleteAllItems();
}

// Nothing in the client posts it (the dispatch window has its own message
// of the same number); the pane still reads it when it comes.
LRESULT CDlgPaneEvent::OnSendResult(WPARAM wParam, LPARAM) {
  // The message carries a heap object that this handler owns, so every return below frees it. A
  // sender must allocate it with new and not touch it afterwards.
  std::unique_ptr<SendResultInfo> result(reinterpret_cast<SendResultInfo*>(wParam));
  if (result == nullptr) return 0;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(result->nDevId);
  if (vehicle == nullptr) return 0;
  // A pool row is taken only once the vehicle is known, so the early returns have none to give
  // back.
  _tagEventInfo* row = EventPool().Get();
  if (row == nullptr) return 0;
  // Result 0 has text 39742, 49 has 39743 and all others 39741. Only 0 leaves nAlarm at 0, so 49
  // is still flagged despite its own text.
  const int text = result->nResult == 0 ? 39742 : result->nResult == 49 ? 39743 : 39741;
  row->nAlarm = result->nResult == 0 ? 0 : 1;
  row->strText.Format(L"%s(%s)%s", vehicle->GetName().GetString(), SendActionText(result->nAction).GetString(),
                      LangText(text).GetString());
  row->nType = 104;
  GetLocalTime(&row->Time);
  AddEventInfo(row);
  return 0;
}

void CDlgPaneEvent::PopUpListMenu(PaneList list) {
  CMenu menu;
  menu.CreatePopupMenu();
  if (list == LIST_EVENT && m_lists[LIST_EVENT].GetItemCount() > 0) {
    menu.AppendMenu(MF_STRING, ID_CLEAR_EVENTS, LangText(20005));
  }
  if (list == LIST_ALARM) AppendAlarmMenu(menu);
  CPoint cursor;
  GetCursorPos(&cursor);
  // The chosen command runs before the hold ends, so a dialog it opens keeps its
  // vehicle selected while the operator works in it.
  m_bOperatorHoldsSelection = true;
  const UINT command = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, cursor.x, cursor.y, this);
  // TPM_RETURNCMD makes the menu return the chosen id, 0 if dismissed, instead of posting it.
  // SendMessage waits for the handler; a posted command would run after the hold had ended.
  if (command != 0) SendMessage(WM_COMMAND, command);
  m_bOperatorHoldsSelection = false;
  menu.DestroyMenu();
}

// ---- Snapshots -------------------------------------------------------------------------------

int CDlgPaneEvent::GetSelectedSnapshot() {
  CXListCtrl& list = m_lists[LIST_SNAPSHOT];
  if (!list.GetSafeHwnd()) return -1;
  POSITION at = list.GetFirstSelectedItemPosition();
  // Only the first selected row counts; -1 stands both for no selection and for a list without a
  // window.
  return at != nullptr ? list.GetNextSelectedItem(at) : -1;
}

void CDlgPaneEvent::ClearSnapshots() {
  for (SnapshotPictureInfo* picture : m_lstSnapshots) delete picture;
  m_lstSnapshots.clear();
  if (m_lists[LIST_SNAPSHOT].GetSafeHwnd()) m_lists[LIST_SNAPSHOT].DeleteAllItems();
}

// ---- Device data and OBD ---------------------------------------------------------------------

// A full list is emptied before the next row.
void CDlgPaneEvent::MakeRoomFor(PaneList list, std::deque<char*>& records) {
  // Call this before adding the new record, or that record would be freed with the old ones. It
  // empties the records and the control together, so their row numbers still agree.
  if (static_cast<int>(records.size()) < kMaxDevDataRows) return;
  for (char* record : records) delete[] record;
  records.clear();
  if (m_lists[list].GetSafeHwnd()) m_lists[list].DeleteAllItems();
}

void CDlgPaneEvent::ColourDevDataTab() {
  // The tab is coloured only while the operator is looking at another one; a row arriving on the
  // open tab resets the colour.
  if (m_pTabCtrl && m_pTabCtrl->GetCurSel() == m_nTabPos[LIST_DEV_DATA]) {
    ResetTabColor(LIST_DEV_DATA);
  } else {
    SetTabColor(LIST_DEV_DATA, kAttentionColor);
  }
}

// Takes ownership of the record: it is freed when no vehicle matches, and otherwise kept in
// m_lstDevData or passed on to AddObdRow.
void CDlgPaneEvent::AddTranRow(char* record) {
  CVehicleBase* vehicle = RecordVehicle(record);
  if (vehicle == nullptr) {
    delete[] record;
    return;
  }
  int kind = 0;
  std::memcpy(&kind, record + kTranKindAt, sizeof(kind));
  if (kind == kTranKindObd) return AddObdRow(record, vehicle);
  MakeRoomFor(LIST_DEV_DATA, m_lstDevData);
  // The newest record goes to the front, as its row goes to the top. It is kept even when the list
  // has no window.
  m_lstDevData.push_front(record);
  const CString texts[4] = {vehicle->GetName(), LangText(84213), RecordTime(record), TranText(record)};
  if (m_lists[LIST_DEV_DATA].GetSafeHwnd()) InsertTopRow(m_lists[LIST_DEV_DATA], texts, 4);
  ColourDevDataTab();
}

// One row per vehicle: new data replaces the texts of its row, found by the
// whole name ("Bus1" is not "Bus12").
void CDlgPaneEvent::AddObdRow(char* record, CVehicleBase* vehicle) {
  CXListCtrl& list = m_lists[LIST_OBD];
  // The control itself is searched for the vehicle's row, so without its window the record is
  // dropped rather than kept.
  if (!list.GetSafeHwnd()) {
    delete[] record;
    return;
  }
  const CString name = vehicle->GetName();
  int row = -1;
  for (int n = 0; n < list.GetItemCount() && row < 0; ++n) {
    if (list.GetItemText(n, 0) == name) row = n;
  }
  if (row < 0) {
    MakeRoomFor(LIST_OBD, m_lstObd);
    // An empty slot at the front matches the row inserted at 0, so record n still belongs to row
    // n. The delete[] below does nothing on the null slot, while for a known vehicle it frees the
    // record being replaced.
    m_lstObd.push_front(nullptr);
    list.InsertItem(0, name);
    row = 0;
  }
  delete[] m_lstObd[static_cast<size_t>(row)];
  m_lstObd[static_cast<size_t>(row)] = record;
  std::vector<std::wstring> parts;
  xSplitWString(parts, TranText(record).GetString(), L",");
  // Parts 0, 1 and 2 go to columns 1, 2 and 3, and part 11 to column 4. A text of only five parts
  // blanks column 4, so no value from the previous record stays behind.
  for (size_t part : {size_t{0}, size_t{1}, size_t{2}, size_t{11}}) {
    const int column = part == 11 ? 4 : static_cast<int>(part) + 1;
    list.SetItemText(row, column, part < parts.size() ? CString(parts[part].c_str()) : CString());
  }
}

// A version-2 server's device notice, formatted by the alarm plug-in that
// serves its type.
void CDlgPaneEvent::AddFormattedDevDataRow(char* record) {
  CVehicleBase* vehicle = RecordVehicle(record);
  if (vehicle == nullptr) {
    delete[] record;
    return;
  }
  // Zeroed so that the row still appears, with empty type and description, when no plug-in formats
  // it.
  WCHAR typeText[262] = {};
  WCHAR description[260] = {};
  const void* part = record + kFormatPartAt;
  const CPluginAlarmEntity* plugin = CPluginAlarmMgr::GetInstance()->FindShowingPlugin(part);
  if (plugin != nullptr && plugin->PA_FormatAlarmString != nullptr) {
    CDevBase* main = vehicle->GetMainDevice();
    // The plug-in gets the main device's id, or the vehicle's id when it has no main device.
    plugin->PA_FormatAlarmString(part, main != nullptr ? main->GetDevId() : vehicle->GetId(), typeText, description,
                                 259);
  }
  MakeRoomFor(LIST_DEV_DATA, m_lstDevData);
  m_lstDevData.push_front(record);
  const CString texts[4] = {vehicle->GetName(), typeText, RecordTime(record), description};
  if (m_lists[LIST_DEV_DATA].GetSafeHwnd()) InsertTopRow(m_lists[LIST_DEV_DATA], texts, 4);
  ColourDevDataTab();
}

void CDlgPaneEvent::ClearDevDataRows() {
  for (char* record : m_lstDevData) delete[] record;
  m_lstDevData.clear();
  if (m_lists[LIST_DEV_DATA].GetSafeHwnd()) m_lists[LIST_DEV_DATA].DeleteAllItems();
}

void CDlgPaneEvent::ClearObdRows() {
  // Rows and records are cleared together, since AddObdRow uses a row's number as the index of its
  // record.
  for (char* record : m_lstObd) delete[] record;
  m_lstObd.clear();
  if (m_lists[LIST_OBD].GetSafeHwnd()) m_lists[LIST_OBD].DeleteAllItems();
}

// The event pane's monitored-vehicle list: its rows, their addresses, clicks
// and the legend's count of vehicle states.
#include <algorithm>
#include <cwchar>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AlarmInfoCache.h"
#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "ConvergedMapChange.h"
#include "DevBase.h"
#include "DevStatusText.h"
#include "DlgDevStatus.h"
#include "DialogUtils.h"
#include "DlgPaneEvent.h"
#include "GPSAddreeParseManager.h"
#include "GpsRecords.h"
#include "ITask.h"
#include "Language.h"
#include "LogWriter.h"
#include "MgrDevIcon.h"
#include "UnitText.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "jobhive.h"

namespace {

constexpr int kCountPriority = 127;
constexpr int kDevPaneTree = 1001;
constexpr int kDevPaneProgress = 1594;
constexpr int kProgressHeight = 20;
// The device pane's "vehicle status changed" message (wParam: device id).
constexpr UINT kDevStatusChangedMessage = 5125;
// A vehicle must have stood for longer than this: 180 seconds is not yet idling, 181 is.
constexpr int kIdlingSeconds = 180;
// Bits of the first status word. CountVehicleState reads both, and MonitorCellText uses this one
// to decide whether a parking time is shown.
constexpr uint32_t kStoppedBit = 1u << 13;
constexpr uint32_t kAccBit = 1u << 1;

// The address of a monitored vehicle, posted from the geocoder's thread.
struct MonitorAddress {
  // Travels as a raw pointer in a window message: OnRowAddressCB gives it up once the post
  // succeeds, and OnMsgAddress deletes it.
  int nDevId = 0;
  CString strAddress;
  CString strCity;
};

// The positions whose addresses were asked, by device id: the geocoder's
// answer names the address only, and its city is asked for the same position.
std::mutex& RequestedPositionsLock() {
  static std::mutex lock;
  return lock;
}

// Callers must hold RequestedPositionsLock: the map is written while requesting and read from the
// geocoder's thread.
std::unordered_map<int, std::pair<int, int>>& RequestedPositions() {
  static std::unordered_map<int, std::pair<int, int>> positions;
  return positions;
}

void RememberRequestedPosition(int devId, int lng, int lat) {
  std::lock_guard<std::mutex> lock(RequestedPositionsLock());
  // Each device keeps one entry, so a newer request replaces the older position.
  RequestedPositions()[devId] = {lng, lat};
}

// Geocoder's thread: the geocoder has the answer for the position at hand.
CString CityOfRequestedPosition(int devId) {
  // The position is copied out inside the inner block, so the lock is released before the geocoder
  // is called and no other request has to wait for it.
  std::pair<int, int> position;
  {
    std::lock_guard<std::mutex> lock(RequestedPositionsLock());
    const auto found = RequestedPositions().find(devId);
    if (found == RequestedPositions().end()) return CString();
    position = found->second;
  }
  CString city;
  CGPSAddreeParseManager::GetInstance()->GetCity(position.first, position.second, city);
  return city;
}

// The words are the keys of kMonitorStatusColors. An image not listed gives an empty word, which
// has no colour in that table.
const wchar_t* MonitorStatusWord(int image) {
  switch (image) {
    case 0: return L"HaveSpeed";
    case 1: return L"NoSpeed";
    case 2: return L"Valid_Fail";
    case 3: return L"Warn_Except_Gps";
    case 9: return L"ACC_On";
    case 10: return L"ACC_Off";
    case 11: return L"IO_Name";
    default: return L"";
  }
}

// Copies plain values out of the vehicle, so the worker never touches a vehicle that may change or
// go away meanwhile. Without a GPS state the remaining fields keep their initial values.
VehicleCountInput CountInputOf(CVehicleBase* vehicle) {
  VehicleCountInput input;
  input.online = vehicle->IsOnline() != 0;
  input.alarm = vehicle->HasAlarm() != 0;
  if (const _GPSVehicleState* state = vehicle->GetGpsState()) {
    std::copy(std::begin(state->Gps.nStatus), std::end(state->Gps.nStatus), input.status);
    input.longitude = state->Gps.nLongitude;
    input.latitude = state->Gps.nLatitude;
    input.parkSeconds = state->Gps.nParkTime;
  }
  return input;
}

// Empty parts leave no stray comma: adding "A", "" and "B" to an empty text gives "A,B".
void AppendMonitorPart(CString& text, const CString& part) {
  if (part.IsEmpty()) return;
  if (!text.IsEmpty()) text += L",";
  text += part;
}

}  // namespace

// Each vehicle counts as online or offline and then adds to at most one state, in the order input,
// alarm, valid position, invalid. An online vehicle with first word 0x2001, coordinates, and no
// alarm or input counts as stopped. With 0x2003 and 200 seconds parked it is idling, but with 100
// seconds it adds to no state.
void CountVehicleState(const VehicleCountInput& vehicle, bool ioNamesEnabled, MonitorCounts* counts) {
  ++(vehicle.online ? counts->nOnline : counts->nOffline);
  const auto word = [&vehicle](int n) { return static_cast<uint32_t>(vehicle.status[n]); };
  // The masks pick bits 20 to 27 of the first word and bits 16 to 27 of the third.
  const bool ioActive = (word(0) & 0xFF00000u) != 0 || (word(2) & 0xFFF0000u) != 0;
  const bool valid =
      (word(0) & 1u) != 0 && vehicle.longitude != 0 && vehicle.latitude != 0 && ((word(1) >> 18) & 1u) == 0;
  // The branch is taken for offline vehicles too, and they add nothing in it; so one with an
  // active input is not counted as an alarm or as invalid either.
  if (ioNamesEnabled && ioActive) {
    if (vehicle.online) ++counts->nIo;
  } else if (vehicle.alarm) {
    if (vehicle.online) ++counts->nAlarm;
  } else if (valid) {
    if (vehicle.online && (word(0) & kStoppedBit) != 0) {
      if ((word(0) & kAccBit) == 0) {
        ++counts->nStopped;
      } else if (vehicle.parkSeconds > kIdlingSeconds) {
        ++counts->nIdling;
      }
    }
  } else {
    // Unlike the other states this one does not ask whether the vehicle is online, so offline
    // vehicles without a valid position are included.
    ++counts->nInvalid;
  }
}

// Counts copies of the vehicles' states on a worker thread and posts the result.
class CDlgPaneEvent::CountStateTask : public ITask {
 public:
  CountStateTask(HWND pane, bool ioNamesEnabled) : m_hPane(pane), m_bIoNames(ioNamesEnabled) {}
  void Run() override {
    auto counts = std::make_unique<MonitorCounts>();
    for (const VehicleCountInput& vehicle : m_vecVehicles) CountVehicleState(vehicle, m_bIoNames, counts.get());
    // After a successful post the message owns the counts and OnMsgCounts frees them. If the post
    // fails, for instance because the pane is gone, the pointer here frees them.
    if (::PostMessageW(m_hPane, WM_PANE_EVENT_COUNTS, reinterpret_cast<WPARAM>(counts.get()), 0)) counts.release();
  }
  // Must be filled before the task is queued, since Run reads it on another thread without a lock.
  std::vector<VehicleCountInput> m_vecVehicles;

 private:
  HWND m_hPane;
  bool m_bIoNames;
};

// Only one count is under way at a time. A request during it just sets a flag, however many there
// are, and OnMsgCounts starts a single new count for them.
void CDlgPaneEvent::StartCountTask() {
  if (GetSafeHwnd() == nullptr) return;
  // The running count copied the states before this change: another follows it.
  if (m_bCountRunning) {
    m_bCountWanted = true;
    return;
  }
  m_bCountWanted = false;
  const std::vector<MonitoringInfo*> records = m_Store.Snapshot();
  if (records.empty()) return;
  m_bCountRunning = true;
  auto* task = new CountStateTask(GetSafeHwnd(), CConfigSelvoINI::GetInstance()->GetIoNameEnable() != 0);
  task->m_vecVehicles.reserve(records.size());
  for (MonitoringInfo* info : records) {
    if (info->pVehicle != nullptr) task->m_vecVehicles.push_back(CountInputOf(info->pVehicle));
  }
  // A task the pool did not take will never post a result, so it is released here and the flag
  // taken back; otherwise later counts would wait forever.
  if (JOBHIVE_AddWorkThreadTask(task, kCountPriority) == 0) {
    task->Release();
    m_bCountRunning = false;
  }
}

LRESULT CDlgPaneEvent::OnMsgCounts(WPARAM wParam, LPARAM) {
  std::unique_ptr<MonitorCounts> counts(reinterpret_cast<MonitorCounts*>(wParam));
  // Cleared before the next start: StartCountTask would otherwise see a running count and only set
  // the wanted flag again.
  m_bCountRunning = false;
  if (m_bCountWanted) StartCountTask();
  // Equal figures change nothing on screen, so no repaint is asked for.
  if (counts == nullptr || *counts == m_Counts) return 0;
  m_Counts = *counts;
  m_ullLastCount = GetTickCount64();
  CRect legend;
  GetClientRect(&legend);
  // Only the strip above the tabs holds the legend, so the lists below are not repainted.
  legend.bottom = legend.top + kTabTop;
  InvalidateRect(&legend, TRUE);
  return 0;
}

void CDlgPaneEvent::OnMonitorCountTimer() {
  StartCountTask();
  m_lists[LIST_MONITOR].SetItemCountEx(GetMonitorCount(), LVSICF_NOINVALIDATEALL);
  RequestMonitorRefresh();
}

// ---- Rows ------------------------------------------------------------------------------------

bool CDlgPaneEvent::OnMonitorNotify(const NMHDR* header) {
  if (header->idFrom != IDC_LIST_MONITOR) return false;
  switch (header->code) {
    case LVN_GETDISPINFOW:
      // The header comes in as const, but the control expects the cell's text to be written back
      // into this structure.
      OnMonitorDispInfo(reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header)));
      return true;
    case NM_CLICK:
      OnMonitorClick(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
      return true;
    default:
      // Other notifications of this list stay open to the later handlers in OnNotify.
      return false;
  }
}

void CDlgPaneEvent::OnMonitorDispInfo(NMLVDISPINFOW* info) {
  LVITEMW& item = info->item;
  if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
  // Emptied first, so a row without a record or vehicle is drawn blank instead of with whatever
  // the buffer held.
  item.pszText[0] = L'\0';
  if (item.iItem < 0) return;
  MonitoringInfo* record = m_Store.GetAt(static_cast<unsigned>(item.iItem));
  if (record == nullptr || record->pVehicle == nullptr) return;
  const CString text = MonitorCellText(record, item.iSubItem);
  wcsncpy(item.pszText, text.GetString(), static_cast<size_t>(item.cchTextMax - 1));
  item.pszText[item.cchTextMax - 1] = L'\0';
}

CString CDlgPaneEvent::MonitorCellText(MonitoringInfo* info, int column) {
  CVehicleBase* vehicle = info->pVehicle;
  const _GPSVehicleState* state = vehicle->GetGpsState();
  // Most cells need both a GPS time and a state; without them they stay empty.
  const bool timed = vehicle->HasGpsTime() != 0 && state != nullptr;
  CString status;
  CString alarm;
  CString extra;
  // The formatting is done just for the three columns that use its results, since this runs for
  // each cell being drawn.
  if (state != nullptr && (column == 4 || column == 5 || column == 7)) {
    FormatVehicleStatus(&state->Gps, vehicle->GetMainDevice(), status, alarm, extra, false);
  }
  CString text;
  switch (column) {
    case 0:
      return vehicle->GetName();
    case 1:
      return vehicle->GetGpsTimeText();
    case 2:
      if (!timed) return text;
      // Asking while a cell is drawn limits the requests to rows that come into view. The setting
      // turns this off.
      if (CConfigSelvoINI::GetInstance()->IsParseGpsAddressOnSelected() == 0) RequestRowAddress(vehicle);
      return vehicle->GetPositionText();
    case 3:
      if (!timed) return text;
      text = GetSpeedDirectionText(*state);
      if ((static_cast<uint32_t>(state->Gps.nStatus[0]) & kStoppedBit) != 0 && state->Gps.nParkTime > 0) {
        const int park = state->Gps.nParkTime;
        // Hours, minutes and seconds: 3725 seconds are shown as ",(01:02:05)".
        text.AppendFormat(L",(%02d:%02d:%02d)", park / 3600, park / 60 % 60, park % 60);
      }
      return text;
    case 4:
      return alarm;
    case 5: {
      if (!timed) return text;
      text.Format(L"(%s)", LangText(vehicle->IsOnline() != 0 ? 20012 : 19994).GetString());
      AppendMonitorPart(text, status);
      const CString idno = vehicle->GetMainDevIdnoText();
      CString cached;
      AppendMonitorPart(text, CAlarmInfoCache::GetInstance()->GetText(cached, idno, CAlarmInfoCache::KIND_35));
      AppendMonitorPart(text, CAlarmInfoCache::GetInstance()->GetText(cached, idno, CAlarmInfoCache::KIND_39));
      return text;
    }
    case 6:
      return state != nullptr && state->Gps.uMileage != 0 ? GetMileageText(*state) : text;
    case 7:
      if (!timed) return text;
      text = extra;
      if (CDevBase* device = vehicle->GetMainDevice()) {
        CString temperatures;
        FormatTemperatureText(&state->Gps, device, temperatures);
        AppendMonitorPart(text, temperatures);
      }
      return text;
    case 9:
      // A negative value means not worked out yet. The image is then kept in the record, so
      // whoever changes the vehicle's state has to set it negative again for a new colour.
      if (info->nListImage < 0) info->nListImage = CMgrDevIcon::GetVehicleListImage(vehicle);
      return MonitorStatusWord(info->nListImage);
    default:
      return text;
  }
}

void CDlgPaneEvent::ShowMonitorRow(int row) {
  CXListCtrl& list = m_lists[LIST_MONITOR];
  if (list.GetSafeHwnd() == nullptr) return;
  list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  list.EnsureVisible(row, FALSE);
}

bool CDlgPaneEvent::IsShownInDevStatus(CVehicleBase* vehicle) {
  CDlgDevStatus* status = CDlgDevStatus::GetInstance();
  return status != nullptr && status->GetVehicleId() == vehicle->GetId();
}

void CDlgPaneEvent::RefreshSelectedVehicle(CVehicleBase* vehicle) {
  if (vehicle == nullptr) return;
  UpdateVehiRunning(vehicle->GetId());
  if (m_hDevPane != nullptr) {
    // The device pane is told the main device's id, or the vehicle's own id when there is no main
    // device.
    CDevBase* device = vehicle->GetMainDevice();
    ::PostMessageW(m_hDevPane, kDevStatusChangedMessage,
                   static_cast<WPARAM>(device != nullptr ? device->GetDevId() : vehicle->GetId()), 0);
  }
  CDlgDevStatus* status = CDlgDevStatus::GetInstance();
  if (status != nullptr && vehicle->GetId() != -1) status->SetVehicle(vehicle->GetId());
}

// The selected vehicle's icon carries its latest "#" device text and its status-bit-17 text.
CString CDlgPaneEvent::SelectedMapText(CVehicleBase* vehicle) const {
  CString text;
  // Vehicles other than the selected one get an empty text.
  if (vehicle->GetId() != m_nSelectedVehicle) return text;
  CAlarmInfoCache::GetInstance()->GetText(text, vehicle->GetMainDevIdnoText(), CAlarmInfoCache::KIND_35);
  if (const _GPSVehicleState* state = vehicle->GetGpsState()) {
    AppendMonitorPart(text, GetStatusBit17Text(static_cast<unsigned>(state->Gps.nStatus[0])));
  }
  return text;
}

// ---- Progress of bulk changes ------------------------------------------------------------------

bool CDlgPaneEvent::ShowProgressLabel(bool show) {
  HWND label = m_hDevPane != nullptr ? ::GetDlgItem(m_hDevPane, kDevPaneProgress) : nullptr;
  // Returning when the label is already as wanted keeps the tree from being moved twice. The
  // result tells the caller whether anything changed.
  if (label == nullptr || (::IsWindowVisible(label) != FALSE) == show) return false;
  ::ShowWindow(label, show ? SW_SHOW : SW_HIDE);
  if (HWND tree = ::GetDlgItem(m_hDevPane, kDevPaneTree)) {
    // The tree's screen rectangle is converted to the device pane's coordinates, which MoveWindow
    // expects for a child. Its bottom edge stays: a tree from 60 to 400 goes to 80 with a height
    // of 320 when the label appears, and back again when it is hidden.
    RECT rect;
    ::GetWindowRect(tree, &rect);
    ::MapWindowPoints(nullptr, m_hDevPane, reinterpret_cast<POINT*>(&rect), 2);
    const int shift = show ? kProgressHeight : -kProgressHeight;
    ::MoveWindow(tree, rect.left, rect.top + shift, rect.right - rect.left, rect.bottom - rect.top - shift, TRUE);
  }
  return true;
}

void CDlgPaneEvent::SetProgressText(const CString& text) {
  if (HWND label = m_hDevPane != nullptr ? ::GetDlgItem(m_hDevPane, kDevPaneProgress) : nullptr) {
    ::SetWindowTextW(label, text);
  }
}

// The format must take exactly two integers, the index and then the total.
void CDlgPaneEvent::ReportProgress(const wchar_t* format, int index, int total) {
  CString text;
  text.Format(format, index, total);
  SetProgressText(text);
  const ULONGLONG now = ::GetTickCount64();
  // The text is set each time, but messages are pumped only after kProgressPumpMs, so a long run
  // is not slowed by it. Index 0 always pumps, which brings the first text onto the screen.
  if (index != 0 && now - m_ullLastProgressPump < kProgressPumpMs) return;
  m_ullLastProgressPump = now;
  PumpWindowMessages(nullptr);
}

// New monitored vehicles go on the main map; the busy state keeps the pumped messages from re-entering.
void CDlgPaneEvent::AddMapVehicles(const std::vector<MonitoringInfo*>& added) {
  // Held until the method returns, so it spans all the additions below.
  const CConvergedMapChange converged(MainMap());
  SetProgressText(L"Adding...");
  const int total = static_cast<int>(added.size());
  for (int i = 0; i < total; ++i) {
    PutOnMap(added[static_cast<size_t>(i)], 1);
    if (i % kProgressStep == 0) ReportProgress(L"Adding: %d/%d", i, total);
  }
}

// ---- Addresses -------------------------------------------------------------------------------

void CDlgPaneEvent::RequestRowAddress(CVehicleBase* vehicle) {
  // One request at a time per vehicle: cells are redrawn often, and each drawing would otherwise
  // ask again.
  if (vehicle->IsAddressPending() != 0 || vehicle->GetMonitorEntry() == nullptr) return;
  const _GPSVehicleState* state = vehicle->GetGpsState();
  CDevBase* device = vehicle->GetMainDevice();
  if (state == nullptr || device == nullptr) return;
  const int lng = state->Gps.nLongitude;
  const int lat = state->Gps.nLatitude;
  const int failures = vehicle->GetAddressFailures();
  // An unchanged position is asked for again only after one or two failures. With no failure the
  // answer is already there, and from the third on the vehicle waits until it has moved.
  if (vehicle->IsLastRequestedPosition(lng, lat) != 0 && failures != 1 && failures != 2) return;
  vehicle->SetLastRequestedPosition(lng, lat);
  // Stored before the request goes out, because the answer may come on the geocoder's thread at
  // once and looks the position up there.
  RememberRequestedPosition(device->GetDevId(), lng, lat);
  // The id is passed and not a pointer, as the vehicle may be gone by the time the answer comes;
  // OnMsgAddress looks it up again.
  void* user = reinterpret_cast<void*>(static_cast<intptr_t>(device->GetDevId()));
  // Every moving vehicle asks again and again: alarm rows and tips go first.
  if (CGPSAddreeParseManager::GetInstance()->ParseAddress(&CDlgPaneEvent::OnRowAddressCB, GetSafeHwnd(), user, lng,
                                                          lat, CGPSAddreeParseManager::PRIORITY_BACKGROUND) != 0) {
    // Set only when the request was accepted, since nothing else would lead to the message that
    // clears it.
    vehicle->SetAddressPending(1);
  }
}

// Runs on the geocoder's thread, so it touches no vehicle and no window contents, and only posts.
// A failed lookup is posted too, with an empty address, so that the pending mark is taken off.
void CDlgPaneEvent::OnRowAddressCB(int found, const wchar_t* address, int, void* user, void* context) {
  auto result = std::make_unique<MonitorAddress>();
  result->nDevId = static_cast<int>(reinterpret_cast<intptr_t>(user));
  if (found != 0 && address != nullptr && address[0] != L'\0') {
    result->strAddress = address;
    result->strCity = CityOfRequestedPosition(result->nDevId);
  }
  if (::PostMessageW(static_cast<HWND>(context), WM_PANE_EVENT_ADDRESS, reinterpret_cast<WPARAM>(result.get()), 0)) {
    result.release();
  }
}

LRESULT CDlgPaneEvent::OnMsgAddress(WPARAM wParam, LPARAM) {
  std::unique_ptr<MonitorAddress> result(reinterpret_cast<MonitorAddress*>(wParam));
  if (result == nullptr) return 0;
  // The vehicle may have been removed since the request; its answer is then dropped.
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(result->nDevId);
  if (vehicle == nullptr) return 0;
  MonitoringInfo* info = nullptr;
  // The vehicle may have left the monitored list in the meantime. The address is still stored with
  // it, and only the map and list updates are skipped.
  const int row = m_Store.FindIndexById(vehicle->GetId(), &info);
  if (!result->strAddress.IsEmpty()) {
    vehicle->SetAddressText2(result->strCity);
    vehicle->SetAddressText(result->strAddress);
    CLogWriter::GetInstance()->Log(1, L"CDlgPaneEvent::OnMsgAddress(szAddress=%s, szCity=%s)",
                                   result->strAddress.GetString(), result->strCity.GetString());
    if (info != nullptr) UpdateMapVehicle(info);
    if (row >= 0) RequestMonitorRefresh();
  }
  // Done for failures as well, or the vehicle could never ask again. The result passed on next
  // separates success from failure for the retry rule in RequestRowAddress.
  vehicle->SetAddressPending(0);
  vehicle->OnAddressResult(result->strAddress.IsEmpty() ? 0 : 1);
  return 0;
}

// ---- Clicks ----------------------------------------------------------------------------------

void CDlgPaneEvent::OnMonitorClick(int row) {
  // A click beside the rows arrives with a negative index and clears the selected vehicle.
  MonitoringInfo* info = row >= 0 ? m_Store.GetAt(static_cast<unsigned>(row)) : nullptr;
  if (info != nullptr && info->pVehicle != nullptr) {
    SelectVehicle(info->pVehicle->GetId());
  } else {
    m_nSelectedVehicle = -1;
  }
  ReselectListVehicle();
}

// The vehicle of the list's selected row is selected again once it stands on the map.
void CDlgPaneEvent::ReselectListVehicle() {
  const int row = m_lists[LIST_MONITOR].GetNextItem(-1, LVNI_SELECTED);
  MonitoringInfo* info = row >= 0 ? m_Store.GetAt(static_cast<unsigned>(row)) : nullptr;
  // A vehicle not yet on the map is left alone; the selection is repeated once it has a map key
  // and is shown.
  if (info == nullptr || info->pVehicle == nullptr || info->nMapKey == 0 || info->bOnMap == 0) return;
  const int id = info->pVehicle->GetId();
  // Cleared first, so that the call below does not find this vehicle already marked as the
  // selected one.
  m_nSelectedVehicle = -1;
  SelectVehicle(id);
}

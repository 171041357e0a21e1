/*
 * Runs a pane with lists of system events, vehicle alarms and monitored vehicles, and keeps the
 * map, the alarm markers and the device pane in step with them. Posted event rows carry their
 * ownership in the message and return to a pool when pushed out; alarm rows have a pool of their
 * own and go back through ReleaseAlarm. Vehicle reports gather in one pending list, which a
 * main-thread task works off in slices. Monitor redraws are throttled and share a one-shot timer.
 * m_Lock guards the event rows, while the alarm list is handled without a lock.
 */
#include "DlgPaneEvent.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include "AlarmMarkerManager.h"
#include "AutoLock.h"
#include "ConvergedMapChange.h"
#include "DevBase.h"
#include "DlgPaneMap.h"
#include "DlgPaneMapManager.h"
#include "DlgWaiting.h"
#include "DownObject.h"
#include "GpsRecords.h"
#include "ITask.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LogWriter.h"
#include "MgrDevIcon.h"
#include "MyTask.h"
#include "ConfigSelvoINI.h"
#include "SnapshotPictureInfo.h"
#include "VMgrDevice.h"
#include "XTPExcelTabCtrl.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "xVirtualAlarmData.h"
#include "UIManager.h"
#include "UnitText.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "jobhive.h"
#include "vuzedar.h"

namespace {

// Set by the constructor and cleared by the destructor, so it outlasts the window at both ends; a
// pane found here may have no window handle.
std::atomic<CDlgPaneEvent*> g_pPane{nullptr};

constexpr int kTaskPriority = 127;
constexpr int kWaitingTimeoutMs = 100000;
// The device pane's "vehicle status changed" message (wParam: device id).
constexpr UINT kDevStatusChanged = 5125;
// The device pane's "select this vehicle" message (wParam: vehicle id).
constexpr UINT kDevSelectVehicle = 5683;
// Every vehicle whose service has not expired.
constexpr int kAnyState = 0x11, kAnyType = 0x1111, kAnyFee = 0x11;

// Messages to the device pane carry a device id; a vehicle with no main device is named by its own
// id instead. The vehicle must not be null.
int MainDevId(CVehicleBase* vehicle) {
  CDevBase* device = vehicle->GetMainDevice();
  return device != nullptr ? device->GetDevId() : vehicle->GetId();
}

// Brings the monitored tab to the front unless it is there; the tab exists
// only while the map is enabled.
void ShowMonitorTab(CDlgPaneEvent& pane) {
  CXTPExcelTabCtrl* tabs = pane.GetTabCtrl();
  if (tabs == nullptr || CLayoutMgr::GetInstance()->IsMapEnabled() == 0) return;
  if (tabs->GetCurSel() != pane.GetTabOf(CDlgPaneEvent::LIST_MONITOR)) pane.SelectTab(CDlgPaneEvent::LIST_MONITOR);
}

// The vehicles whose rows wait for a refresh, each at most once, in the order
// they reported. One task of the main-thread pool works through them a slice
// at a time and queues itself again while any are left, so a whole fleet
// reporting at once is one task in the pool rather than one a vehicle, and
// the reporting threads are not held back by the pool's backlog limit.
class PendingRefreshes {
 public:
  // True when the vehicle was not pending; `startTask` when no task is
  // working through the list, so the caller queues one.
  bool Add(CVehicleBase* vehicle, bool* startTask) {
    // startTask is written only when the vehicle is new, so the caller has to initialise it.
    // Raising m_bTaskQueued under the same lock lets just one of several reporting threads start
    // the task.
    CAutoLock guard(&m_Lock);
    if (!m_setPending.insert(vehicle).second) return false;
    m_lstPending.push_back(vehicle);
    *startTask = !m_bTaskQueued;
    m_bTaskQueued = true;
    return true;
  }

  // Up to `count` vehicles, taken off the list: a report that arrives while
  // its vehicle is refreshed asks for another refresh.
  void Take(std::vector<CVehicleBase*>& slice, size_t count) {
    CAutoLock guard(&m_Lock);
    slice.clear();
    while (slice.size() < count && !m_lstPending.empty()) {
      slice.push_back(m_lstPending.front());
      // The vehicle leaves both containers together, or a later Add would take it for still
      // pending and drop the report.
      m_setPending.erase(m_lstPending.front());
      m_lstPending.pop_front();
    }
  }

  // True when the task is done: nothing is left, and the next report queues
  // a new task.
  bool FinishTaskIfEmpty() {
    CAutoLock guard(&m_Lock);
    // The test and the flag change share one lock. A vehicle added before it keeps the task going,
    // one added after it finds the flag down and starts a new task, so none is stranded in
    // between.
    if (!m_lstPending.empty()) return false;
    m_bTaskQueued = false;
    return true;
  }

  // The task was released without finishing (the pool let it go unrun):
  // the waiting refreshes go with it, and the next report starts afresh.
  void DropTask() {
    CAutoLock guard(&m_Lock);
    m_lstPending.clear();
    m_setPending.clear();
    m_bTaskQueued = false;
  }

 private:
  CMutexLock m_Lock;
  std::deque<CVehicleBase*> m_lstPending;
  // Holds the same vehicles as m_lstPending for a quick duplicate test; the deque keeps their
  // order.
  std::unordered_set<CVehicleBase*> m_setPending;
  // True from the Add that asks for a task until that task finishes or is dropped.
  bool m_bTaskQueued = false;
};

PendingRefreshes& Pending() {
  static PendingRefreshes pending;
  return pending;
}

}  // namespace

class CDlgPaneEvent::UpdateTask : public ITask {
 public:
  // About half a millisecond of refreshes: the pool looks for waiting input
  // between tasks, so a slice bounds how long input waits.
  static constexpr size_t kSlice = 64;

  // Takes up to 64 vehicles and returns true while more are waiting: 150 pending vehicles need
  // three runs of 64, 64 and 22 if no others report meanwhile.
  bool Execute(IStopChecker* stopChecker) override {
    std::vector<CVehicleBase*> slice;
    Pending().Take(slice, kSlice);
    for (CVehicleBase* vehicle : slice) {
      if (stopChecker != nullptr && stopChecker->IsStopped()) break;
      Refresh(vehicle);
    }
    m_bFinished = Pending().FinishTaskIfEmpty();
    return !m_bFinished;
  }

  void Release() override {
    // A finished task must leave the list alone: a new report may already have queued a successor,
    // whose vehicles DropTask would throw away.
    if (!m_bFinished) Pending().DropTask();
    delete this;
  }

 private:
  static void Refresh(CVehicleBase* vehicle) {
    CDlgPaneEvent* pane = g_pPane.load();
    // The pane may have gone while the vehicle was waiting, so it is looked up for each refresh
    // instead of being kept in the task.
    if (pane == nullptr || vehicle == nullptr) return;
    if (pane->IsShownInDevStatus(vehicle)) {
      pane->RefreshSelectedVehicle(vehicle);
    } else {
      // Returns -1 and changes nothing for a vehicle that has left the monitor store since it
      // reported.
      pane->UpdateVehiRunning(vehicle->GetId());
    }
  }

  bool m_bFinished = false;
};

BEGIN_MESSAGE_MAP(CDlgPaneEvent, CDlgSkinPane)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_MESSAGE(WM_PANE_EVENT_RELOAD, OnReload)
ON_MESSAGE(WM_PANE_EVENT_DEL_ALARM, OnDelAlarm)
ON_MESSAGE(WM_EVENT_SNAPSHOT_STATE, OnSnapshotState)
ON_MESSAGE(WM_EVENT_SNAPSHOT_PICTURE, OnSnapshotPicture)
ON_MESSAGE(WM_PANE_EVENT_MARKER_ALARM, OnAlarmAddress)
ON_MESSAGE(WM_PANE_EVENT_ADDRESS, OnMsgAddress)
ON_MESSAGE(WM_PANE_EVENT_COUNTS, OnMsgCounts)
ON_COMMAND(ID_ALARM_DEAL, ShowAlarmDeal)
ON_COMMAND(ID_CLEAR_EVENTS, ClearEvents)
ON_COMMAND(ID_CLEAR_ALARMS, ClearAlarms)
ON_COMMAND(ID_DELETE_ALARM, DeleteSelectedAlarm)
ON_MESSAGE(WM_PANE_EVENT_SEND_RESULT, OnSendResult)
ON_COMMAND(ID_ALARM_LISTEN, OnAlarmListen)
ON_COMMAND(ID_ALARM_SNAPSHOT, OnAlarmSnapshot)
ON_COMMAND(ID_ALARM_TEXT, OnAlarmTextMessage)
ON_COMMAND(ID_ALARM_CLEAR_CONTROL, OnAlarmClearControl)
ON_BN_CLICKED(IDC_BTN_EXPORT, OnBtnExport)
ON_BN_CLICKED(IDC_BTN_SHIELD, OnBtnShield)
ON_MESSAGE(WM_OLE_DRAG_OVER, OnOleDragOver)
ON_MESSAGE(WM_OLE_DROP, OnOleDrop)
ON_MESSAGE(WM_OLE_DROP_EX, OnOleDropEx)
ON_BN_CLICKED(IDC_BTN_MEDIA, OnBtnMediaList)
END_MESSAGE_MAP()

CDlgPaneEvent::CDlgPaneEvent(CWnd* pParent) : CDlgSkinPane(IDD, pParent) { g_pPane.store(this); }

void CDlgPaneEvent::DrawBk(CDC* pDC) {
  // The legend is drawn over the background, so it has to come second.
  CUIManager::Instance().DrawPaneEventBk(pDC, this);
  DrawLegend(pDC);
}

CDlgPaneEvent::~CDlgPaneEvent() {
  // compare_exchange_strong overwrites its first argument on failure, hence the local copy. The
  // pointer is cleared only if it still names this pane, so a newer pane stays registered.
  CDlgPaneEvent* self = this;
  g_pPane.compare_exchange_strong(self, nullptr);
  ClearVehiRunning();
  ReleaseAlarms();
  CAutoLock guard(&m_Lock);
  // Event rows belong to the pool and go back to it, while snapshots are single heap objects and
  // the device records are char arrays. Each kind needs its own way of freeing.
  for (_tagEventInfo* row : m_lstRows) EventPool().Release(row);
  m_lstRows.clear();
  for (SnapshotPictureInfo* picture : m_lstSnapshots) delete picture;
  for (char* record : m_lstDevData) delete[] record;
  for (char* record : m_lstObd) delete[] record;
}

CDlgPaneEvent* CDlgPaneEvent::GetInstance() { return g_pPane.load(); }

// Source of the event rows. A row taken from here is either passed to AddEventInfo, which keeps it
// until it is pushed out, or given back with Release.
CObjPool<_tagEventInfo>& CDlgPaneEvent::EventPool() {
  static CObjPool<_tagEventInfo> pool(1, 4096);
  return pool;
}

BOOL CDlgPaneEvent::OnInitDialog() {
  CDlgSkinPane::OnInitDialog();
  SetupLists();
  SetupHeader();
  // The map is given a raw pointer to this pane, which comes back as the user argument of
  // OnMapVehicleClicked.
  if (CDlgPaneMap* map = MainMap()) map->SetVehicleClickHandler(&CDlgPaneEvent::OnMapVehicleClicked, this);
  CAlarmMarkerManager::GetInstance()->SetEventWnd(GetSafeHwnd());
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // Fires once, because OnTimer kills it before calling CheckGpsSubscribe.
  if (config->GetAllOnline() != 0) SetTimer(TIMER_GPS_CHECK, 1000, nullptr);
  // Read once here; IsPopUpAlarmType works from this list, not from the configuration.
  if (config->IsShowAlarmDeal() != 0) m_vecPopAlarm = config->GetPopAlarm();
  m_dropTarget.Register(this);
  return TRUE;
}

// WM_PANE_EVENT_ADD hands over ownership of the pooled row in wParam. Both messages caught here
// end without reaching the base class.
LRESULT CDlgPaneEvent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PANE_EVENT_ADD) {
    AddEventInfo(reinterpret_cast<_tagEventInfo*>(wParam));
    return 0;
  }
  if (message == WM_SIZING && lParam != 0) {
    OnSizing(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam));
    return TRUE;
  }
  return CDlgSkinPane::WindowProc(message, wParam, lParam);
}

void CDlgPaneEvent::OnDestroy() {
  CAlarmMarkerManager* markers = CAlarmMarkerManager::GetInstance();
  // Another window may have registered since, so only this pane's own registration is withdrawn.
  // That comes before the queue is drained, so the manager no longer names this window by then.
  if (markers->GetEventWnd() == GetSafeHwnd()) markers->SetEventWnd(nullptr);
  ReturnPendingRows();
  for (UINT_PTR timer : {TIMER_MONITOR_REFRESH, TIMER_ALARM_REFRESH, TIMER_GPS_CHECK, TIMER_ALARM_TEXTS,
                         TIMER_MONITOR_COUNT}) {
    KillTimer(timer);
  }
  // The timer is gone, and a flag left up would keep ScheduleMonitorRefresh from setting it again.
  m_bMonitorRefreshArmed = false;
  ClearVehiRunning();
  ReleaseAlarms();
  CDlgSkinPane::OnDestroy();
}

// Rows posted to the pane and not yet handled would be lost with its queue.
void CDlgPaneEvent::ReturnPendingRows() {
  MSG msg;
  // The window must still exist here, since a null handle would make PeekMessage search the whole
  // thread's messages. Equal lower and upper bounds take out this one message type and leave the
  // others queued.
  while (::PeekMessageW(&msg, GetSafeHwnd(), WM_PANE_EVENT_ADD, WM_PANE_EVENT_ADD, PM_REMOVE)) {
    if (msg.wParam != 0) EventPool().Release(reinterpret_cast<_tagEventInfo*>(msg.wParam));
  }
  while (::PeekMessageW(&msg, GetSafeHwnd(), WM_PANE_EVENT_MARKER_ALARM, WM_PANE_EVENT_MARKER_ALARM, PM_REMOVE)) {
    // Address results are plain heap objects, unlike the pooled event rows above.
    delete reinterpret_cast<AlarmAddressResult*>(msg.wParam);
  }
}

// ---- System events ---------------------------------------------------------------------------

void CDlgPaneEvent::AddEventInfo(_tagEventInfo* info) {
  // Takes ownership of info. The newest row sits at the front, and beyond kMaxRows the oldest go
  // back to the pool.
  if (info == nullptr) return;
  AddEventRow(*info);
  CAutoLock guard(&m_Lock);
  m_lstRows.push_front(info);
  while (static_cast<int>(m_lstRows.size()) > kMaxRows) {
    EventPool().Release(m_lstRows.back());
    m_lstRows.pop_back();
  }
}

int CDlgPaneEvent::GetRowCount() {
  CAutoLock guard(&m_Lock);
  return static_cast<int>(m_lstRows.size());
}

// Hands out a copy, because the row itself may return to the pool once the lock is released. An
// index out of range gives a default row.
_tagEventInfo CDlgPaneEvent::GetRow(int n) {
  CAutoLock guard(&m_Lock);
  if (n < 0 || n >= static_cast<int>(m_lstRows.size())) return _tagEventInfo{};
  return *m_lstRows[static_cast<size_t>(n)];
}

// ---- Vehicle alarms --------------------------------------------------------------------------

namespace {

constexpr int16_t kTypeUrgent = 52;
constexpr int16_t kTypeEmergency = 2;

bool ShieldedByUser(int alarmType) { return CVMgrDeviceUserAlarmShield::GetInstance()->IsShielded(alarmType) != 0; }

// Stays callable at all times: it starts with the default, and SetShieldCheck turns null into that
// default, so AddVehiAlarm needs no test.
std::atomic<CDlgPaneEvent::ShieldCheck> g_shieldCheck{&ShieldedByUser};

}  // namespace

void CDlgPaneEvent::SetShieldCheck(ShieldCheck check) { g_shieldCheck.store(check != nullptr ? check : &ShieldedByUser); }

// A null alarm adds nothing and only resets the tab colour if the list is empty.
void CDlgPaneEvent::AddVehiAlarm(const _GPSVehicleAlarm* alarm, int select) {
  if (alarm == nullptr) {
    if (m_lstAlarms.empty()) ResetTabColor(LIST_ALARM);
    return;
  }
  // Comes before the urgent and shield tests, so a school bus alarm gets this row even when the
  // alarm itself is not listed.
  if (IsSchoolBusAlarm(*alarm)) AddSchoolBusRow(*alarm);
  const bool alarmDeal = CConfigSelvoINI::GetInstance()->IsShowAlarmDeal() != 0;
  // An urgent alarm still waiting is the handling window's, not the list's:
  // the window comes up with it, or the operator would never see it.
  if (alarmDeal && alarm->ucHandleFlags == 0 && alarm->sAlarmType == kTypeUrgent) {
    xVirtualAlarmData urgent;
    urgent.Assign(*alarm);
    QueueAlarmForHandling(urgent, true);
    return;
  }
  // Tested after the urgent case, so while alarm handling is on, shielding type 52 does not keep a
  // waiting urgent alarm from the handling window.
  if (g_shieldCheck.load()(alarm->sAlarmType)) return;
  xVirtualAlarmData* row = xVirtualAlarmData::Pool().Get();
  // When the pool gives no row, the alarm is dropped.
  if (row == nullptr) return;
  row->Assign(*alarm);
  row->nListFlag = select;
  AddAlarmRow(row);
}

void CDlgPaneEvent::AddAlarmRow(xVirtualAlarmData* row) {
  // The oldest row is evicted before the push, so the list does not grow past kMaxRows.
  if (static_cast<int>(m_lstAlarms.size()) >= kMaxRows) {
    ReleaseAlarm(m_lstAlarms.back());
    m_lstAlarms.pop_back();
    if (m_lstAlarms.empty()) ResetTabColor(LIST_ALARM);
  }
  m_lstAlarms.push_front(row);
  // Counts the rows put in front since the list control was last brought up to date.
  // ListedAlarmRow adds it, so a line on the screen still means the alarm painted there.
  if (m_nRowsAboveList < kMaxRows) ++m_nRowsAboveList;
  // A list out of sight has nothing to paint: it keeps in step at once.
  CXListCtrl& list = m_lists[LIST_ALARM];
  if (list.GetSafeHwnd() && !list.IsWindowVisible()) {
    KeepListedAlarmsInPlace(list);
    m_nRowsAboveList = 0;
  }
  // Only a waiting alarm is the operator's to handle: the configured types
  // bring the window up, an emergency alarm waits in it.
  if (CConfigSelvoINI::GetInstance()->IsShowAlarmDeal() != 0 && row->Alarm.ucHandleFlags == 0) {
    if (IsPopUpAlarmType(row->Alarm.sAlarmType)) {
      QueueAlarmForHandling(*row, true);
    } else if (row->Alarm.sAlarmType == kTypeEmergency) {
      QueueAlarmForHandling(*row, false);
    }
  }
  // Setting a running timer again restarts it, so in a burst the texts wait until the last alarm
  // is kAlarmTextsDelayMs old.
  if (GetSafeHwnd()) SetTimer(TIMER_ALARM_TEXTS, kAlarmTextsDelayMs, nullptr);
  CAlarmMarkerManager* markers = CAlarmMarkerManager::GetInstance();
  // Its address is asked for with the visible page's, 3 s after the last new alarm.
  markers->AddAlarm(&row->Alarm, &row->strAddress, 0);
  if (m_lstAlarms.front() != m_pHeadSeen) OnAlarmHeadChanged();
}

bool CDlgPaneEvent::IsPopUpAlarmType(int type) const {
  // Entries are text and are converted at each test: 52 as text matches type 52. Text without a
  // leading number converts to 0 and so matches type 0.
  return std::any_of(m_vecPopAlarm.begin(), m_vecPopAlarm.end(),
                     [type](const std::wstring& entry) { return _wtoi(entry.c_str()) == type; });
}

// The list must not be empty, since the new front row is read here and remembered in m_pHeadSeen.
void CDlgPaneEvent::OnAlarmHeadChanged() {
  AutoSelectAlarmVehicle();
  SetTabColor(LIST_ALARM, kAttentionColor);
  m_pHeadSeen = m_lstAlarms.front();
  if (m_lists[LIST_ALARM].GetSafeHwnd() && m_lists[LIST_ALARM].IsWindowVisible()) RefreshAlarmList();
}

// At most once per 5 s: the vehicle of the newest alarm that asked for it;
// never while the operator works in a list's menu or the window it opened.
void CDlgPaneEvent::AutoSelectAlarmVehicle() {
  if (m_bOperatorHoldsSelection) return;
  const ULONGLONG now = GetTickCount64();
  // Zero means that no pass has been made yet, so the first alarm is not held back.
  if (m_ullLastAutoSelect != 0 && now - m_ullLastAutoSelect < kAutoSelectGapMs) return;
  // Stamped before the search, so a pass that finds no vehicle uses up the gap as well.
  m_ullLastAutoSelect = now;
  for (const xVirtualAlarmData* row : m_lstAlarms) {
    if (row->nListFlag == 0) continue;
    const std::string idno(row->Alarm.szDevIDNO, strnlen(row->Alarm.szDevIDNO, sizeof(row->Alarm.szDevIDNO)));
    CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(idno.c_str());
    CVehicleBase* vehicle = device != nullptr ? CVMgrVehicle::GetInstance()->FindByDevIdno(device->GetIdno()) : nullptr;
    if (vehicle != nullptr) SelectVehicle(vehicle->GetId());
    // The search ends at the newest flagged row even if its device or vehicle is unknown, rather
    // than jumping to an older alarm's vehicle.
    return;
  }
}

const _GPSVehicleAlarm* CDlgPaneEvent::GetAlarm(int n) const {
  const xVirtualAlarmData* row = GetAlarmRow(n);
  return row != nullptr ? &row->Alarm : nullptr;
}

xVirtualAlarmData* CDlgPaneEvent::ListedAlarmRow(int item) const {
  // With two alarms added since the control was last updated, item 0 on the screen is row 2 of
  // m_lstAlarms.
  return item >= 0 ? GetAlarmRow(item + m_nRowsAboveList) : nullptr;
}

xVirtualAlarmData* CDlgPaneEvent::GetAlarmRow(int n) const {
  if (n < 0 || n >= static_cast<int>(m_lstAlarms.size())) return nullptr;
  return m_lstAlarms[static_cast<size_t>(n)];
}

CString CDlgPaneEvent::GetAlarmAddress(int n) const {
  const xVirtualAlarmData* row = GetAlarmRow(n);
  // Until bAddressFound is set the answer is empty, the same as for an index out of range.
  return row != nullptr && row->bAddressFound != 0 ? row->strAddress : CString();
}

// Leaves m_lstAlarms alone, so the caller must drop the pointer itself. The marker goes first,
// while row->Alarm still identifies it.
void CDlgPaneEvent::ReleaseAlarm(xVirtualAlarmData* row) {
  CAlarmMarkerManager::GetInstance()->DelAlarmMarker(&row->Alarm);
  // The pool may hand out the same address for the next alarm. A stale m_pHeadSeen would then
  // equal the new front row, and OnAlarmHeadChanged would be skipped.
  if (row == m_pHeadSeen) m_pHeadSeen = nullptr;
  xVirtualAlarmData::Pool().Release(row);
}

void CDlgPaneEvent::ReleaseAlarms() {
  for (xVirtualAlarmData* row : m_lstAlarms) ReleaseAlarm(row);
  // Emptied so that the destructor's call, after the one in OnDestroy, releases nothing twice.
  m_lstAlarms.clear();
}

void CDlgPaneEvent::ClearAlarms() {
  ReleaseAlarms();
  m_nRowsAboveList = 0;
  ResetTabColor(LIST_ALARM);
  RefreshAlarmList();
}

// n counts from the newest alarm in m_lstAlarms, not from the top line on the screen. An index out
// of range changes nothing.
void CDlgPaneEvent::DeleteAlarmAt(int n) {
  xVirtualAlarmData* row = GetAlarmRow(n);
  if (row == nullptr) return;
  m_lstAlarms.erase(m_lstAlarms.begin() + n);
  ReleaseAlarm(row);
  if (m_lstAlarms.empty()) ResetTabColor(LIST_ALARM);
  RefreshAlarmList();
}

LRESULT CDlgPaneEvent::OnDelAlarm(WPARAM wParam, LPARAM) {
  DeleteAlarmAt(static_cast<int>(wParam));
  return 0;
}

// A result for an alarm that has left the list is dropped without touching it,
// even when its record came back from the pool as another alarm.
LRESULT CDlgPaneEvent::OnAlarmAddress(WPARAM wParam, LPARAM) {
  // Owns the posted result, so each return below frees it.
  std::unique_ptr<AlarmAddressResult> result(reinterpret_cast<AlarmAddressResult*>(wParam));
  if (result == nullptr) return 0;
  const _GPSVehicleAlarm* alarm = CAlarmMarkerManager::GetInstance()->ApplyAddress(*result);
  if (alarm == nullptr) return 0;
  for (size_t n = 0; n < m_lstAlarms.size(); ++n) {
    if (&m_lstAlarms[n]->Alarm != alarm) continue;
    m_lstAlarms[n]->SetAddress(result->strAddress);
    CXListCtrl& list = m_lists[LIST_ALARM];
    if (list.GetSafeHwnd()) {
      const int top = list.GetTopIndex();
      const int row = static_cast<int>(n) - m_nRowsAboveList;
      if (row >= top && row <= top + list.GetCountPerPage()) RefreshAlarmList();
    }
    break;
  }
  return 0;
}

// ---- Monitored vehicles ----------------------------------------------------------------------

MonitoringInfo* CDlgPaneEvent::Monitor(CVehicleBase* vehicle) {
  // The monitor entry doubles as the mark that a vehicle is already monitored. Null comes back for
  // such a vehicle as well as when the store adds nothing, and callers then skip the map step.
  if (vehicle->GetMonitorEntry() != nullptr) return nullptr;
  MonitoringInfo* info = m_Store.Add(vehicle);
  if (info != nullptr) vehicle->SetMonitorEntry(info);
  return info;
}

CDlgPaneMap* CDlgPaneEvent::MainMap() {
  CDlgPaneMapManager* manager = CDlgPaneMapManager::GetInstance();
  return manager != nullptr ? manager->GetPaneMap() : nullptr;
}

void CDlgPaneEvent::OnMapVehicleClicked(int vehicleId, void* user) {
  if (user != nullptr) static_cast<CDlgPaneEvent*>(user)->SelectVehicle(vehicleId);
}

void CDlgPaneEvent::PutOnMap(MonitoringInfo* info, int withStatusText) {
  CDlgPaneMap* map = MainMap();
  // A zero nMapKey means the vehicle is not on the map. InsertVehicle receives the key's address,
  // and this test keeps a vehicle from being inserted twice.
  if (map == nullptr || info == nullptr || info->nMapKey != 0) return;
  map->InsertVehicle(&info->nMapKey, info->pVehicle, 0);
  if (withStatusText != 0) map->UpdateVehicle(info->nMapKey, info->pVehicle, 1, CString());
}

// A vehicle without a valid position, or without a device that reports one, keeps its icon where it is.
void CDlgPaneEvent::UpdateMapVehicle(MonitoringInfo* info) {
  CDlgPaneMap* map = MainMap();
  if (map == nullptr || info->nMapKey == 0) return;
  CVehicleBase* vehicle = info->pVehicle;
  const _GPSVehicleState* state = vehicle->GetGpsState();
  if (state == nullptr || vehicle->GetGpsDevice() == nullptr) return;
  // Status bit 18 lets a position through that is not marked valid.
  if (!IsGpsValid(*state) && !IsStatusBit18Set(*state)) return;
  // The menu needs a refresh only for the selected vehicle, and only when its online state has
  // changed.
  if (vehicle->GetId() == m_nSelectedVehicle && vehicle->TestChangeFlag(CVehicleBase::CHANGE_ONLINE) != 0) {
    map->RefreshVehicleMenu(info->nMapKey, vehicle);
  }
  map->UpdateVehicle(info->nMapKey, vehicle, 1, SelectedMapText(vehicle));
  info->bOnMap = 1;
}

// The vehicle lets go of its record before the record goes back to the pool.
void CDlgPaneEvent::Unmonitor(MonitoringInfo* info) {
  // Leaves the record in m_Store, because its map key and vehicle are still read here; the callers
  // remove it next.
  if (info == nullptr || info->pVehicle == nullptr) return;
  if (info->nMapKey != 0) {
    if (CDlgPaneMap* map = MainMap()) map->DeleteVehicle(info->nMapKey);
    info->nMapKey = 0;
  }
  CVehicleBase* vehicle = info->pVehicle;
  vehicle->SetMonitorEntry(nullptr);
  // Otherwise SelectVehicle would take a later choice of this vehicle for a repeat and return at
  // once.
  if (vehicle->GetId() == m_nSelectedVehicle) m_nSelectedVehicle = -1;
  if (m_hDevPane != nullptr) ::PostMessageW(m_hDevPane, kDevStatusChanged, static_cast<WPARAM>(MainDevId(vehicle)), 0);
}

int CDlgPaneEvent::AddVehiRunning(CVehicleBase* vehicle, int switchTab, int statusText) {
  // 0 means the list was busy; a null or already monitored vehicle still gives 1.
  if (IsMonitorListBusy()) return 0;
  m_nMonitorState = MONITOR_ADDING;
  MonitoringInfo* added = vehicle != nullptr ? Monitor(vehicle) : nullptr;
  if (added != nullptr) {
    PutOnMap(added, statusText);
    if (switchTab != 0) ShowMonitorTab(*this);
  }
  ArmMonitorCount();
  m_nMonitorState = MONITOR_IDLE;
  return 1;
}

int CDlgPaneEvent::AddGroupVehiRunning(int groupId) {
  _GPSGroupInfo group{};
  std::map<int, _GPSGroupInfo> parents;
  std::map<int, _GPSGroupInfo> children;
  VehicleMap vehicles;
  // If the group is not found, the map stays empty and AddDevList runs with nothing to add. The
  // children are passed on so that vehicles of subgroups are included.
  if (CVMgrGroup::GetInstance()->GetGroupTree(groupId, group, parents, children) != 0) {
    CVMgrVehicle::GetInstance()->CopyFilteredInGroups(groupId, children, vehicles, kAnyState, kAnyType, kAnyFee);
  }
  return AddDevList(vehicles);
}

int CDlgPaneEvent::AddAllVehiRunning() {
  VehicleMap vehicles;
  CVMgrVehicle::GetInstance()->CopyFiltered(vehicles, kAnyState, kAnyType, kAnyFee);
  return AddDevList(vehicles);
}

int CDlgPaneEvent::AddDevList(const VehicleMap& vehicles) {
  if (IsMonitorListBusy()) return 0;
  m_nMonitorState = MONITOR_ADDING;
  CDlgWaiting::GetInstance()->ShowWaitingWindow(kWaitingTimeoutMs, TRUE);
  // Automatic ordering is off while the records go in, so it is not applied for each one. It has
  // to be on again before the function ends.
  m_Store.SetAutoOrder(false);
  std::vector<MonitoringInfo*> added;
  for (const auto& entry : vehicles) {
    MonitoringInfo* info = entry.second != nullptr ? Monitor(entry.second) : nullptr;
    // Only newly monitored vehicles go on to the map step, as the others already have their
    // records.
    if (info != nullptr) added.push_back(info);
  }
  m_Store.SetAutoOrder(true);
  // The size test comes first, so a small batch does not bring up the label, and progress
  // remembers whether there is one to hide.
  const bool progress = vehicles.size() > kProgressThreshold && ShowProgressLabel(true);
  AddMapVehicles(added);
  ArmMonitorCount();
  if (progress) ShowProgressLabel(false);
  CDlgWaiting::GetInstance()->Show(FALSE);
  m_nMonitorState = MONITOR_IDLE;
  return 1;
}

// Gives 0 for a null or unmonitored vehicle, and also when DelVehiRunningAt refuses because the
// list is busy.
int CDlgPaneEvent::DelVehiRunning(CVehicleBase* vehicle) {
  if (vehicle == nullptr) return 0;
  const int row = m_Store.FindIndexById(vehicle->GetId(), nullptr);
  if (row < 0) return 0;
  const int result = DelVehiRunningAt(row);
  RequestMonitorRefresh();
  return result;
}

int CDlgPaneEvent::DelVehiRunningAt(int row) {
  if (IsMonitorListBusy()) {
    CLogWriter::GetInstance()->Log(2, L"%s", L"CDlgPaneEvent::DelDevList ignored.");
    return 0;
  }
  m_nMonitorState = MONITOR_REMOVING;
  if (row >= 0) {
    MonitoringInfo* info = m_Store.GetAt(static_cast<unsigned>(row));
    // Read before Unmonitor, which clears nMapKey.
    const bool onMap = info != nullptr && info->nMapKey != 0;
    if (onMap) CLogWriter::GetInstance()->Log(1, L"CDlgPaneEvent::DelVehiRunningAt(%d)", row);
    {
      // The inner block ends the converged change before the row leaves the store. A vehicle that
      // is not on the map passes null.
      const CConvergedMapChange converged(onMap ? MainMap() : nullptr);
      Unmonitor(info);
    }
    m_Store.RemoveAt(static_cast<unsigned>(row));
  }
  ArmMonitorCount();
  m_nMonitorState = MONITOR_IDLE;
  return 1;
}

int CDlgPaneEvent::DelDevList(const VehicleMap& vehicles) {
  if (IsMonitorListBusy()) {
    CLogWriter::GetInstance()->Log(2, L"%s", L"CDlgPaneEvent::DelDevList ignored.");
    return 0;
  }
  m_nMonitorState = MONITOR_REMOVING;
  CDlgWaiting::GetInstance()->ShowWaitingWindow(kWaitingTimeoutMs, TRUE);
  const bool progress = vehicles.size() > kProgressThreshold && ShowProgressLabel(true);
  SetProgressText(L"Removing...");
  const CConvergedMapChange converged(MainMap());
  m_Store.SetAutoOrder(false);
  int index = 0;
  const int total = static_cast<int>(vehicles.size());
  for (const auto& entry : vehicles) {
    // Skipped vehicles are counted as well, so the figures refer to the whole request; the first
    // report shows 0 of the total.
    if (index % kProgressStep == 0) ReportProgress(L"Removing: %d/%d", index, total);
    ++index;
    CVehicleBase* vehicle = entry.second;
    // Passes over unmonitored vehicles without searching the store.
    if (vehicle == nullptr || vehicle->GetMonitorEntry() == nullptr) continue;
    MonitoringInfo* info = m_Store.FindById(vehicle->GetId());
    Unmonitor(info);
    m_Store.Remove(info);
  }
  m_Store.SetAutoOrder(true);
  if (progress) ShowProgressLabel(false);
  ArmMonitorCount();
  RequestMonitorRefresh();
  m_nMonitorState = MONITOR_IDLE;
  CDlgWaiting::GetInstance()->Show(FALSE);
  return 1;
}

void CDlgPaneEvent::ClearVehiRunning() {
  const CConvergedMapChange converged(MainMap());
  m_Store.SetAutoOrder(false);
  // Walks a snapshot because Remove changes the store during the loop. There is no busy test, as
  // OnDestroy and the destructor rely on the store being emptied.
  for (MonitoringInfo* info : m_Store.Snapshot()) {
    Unmonitor(info);
    m_Store.Remove(info);
  }
  m_Store.SetAutoOrder(true);
}

// Brings the map icon, the device pane and the list row of one vehicle up to date. The result is
// its row in the store, or -1 if it is not there.
int CDlgPaneEvent::UpdateVehiRunning(int vehicleId) {
  MonitoringInfo* info = nullptr;
  const int row = m_Store.FindIndexById(vehicleId, &info);
  if (row < 0 || info == nullptr || info->pVehicle == nullptr) return -1;
  UpdateMapVehicle(info);
  const int image = CMgrDevIcon::GetVehicleListImage(info->pVehicle);
  // The last image is kept in the record, so the device pane gets a message when the icon changes
  // and not for each report.
  if (image != info->nListImage) {
    info->nListImage = image;
    if (m_hDevPane != nullptr) {
      ::PostMessageW(m_hDevPane, kDevStatusChanged, static_cast<WPARAM>(MainDevId(info->pVehicle)), 0);
    }
  }
  RequestMonitorRowRefresh(row);
  return row;
}

void CDlgPaneEvent::RequestMonitorRefresh() {
  // Takes precedence over single rows: the next flush repaints the whole list and forgets the rows
  // collected so far.
  m_bMonitorRefreshAll = true;
  ScheduleMonitorRefresh();
}

void CDlgPaneEvent::RequestMonitorRowRefresh(int row) {
  CXListCtrl& list = m_lists[LIST_MONITOR];
  if (list.GetSafeHwnd() == nullptr || !list.IsWindowVisible()) return;
  const int top = list.GetTopIndex();
  // GetCountPerPage counts rows that fit entirely, so the bound is inclusive to cover a cut-off
  // last row: with top 10 and 20 a page, rows 10 to 30 pass.
  if (row < top || row > top + list.GetCountPerPage()) return;
  // A vehicle that reports several times before the flush has its row queued once.
  if (std::find(m_vecMonitorRowsToRefresh.begin(), m_vecMonitorRowsToRefresh.end(), row) ==
      m_vecMonitorRowsToRefresh.end()) {
    m_vecMonitorRowsToRefresh.push_back(row);
  }
  ScheduleMonitorRefresh();
}

void CDlgPaneEvent::ScheduleMonitorRefresh() {
  // Refreshes at once if the last refresh is long enough ago; otherwise one timer gathers the
  // requests. While armed it is not set again, since a restart would push the refresh back with
  // each new report.
  if (GetTickCount64() - m_ullLastMonitorRefresh > kMonitorRefreshThrottleMs) {
    FlushMonitorRefresh();
  } else if (GetSafeHwnd() && !m_bMonitorRefreshArmed) {
    m_bMonitorRefreshArmed = SetTimer(TIMER_MONITOR_REFRESH, kMonitorRefreshDelayMs, nullptr) != 0;
  }
}

void CDlgPaneEvent::FlushMonitorRefresh() {
  if (m_bMonitorRefreshAll) return RefreshMonitorList();
  CXListCtrl& list = m_lists[LIST_MONITOR];
  if (list.GetSafeHwnd()) {
    for (int row : m_vecMonitorRowsToRefresh) list.RedrawItems(row, row);
  }
  m_vecMonitorRowsToRefresh.clear();
  m_ullLastMonitorRefresh = GetTickCount64();
}

void CDlgPaneEvent::RefreshMonitorList() {
  CXListCtrl& list = m_lists[LIST_MONITOR];
  if (list.GetSafeHwnd()) list.Invalidate(FALSE);
  m_bMonitorRefreshAll = false;
  m_vecMonitorRowsToRefresh.clear();
  m_ullLastMonitorRefresh = GetTickCount64();
}

// The five timers are killed on their first tick, which makes them one-shot. Killing comes before
// the work, so a handler can set its timer again without losing it.
void CDlgPaneEvent::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TIMER_MONITOR_REFRESH:
      KillTimer(nIDEvent);
      m_bMonitorRefreshArmed = false;
      FlushMonitorRefresh();
      break;
    case TIMER_ALARM_REFRESH:
      KillTimer(nIDEvent);
      DoRefreshAlarmList();
      break;
    case TIMER_GPS_CHECK:
      KillTimer(nIDEvent);
      CheckGpsSubscribe();
      break;
    case TIMER_ALARM_TEXTS:
      KillTimer(nIDEvent);
      FillVisibleAlarmTexts();
      break;
    case TIMER_MONITOR_COUNT:
      KillTimer(nIDEvent);
      OnMonitorCountTimer();
      break;
    default:
      break;
  }
  CDlgSkinPane::OnTimer(nIDEvent);
}

void CDlgPaneEvent::SelectVehicle(int vehicleId) {
  // A map click that reports the vehicle already selected ends here, so selecting cannot run in
  // circles between map and pane.
  if (vehicleId == m_nSelectedVehicle) return;
  // Stored before UpdateVehiRunning, because UpdateMapVehicle compares the vehicle with it.
  m_nSelectedVehicle = vehicleId;
  const int row = UpdateVehiRunning(vehicleId);
  if (row < 0) return;
  ShowMonitorRow(row);
  MonitoringInfo* info = m_Store.FindById(vehicleId);
  CDlgPaneMap* map = MainMap();
  if (map != nullptr && info != nullptr && info->nMapKey != 0) map->SelectVehicle(info->nMapKey, 1);
  SelectInDevTree(vehicleId);
}

void CDlgPaneEvent::SelectInDevTree(int vehicleId, bool evenWhenBusy) {
  // The device pane's flag is read through a pointer that may be null, which counts as not busy.
  // While the flag is up the message is held back, unless evenWhenBusy is set.
  const bool treeBusy = m_pDevPaneSelecting != nullptr && *m_pDevPaneSelecting != 0;
  if (m_hDevPane != nullptr && (evenWhenBusy || !treeBusy)) {
    ::SendMessageW(m_hDevPane, kDevSelectVehicle, static_cast<WPARAM>(vehicleId), 0);
  }
}

// 1 means the vehicle was put on the pending list. 0 covers a null or unmonitored vehicle, one
// already pending and a queue that refused the task.
int CDlgPaneEvent::PostUpdateVehicle(CVehicleBase* vehicle) {
  if (vehicle == nullptr || vehicle->GetMonitorEntry() == nullptr) return 0;
  bool startTask = false;
  if (!Pending().Add(vehicle, &startTask)) return 0;
  // A task is already queued or running and will reach this vehicle too.
  if (!startTask) return 1;
  UpdateTask* task = new UpdateTask;
  if (JOBHIVE_AddMainThreadTask(task, kTaskPriority) == 0) {
    // The task has not finished, so Release also empties the pending list and lowers its flag.
    // Otherwise no later report would start a task.
    task->Release();
    return 0;
  }
  return 1;
}

LRESULT CDlgPaneEvent::OnSnapshotState(WPARAM wParam, LPARAM lParam) {
  _tagEventInfo* row = EventPool().Get();
  if (row == nullptr) return 0;
  const int state = static_cast<int>(wParam);
  row->nAlarm = state == 1 ? 1 : 0;
  // State 1 picks text 24009, state 3 picks 24010 and other values pick 24008; only state 1 sets
  // nAlarm.
  row->strText = LangText(state == 1 ? 24009 : state == 3 ? 24010 : 24008);
  const auto* request = reinterpret_cast<const CDownObject*>(lParam);
  // lParam may be zero. Without a request or a known vehicle, the row keeps the bare text with no
  // vehicle and channel in front.
  CVehicleBase* vehicle = request ? CVMgrVehicle::GetInstance()->FindByDevId(request->GetDevId()) : nullptr;
  if (vehicle != nullptr) {
    CString text;
    text.Format(L"(%s,%s)%s", vehicle->GetName().GetString(), vehicle->GetChannelName(request->GetChannel()).GetString(),
                row->strText.GetString());
    row->strText = text;
  }
  row->nType = 104;
  GetLocalTime(&row->Time);
  // The row now belongs to the pane, so it is not released here.
  AddEventInfo(row);
  return 0;
}

void CDlgPaneEvent::ShowDevTran(char* record) {
  if (record == nullptr) return;
  int kind = 0;
  // The record is raw bytes, and copying the int out avoids any assumption about alignment. It
  // reads bytes 148 to 151, so the record must be at least 152 bytes long.
  memcpy(&kind, record + 148, sizeof(kind));
  char idno[33] = {};
  // The buffer is zeroed and one byte longer than the field, so an id that uses all 32 bytes still
  // ends in a zero.
  memcpy(idno, record, 32);
  CLogWriter::GetInstance()->Log(1, L"CDlgPaneEvent::ShowDevTran: [%s] Type=%d", CString(idno).GetString(), kind);
  AddTranRow(record);
}

void CDlgPaneEvent::ShowDevNotice(char* record) {
  if (record != nullptr) AddFormattedDevDataRow(record);
}

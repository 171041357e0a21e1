// The event pane: the system-event list, the monitored vehicles and the
// vehicle alarms. Rows are pooled records; a list keeps its newest row first
// and at most 512 rows. One pane per process.
#pragma once

#include <windows.h>
#include <atlstr.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DlgSkinPane.h"
#include "MonitoringInfoStore.h"
#include "MutexLock.h"
#include "ObjPool.h"
#include "OleDropTargetEx.h"
#include "CxTextButton.h"
#include "TransparentStatic.h"
#include "XListCtrl.h"

class CDevBase;
class CDlgPaneMap;
class CTrakonDlg;
class CVehicleBase;
class CXTPExcelTabCtrl;
struct ExportRowPosition;
struct _GPSVehicleAlarm;
struct SnapshotPictureInfo;
struct xVirtualAlarmData;

struct _tagEventInfo {
  SYSTEMTIME Time;
  int nType;
  CString strText;
  int nAlarm;
};

// The outcome of a command sent to a device.
struct SendResultInfo {
  int32_t nResult;  // 0 done, 49 and others failed
  int32_t nDevId;
  int32_t nAction;  // 1 to 6
  int32_t nReserved[2];
};
static_assert(sizeof(SendResultInfo) == 20);

// Private messages of the pane.
enum : UINT {
  WM_PANE_EVENT_SEND_RESULT = 1279, // wParam: a heap SendResultInfo the pane frees
  WM_PANE_EVENT_ADD = 1280,         // wParam: an _tagEventInfo row of EventPool()
  WM_PANE_EVENT_RELOAD = 1288,      // makes the tabs once the pane exists
  WM_PANE_EVENT_DEL_ALARM = 1289,   // wParam: the alarm row's index
  WM_PANE_EVENT_ADDRESS = 13314,    // wParam: a heap MonitorAddress, freed by the pane
  WM_PANE_EVENT_COUNTS = 13317,     // wParam: a heap MonitorCounts, freed by the pane
};

// The legend's counters of monitored vehicles.
struct MonitorCounts {
  int32_t nOnline = 0;
  int32_t nOffline = 0;
  int32_t nIo = 0;
  int32_t nAlarm = 0;
  int32_t nIdling = 0;
  int32_t nStopped = 0;
  int32_t nInvalid = 0;
  bool operator==(const MonitorCounts&) const = default;
};

// What the legend count reads of one vehicle, copied on the UI thread so the
// count itself touches no vehicle.
struct VehicleCountInput {
  bool online = false;
  bool alarm = false;  // the vehicle's alarm text is not empty
  int32_t status[4] = {};
  int32_t longitude = 0;
  int32_t latitude = 0;
  int32_t parkSeconds = 0;
};

// Adds one vehicle to the counters: online or offline, then at most one of IO
// active (with [IONAME] ENABLE), alarm, idling or stopped (valid position), or
// position invalid.
void CountVehicleState(const VehicleCountInput& vehicle, bool ioNamesEnabled, MonitorCounts* counts);

class CDlgPaneEvent : public CDlgSkinPane {
 public:
  enum { IDD = 173, IDC_TABS = 1001 };
  // Commands of the pane's menus.
  enum { ID_CLEAR_EVENTS = 32873, ID_ALARM_DEAL = 33069, ID_CLEAR_ALARMS = 33138, ID_DELETE_ALARM = 33141 };
  // Commands on the device of the selected alarm. No menu offers the
  // clear-alarm control (33142).
  enum { ID_ALARM_LISTEN = 33121, ID_ALARM_SNAPSHOT = 33100, ID_ALARM_TEXT = 33071, ID_ALARM_CLEAR_CONTROL = 33142 };
  // The header's buttons.
  enum { IDC_CHECK_AUTO_SCROLL = 1401, IDC_BTN_EXPORT = 1014, IDC_BTN_SHIELD = 1017, IDC_BTN_MEDIA = 1018 };
  enum {
    IDC_LIST_MONITOR = 1046,
    IDC_LIST_ALARM = 1232,
    IDC_LIST_EVENT = 1043,
    IDC_LIST_DEV_DATA = 1044,
    IDC_LIST_SNAPSHOT = 1045,
    IDC_LIST_OBD = 1047,
    IDC_LIST_PASSENGER = 1621,
    IDC_LIST_SCHOOL_BUS = 1625,
  };
  // The lists, in the order of their tabs.
  enum PaneList {
    LIST_MONITOR,
    LIST_ALARM,
    LIST_EVENT,
    LIST_DEV_DATA,
    LIST_SNAPSHOT,
    LIST_OBD,
    LIST_PASSENGER,
    LIST_SCHOOL_BUS,
    LIST_COUNT
  };
  enum {
    TIMER_MONITOR_REFRESH = 0,
    TIMER_ALARM_REFRESH = 1,
    TIMER_GPS_CHECK = 3,
    TIMER_ALARM_TEXTS = 4,
    TIMER_MONITOR_COUNT = 5,
  };
  static constexpr UINT kMonitorCountDelayMs = 500;
  // Bulk changes of more vehicles than this show their progress, every kProgressStep vehicles.
  static constexpr size_t kProgressThreshold = 100;
  static constexpr int kProgressStep = 100;
  // Waiting messages get through a bulk change this often: letting them through at every step
  // repainted the map once per hundred vehicles.
  static constexpr ULONGLONG kProgressPumpMs = 100;
  // The legend's row lies above the tab control, which starts this far down.
  static constexpr int kTabTop = 28;
  static constexpr ULONGLONG kAlarmRefreshThrottleMs = 500;
  static constexpr UINT kAlarmRefreshDelayMs = 100;
  static constexpr UINT kAlarmTextsDelayMs = 3000;
  // A visible row whose address was asked for is not asked again sooner.
  static constexpr ULONGLONG kAlarmAddressRetryMs = 60000;
  static constexpr int kMonitorAddressColumn = 2;
  static constexpr ULONGLONG kAutoSelectGapMs = 5000;
  static constexpr COLORREF kAttentionColor = 0x0000FF;
  enum { MONITOR_IDLE = 0, MONITOR_ADDING = 1, MONITOR_REMOVING = 2 };
  static constexpr int kMaxRows = 512;
  static constexpr ULONGLONG kMonitorRefreshThrottleMs = 3000;
  static constexpr UINT kMonitorRefreshDelayMs = 500;

  using VehicleMap = std::map<std::string, CVehicleBase*>;

  explicit CDlgPaneEvent(CWnd* pParent = nullptr);
  ~CDlgPaneEvent() override;
  CDlgPaneEvent(const CDlgPaneEvent&) = delete;
  CDlgPaneEvent& operator=(const CDlgPaneEvent&) = delete;

  // The pane, or null while there is none.
  static CDlgPaneEvent* GetInstance();
  // Free event records; a writer takes one under the pool's lock.
  static CObjPool<_tagEventInfo>& EventPool();
  // The panes are made while the login still runs: what the server's
  // version decides shows once it is known.
  void OnLoginDone();

  // UI thread: the record becomes the first row; rows past the limit go back
  // to the pool.
  void AddEventInfo(_tagEventInfo* info);
  int GetRowCount();
  // A copy of row n (0 is the newest).
  _tagEventInfo GetRow(int n);

  // Vehicle alarms, newest first: the pane keeps a copy of the record. A
  // shielded type is dropped; a non-zero `select` lets the alarm's vehicle be
  // selected. A null record only resets the tab colour of an empty list.
  void AddVehiAlarm(const _GPSVehicleAlarm* alarm, int select);
  int GetAlarmCount() const { return static_cast<int>(m_lstAlarms.size()); }
  const _GPSVehicleAlarm* GetAlarm(int n) const;
  xVirtualAlarmData* GetAlarmRow(int n) const;
  // The address found for alarm n, empty until it arrives.
  CString GetAlarmAddress(int n) const;
  void ClearAlarms();
  void DeleteAlarmAt(int n);
  // Sets the alarm list's count and repaints it, at once when the last
  // refresh is more than 500 ms old, else 100 ms later.
  void RefreshAlarmList();
  // The user's alarm shield, asked before an alarm is listed. The alarm
  // shield window may put its own check here; by default the shield registry.
  using ShieldCheck = bool (*)(int alarmType);
  static void SetShieldCheck(ShieldCheck check);
  // Alarm handling (command 33069): the main window's handling window comes
  // up on the selected row's alarm when it may be handled, else on its
  // newest alarm.
  void ShowAlarmDeal();
  // Whether the row's alarm may be confirmed in the handling window.
  static bool CanHandleAlarm(const xVirtualAlarmData& row);
  // The handling window confirmed the alarm, or the platform said it was:
  // its listed rows (same GUID) take the handling flags.
  void MarkAlarmHandled(const _GPSVehicleAlarm& alarm);

  // Passenger-flow (113/15) and school-bus (113/51) rows from the alarm's
  // description; a malformed description adds no row.
  void AddPassengerRow(const _GPSVehicleAlarm& alarm);
  void AddSchoolBusRow(const _GPSVehicleAlarm& alarm);
  static bool IsSchoolBusAlarm(const _GPSVehicleAlarm& alarm);

  // Vehicles dragged from the device tree ("V_DEV_CHN_DRAG", "V_DEV_NODE_DRAG")
  // bring the monitored tab up and are monitored when dropped on it.
  virtual DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
  virtual BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
  // -1: the drop goes to OnDrop.
  virtual DROPEFFECT OnDropEx(COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint point);

  // Escape and Enter never close the pane.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The tab control, made by the reload (WM_PANE_EVENT_RELOAD).
  CXTPExcelTabCtrl* GetTabCtrl() const { return m_pTabCtrl.get(); }
  // The tab position of a list, -1 when it has no tab.
  int GetTabOf(PaneList list) const { return m_nTabPos[list]; }
  CXListCtrl& GetList(PaneList list) { return m_lists[list]; }
  void SelectTab(PaneList list);
  COLORREF GetTabColor(PaneList list) const;

  // Monitored vehicles. Adds and removals return 0 while the pane is busy
  // adding or removing.
  int AddVehiRunning(CVehicleBase* vehicle, int switchTab, int statusText);
  int AddGroupVehiRunning(int groupId);
  int AddAllVehiRunning();
  int AddDevList(const VehicleMap& vehicles);
  int DelVehiRunning(CVehicleBase* vehicle);
  int DelVehiRunningAt(int row);
  int DelDevList(const VehicleMap& vehicles);
  void ClearVehiRunning();
  // The vehicle's row, or -1 when it is not monitored.
  int UpdateVehiRunning(int vehicleId);
  int GetMonitorCount() { return m_Store.GetCount(); }
  bool IsMonitored(int vehicleId) { return m_Store.FindById(vehicleId) != nullptr; }
  int GetMonitorState() const { return m_nMonitorState; }
  bool IsMonitorListBusy() const { return m_nMonitorState != MONITOR_IDLE; }

  // Repaints the monitored list now when the last repaint is 3 s old, else
  // 500 ms after the first request since (later requests do not put it off).
  void RequestMonitorRefresh();
  // The same for one row: only the rows asked for are repainted, unless a
  // request for the whole list comes before the repaint.
  void RequestMonitorRowRefresh(int row);
  void RefreshMonitorList();
  void ScheduleMonitorRefresh();
  void FlushMonitorRefresh();
  ULONGLONG GetLastMonitorRefresh() const { return m_ullLastMonitorRefresh; }

  void SelectVehicle(int vehicleId);
  // Selects the vehicle in the device pane's tree unless the tree is busy
  // with its own selection (and `evenWhenBusy` is not set).
  void SelectInDevTree(int vehicleId, bool evenWhenBusy = false);
  int GetSelectedVehicleId() const { return m_nSelectedVehicle; }
  // Counts the monitored vehicles' states off the UI thread for the legend;
  // nothing while a count runs or no vehicle is monitored.
  void StartCountTask();
  // Updates the vehicle's row, tells the device pane and points the device
  // status window at the vehicle, which refreshes it again every 10 s.
  void RefreshSelectedVehicle(CVehicleBase* vehicle);
  // Whether the device status window shows this vehicle (the tree's choice).
  static bool IsShownInDevStatus(CVehicleBase* vehicle);
  bool IsCountRunning() const { return m_bCountRunning; }
  const MonitorCounts& GetCounts() const { return m_Counts; }
  // The device pane whose tree follows the selected vehicle, and its flag
  // that is set while the tree's own selection is being handled (the tree
  // is then not moved).
  void SetDevPane(HWND hwnd, const int* selecting) {
    m_hDevPane = hwnd;
    m_pDevPaneSelecting = selecting;
  }
  HWND GetDevPaneWindow() const { return m_hDevPane; }

  // Set by a click in the pane's lists, cleared by clicks in the device tree.
  void SetListClicked(BOOL clicked) { m_bListClicked = clicked; }
  BOOL IsListClicked() const { return m_bListClicked; }

  // Any thread: queues one refresh of a monitored vehicle's row on the UI
  // thread, unless one is already pending.
  static int PostUpdateVehicle(CVehicleBase* vehicle);

  // The snapshot list: the pictures, newest first; the pane owns them.
  int GetSnapshotCount() const { return static_cast<int>(m_lstSnapshots.size()); }
  const SnapshotPictureInfo* GetSnapshot(int n) const;
  // Selects the row (past the end: 0, below 0: the last) of a list of at
  // least two rows; the selection shows its picture in the viewer.
  void SelectSnapshotAt(int row);
  // Hands the row's picture to the snapshot viewer, shown when `show` or
  // [CUSTOM] IS_POP_CAPTURE_IMG asks for it.
  void ShowSnapshotAt(int row, BOOL show);
  // The device-data rows: transparent-data and device notice records, newest
  // first; the pane owns them and empties the list when it is full.
  static constexpr int kMaxDevDataRows = 512;
  void ShowDevTran(char* record);
  void ShowDevNotice(char* record);
  int GetDevDataCount() const { return static_cast<int>(m_lstDevData.size()); }
  int GetObdCount() const { return static_cast<int>(m_lstObd.size()); }
  int GetSelectedSnapshot();
  void ClearEvents();
  void ClearSnapshots();
  void ClearDevDataRows();
  void ClearObdRows();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void DrawBk(CDC* pDC) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  void OnSizing(UINT nSide, LPRECT pRect);
  afx_msg LRESULT OnReload(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDelAlarm(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSnapshotState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSnapshotPicture(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAlarmAddress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgAddress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgCounts(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSendResult(WPARAM wParam, LPARAM lParam);
  afx_msg void OnAlarmListen();
  afx_msg void OnAlarmSnapshot();
  afx_msg void OnAlarmTextMessage();
  afx_msg void OnAlarmClearControl();
  afx_msg void OnBtnExport();
  afx_msg void OnBtnShield();
  afx_msg LRESULT OnOleDragOver(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOleDrop(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOleDropEx(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  class UpdateTask;

  MonitoringInfo* Monitor(CVehicleBase* vehicle);
  // The main map pane, or null while there is none.
  static CDlgPaneMap* MainMap();
  static void OnMapVehicleClicked(int vehicleId, void* user);
  void PutOnMap(MonitoringInfo* info, int withStatusText);
  void UpdateMapVehicle(MonitoringInfo* info);
  void Unmonitor(MonitoringInfo* info);
  void ReturnPendingRows();
  void ReleaseAlarm(xVirtualAlarmData* row);
  void ReleaseAlarms();
  void AddAlarmRow(xVirtualAlarmData* row);
  void OnAlarmHeadChanged();
  void AutoSelectAlarmVehicle();
  void DoRefreshAlarmList();
  void KeepListedAlarmsInPlace(CXListCtrl& list);
  static void ScrollListTo(CXListCtrl& list, int top);
  // The alarm a row of the list shows: the list catches up with new head rows
  // only when it is refreshed.
  xVirtualAlarmData* ListedAlarmRow(int item) const;
  static const CString* AlarmStatusKey(const xVirtualAlarmData& row);
  void FillVisibleAlarmTexts();
  void OnAlarmDispInfo(NMLVDISPINFOW* info);
  class CountStateTask;
  bool OnMonitorNotify(const NMHDR* header);
  void OnMonitorDispInfo(NMLVDISPINFOW* info);
  CString MonitorCellText(MonitoringInfo* info, int column);
  void RequestRowAddress(CVehicleBase* vehicle);
  // A monitored row's position for an export; false for a row without one.
  bool GetMonitorPosition(int row, ExportRowPosition* position);
  static void OnRowAddressCB(int found, const wchar_t* address, int code, void* user, void* context);
  void OnMonitorClick(int row);
  void ReselectListVehicle();
  void OnMonitorCountTimer();
  void ShowMonitorRow(int row);
  CString SelectedMapText(CVehicleBase* vehicle) const;
  // The device pane's progress label of bulk adds and removals: shown above
  // its tree, which moves down to make room; false when it was shown already
  // or there is no device pane.
  bool ShowProgressLabel(bool show);
  void SetProgressText(const CString& text);
  // Writes "<format>" with index and total; lets waiting messages through at most every
  // kProgressPumpMs, and always at the first step.
  void ReportProgress(const wchar_t* format, int index, int total);
  void AddMapVehicles(const std::vector<MonitoringInfo*>& added);
  // Timer 5: the legend is counted and the list's row count set half a second later.
  void ArmMonitorCount() {
    if (GetSafeHwnd() != nullptr) SetTimer(TIMER_MONITOR_COUNT, kMonitorCountDelayMs, nullptr);
  }
  void OnTabChanged();
  void SetTabColor(PaneList list, COLORREF color);
  void ResetTabColor(PaneList list) { SetTabColor(list, m_crDefaultTab); }
  BOOL CreateTabs();
  void SetupLists();
  void LayoutControls();
  void AddEventRow(const _tagEventInfo& info);
  void CheckGpsSubscribe();
  void SetupHeader();
  void SetupLabels();
  void ColourLabels();
  void DrawLegend(CDC* pDC);
  void AddSnapshotRow(SnapshotPictureInfo* picture);
  // Clicks and selection changes of the snapshot list.
  void OnSnapshotListNotify(const NMHDR* header);
  // Rows and actions of the alarm list.
  // Queues the alarm in the handling window; `show` brings the window up
  // when it is hidden, without taking the keyboard.
  void QueueAlarmForHandling(const xVirtualAlarmData& row, bool show);
  bool IsPopUpAlarmType(int type) const;
  void ShowAlarmDealFor(const xVirtualAlarmData* row);
  BOOL OnListNotify(const NMHDR* header);
  void DeleteSelectedAlarm();
  void OnAlarmDblClk(int item);
  // The clicked alarm's address is asked for when only selected rows show
  // one; its icon is selected on the map (types 35, 36, 38) or its vehicle
  // in the device tree.
  void OnAlarmClick(int item);
  // A double click's window for the alarm: pictures (38, 130), the client
  // page plug-in or the dispatch of vehicles (113).
  void OpenAlarm(CTrakonDlg& main, const _GPSVehicleAlarm& alarm);
  // A right click shows the alarm's device's vehicle in the tree.
  void ShowAlarmDeviceInTree(int item);
  // Header button 1018: the main window's media list.
  afx_msg void OnBtnMediaList();
  static void InsertTopRow(CXListCtrl& list, const CString* texts, int count);
  void PopUpListMenu(PaneList list);
  void AppendAlarmMenu(CMenu& menu);
  // Listen, snapshot and text message, as the alarm's device supports them.
  void AppendDeviceCommands(CMenu& menu, const xVirtualAlarmData& row);
  // The device and vehicle of the alarm row at the selection mark, or null.
  CDevBase* SelectedAlarmDevice();
  CVehicleBase* SelectedAlarmVehicle();
  // The list of the current tab, or null.
  CXListCtrl* CurrentTabList();
  void MakeRoomFor(PaneList list, std::deque<char*>& records);
  void ColourDevDataTab();
  void AddTranRow(char* record);
  void AddObdRow(char* record, CVehicleBase* vehicle);
  void AddFormattedDevDataRow(char* record);

  CMutexLock m_Lock;
  std::deque<_tagEventInfo*> m_lstRows;
  std::deque<xVirtualAlarmData*> m_lstAlarms;
  CXListCtrl m_lists[LIST_COUNT];
  CCxTextButton m_btnExport;
  CCxTextButton m_btnPopup;
  CCxTextButton m_btnMedia;
  // The designer's legend labels 1350 and 1352-1355; the legend itself is painted.
  CTransparentStatic m_labels[5];
  std::unique_ptr<CXTPExcelTabCtrl> m_pTabCtrl;
  int m_nTabPos[LIST_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1};
  COLORREF m_crDefaultTab = 0;
  CRect m_rcWindow;
  std::vector<std::wstring> m_vecPopAlarm;
  const xVirtualAlarmData* m_pHeadSeen = nullptr;
  ULONGLONG m_ullLastAutoSelect = 0;
  // A list's menu, or the window its command opened, is in use: only the
  // operator moves the selection.
  bool m_bOperatorHoldsSelection = false;
  // Rows put in at the head since the list last took its count.
  int m_nRowsAboveList = 0;
  ULONGLONG m_ullLastAlarmRefresh = 0;
  int m_nGpsCheckCount = 0;
  CMonitoringInfoStore m_Store;
  int m_nMonitorState = MONITOR_IDLE;
  int m_nSelectedVehicle = -1;
  BOOL m_bListClicked = FALSE;
  ULONGLONG m_ullLastMonitorRefresh = 0;
  bool m_bMonitorRefreshArmed = false;
  bool m_bMonitorRefreshAll = false;
  std::vector<int> m_vecMonitorRowsToRefresh;  // shown rows only
  MonitorCounts m_Counts;
  bool m_bCountRunning = false;
  // A count asked for while one ran.
  bool m_bCountWanted = false;
  ULONGLONG m_ullLastCount = 0;
  ULONGLONG m_ullLastProgressPump = 0;
  HWND m_hDevPane = nullptr;
  std::deque<SnapshotPictureInfo*> m_lstSnapshots;
  std::deque<char*> m_lstDevData;
  std::deque<char*> m_lstObd;
  const int* m_pDevPaneSelecting = nullptr;
  COleDropTargetEx m_dropTarget;
};

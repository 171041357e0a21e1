// The event pane: the system-event list, the monitored vehicles and the
// vehicle alarms. Rows are pooled records; a list keeps its newest row first
// and at most 512 rows. One pane per process.
#pragma once

#include <windows.h>
#include <atlstr.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DlgSkinPane.h"
#include "MonitoringInfoStore.h"
#include "MutexLock.h"
#include "ObjPool.h"
#include "CxTextButton.h"
#include "XListCtrl.h"

class CDlgPaneMap;
class CVehicleBase;
class CXTPExcelTabCtrl;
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
};

class CDlgPaneEvent : public CDlgSkinPane {
 public:
  enum { IDD = 173, IDC_TABS = 1001 };
  // Commands of the pane's menus.
  enum { ID_CLEAR_EVENTS = 32873, ID_ALARM_DEAL = 33069, ID_CLEAR_ALARMS = 33138, ID_DELETE_ALARM = 33141 };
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
  };
  static constexpr ULONGLONG kAlarmRefreshThrottleMs = 500;
  static constexpr UINT kAlarmRefreshDelayMs = 100;
  static constexpr UINT kAlarmTextsDelayMs = 3000;
  static constexpr ULONGLONG kAutoSelectGapMs = 5000;
  static constexpr COLORREF kAttentionColor = 0x0000FF;
  enum { MONITOR_IDLE = 0, MONITOR_ADDING = 1, MONITOR_REMOVING = 2 };
  static constexpr int kMaxRows = 512;
  static constexpr ULONGLONG kMonitorRefreshThrottleMs = 10000;
  static constexpr UINT kMonitorRefreshDelayMs = 5000;

  using VehicleMap = std::map<std::string, CVehicleBase*>;

  explicit CDlgPaneEvent(CWnd* pParent = nullptr);
  ~CDlgPaneEvent() override;
  CDlgPaneEvent(const CDlgPaneEvent&) = delete;
  CDlgPaneEvent& operator=(const CDlgPaneEvent&) = delete;

  // The pane, or null while there is none.
  static CDlgPaneEvent* GetInstance();
  // Free event records; a writer takes one under the pool's lock.
  static CObjPool<_tagEventInfo>& EventPool();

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
  // up on its newest alarm when a row is selected.
  void ShowAlarmDeal();
  // Whether the row's alarm may be confirmed in the handling window.
  static bool CanHandleAlarm(const xVirtualAlarmData& row);

  // Passenger-flow (113/15) and school-bus (113/51) rows from the alarm's
  // description; a malformed description adds no row.
  void AddPassengerRow(const _GPSVehicleAlarm& alarm);
  void AddSchoolBusRow(const _GPSVehicleAlarm& alarm);
  static bool IsSchoolBusAlarm(const _GPSVehicleAlarm& alarm);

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

  // Repaints the monitored list now when the last repaint is 10 s old,
  // else once more 5 s from now.
  void RequestMonitorRefresh();
  void RefreshMonitorList();
  ULONGLONG GetLastMonitorRefresh() const { return m_ullLastMonitorRefresh; }

  void SelectVehicle(int vehicleId);
  int GetSelectedVehicleId() const { return m_nSelectedVehicle; }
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
  // The device-data rows: transparent-data and device notice records, newest
  // first; the pane owns them and empties the list when it is full.
  static constexpr int kMaxDevDataRows = 512;
  void ShowDevTran(char* record);
  void ShowDevNotice(char* record);
  int GetDevDataCount() const { return static_cast<int>(m_lstDevData.size()); }
  int GetObdCount() const { return static_cast<int>(m_lstObd.size()); }
  // Moves the snapshot list's selection; past either end it wraps. Nothing
  // happens with fewer than two rows.
  void SelectSnapshotAt(int row);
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
  afx_msg LRESULT OnSendResult(WPARAM wParam, LPARAM lParam);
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
  void FillVisibleAlarmTexts();
  void OnAlarmDispInfo(NMLVDISPINFOW* info);
  void OnTabChanged();
  void SetTabColor(PaneList list, COLORREF color);
  void ResetTabColor(PaneList list) { SetTabColor(list, m_crDefaultTab); }
  BOOL CreateTabs();
  void SetupLists();
  void LayoutControls();
  void AddEventRow(const _tagEventInfo& info);
  void CheckGpsSubscribe();
  void SetupHeader();
  void DrawLegend(CDC* pDC);
  // Rows and actions of the alarm list.
  void QueueAlarmForHandling(const xVirtualAlarmData& row);
  BOOL OnListNotify(const NMHDR* header);
  void DeleteSelectedAlarm();
  void OnAlarmDblClk(int item);
  void ShowAlarmPicture(const xVirtualAlarmData& row);
  static void InsertTopRow(CXListCtrl& list, const CString* texts, int count);
  void PopUpListMenu(PaneList list);
  void AppendAlarmMenu(CMenu& menu);
  void AddSnapshotRow(const SnapshotPictureInfo& picture);
  void SelectSnapshotRow(int row);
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
  std::unique_ptr<CXTPExcelTabCtrl> m_pTabCtrl;
  int m_nTabPos[LIST_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1};
  COLORREF m_crDefaultTab = 0;
  CRect m_rcWindow;
  std::vector<std::wstring> m_vecPopAlarm;
  const xVirtualAlarmData* m_pHeadSeen = nullptr;
  ULONGLONG m_ullLastAutoSelect = 0;
  ULONGLONG m_ullLastAlarmRefresh = 0;
  int m_nGpsCheckCount = 0;
  CMonitoringInfoStore m_Store;
  int m_nMonitorState = MONITOR_IDLE;
  int m_nSelectedVehicle = -1;
  BOOL m_bListClicked = FALSE;
  ULONGLONG m_ullLastMonitorRefresh = 0;
  HWND m_hDevPane = nullptr;
  std::deque<SnapshotPictureInfo*> m_lstSnapshots;
  std::deque<char*> m_lstDevData;
  std::deque<char*> m_lstObd;
  const int* m_pDevPaneSelecting = nullptr;
};

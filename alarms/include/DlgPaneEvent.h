// The event pane: the system-event list, the monitored vehicles and the
// vehicle alarms. Rows are pooled records; a list keeps its newest row first
// and at most 512 rows. One pane per process.
#pragma once

#include <windows.h>
#include <atlstr.h>

#include <deque>
#include <map>
#include <string>

#include "DlgSkinPane.h"
#include "MonitoringInfoStore.h"
#include "MutexLock.h"
#include "ObjPool.h"

class CDlgPaneMap;
class CVehicleBase;
struct _GPSVehicleAlarm;
struct SnapshotPictureInfo;

struct _tagEventInfo {
  SYSTEMTIME Time;
  int nType;
  CString strText;
  int nAlarm;
};

// Private messages of the pane.
enum : UINT {
  WM_PANE_EVENT_ADD = 1280,  // wParam: an _tagEventInfo row of EventPool()
};

class CDlgPaneEvent : public CDlgSkinPane {
 public:
  enum { IDD = 173 };
  enum { TIMER_MONITOR_REFRESH = 0 };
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
  // Free alarm copies of the alarm list.
  static CObjPool<_GPSVehicleAlarm>& AlarmPool();

  // UI thread: the record becomes the first row; rows past the limit go back
  // to the pool.
  void AddEventInfo(_tagEventInfo* info);
  int GetRowCount();
  // A copy of row n (0 is the newest).
  _tagEventInfo GetRow(int n);

  // Vehicle alarms, newest first: the pane keeps a copy of the record.
  void AddVehiAlarm(const _GPSVehicleAlarm* alarm, int select);
  int GetAlarmCount() const { return static_cast<int>(m_lstAlarms.size()); }
  const _GPSVehicleAlarm* GetAlarm(int n) const;
  // The address found for alarm n, empty until it arrives.
  CString GetAlarmAddress(int n) const;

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

 protected:
  BOOL OnInitDialog() override;
  void DrawBk(CDC* pDC) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnSnapshotState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSnapshotPicture(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAlarmAddress(WPARAM wParam, LPARAM lParam);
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
  void ReleaseAlarm(_GPSVehicleAlarm* alarm);
  void ReleaseAlarms();
  void AddDevDataRow(char* record);

  CMutexLock m_Lock;
  std::deque<_tagEventInfo*> m_lstRows;
  std::deque<_GPSVehicleAlarm*> m_lstAlarms;
  std::map<const _GPSVehicleAlarm*, CString> m_mapAlarmAddress;
  CMonitoringInfoStore m_Store;
  int m_nMonitorState = MONITOR_IDLE;
  int m_nSelectedVehicle = -1;
  BOOL m_bListClicked = FALSE;
  ULONGLONG m_ullLastMonitorRefresh = 0;
  HWND m_hDevPane = nullptr;
  std::deque<SnapshotPictureInfo*> m_lstSnapshots;
  std::deque<char*> m_lstDevData;
  const int* m_pDevPaneSelecting = nullptr;
};

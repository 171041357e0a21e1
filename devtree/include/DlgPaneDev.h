// The device tree pane: the logged-in user's companies, groups, vehicles and
// channels with their live state (tree control 1001). Status changes only mark
// what changed; a periodic pass over the visible rows queues small main-thread
// tasks that refresh one vehicle or sort one group, and the online counters in
// the group texts are recounted at most once every 10 s. One pane per process.
#pragma once

#include <atlstr.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "DlgSkinPane.h"
#include "WndTree.h"

class CDevBase;
class CDlgDevCombobox;
class CDevGroup;
class ITask;
class CDlgCmdSend;
class CJT809Request;
class CPVDataRecord;
class CSvrQuery;
class CVehicleBase;
class CXTPTipWindow;
struct _GPSVehicleAlarm;
struct _GPSVehicleInfoChange;
struct IdnoEntry;

// Private messages of the pane.
enum : UINT {
  WM_DEV_STATUS_CHANGED = 5125,
  WM_DEV_RECORD_END = 5126,  // wParam: a CPVDataRecord, lParam: the stream's code
  WM_DEV_CHECK_CHANGED = 5128,
  WM_DEV_SELECT_ITEM = 5129,
  WM_DEV_CLEAR_LIST_CLICK = 5130,
  WM_DEV_WAITING = 5131,
  WM_DEV_IS_VISIBLE = 5132,
  WM_DEV_UPDATE_VR_LIST = 5133,
  WM_DEV_DRAG_DATA = 5376,
  WM_DEV_DEVICE_CHANGE = 5379,
  WM_DEV_URGENT_ALARM = 5380,  // lParam: a heap copy of an urgent alarm record, freed by the pane
  WM_DEV_SEARCH_SELECT = 5683,
  WM_DEV_SEARCH_SELECT_FOCUS = 5684,
  WM_DEV_CLEAR_ALARM = 5685,  // the clear-alarm control command for the selected vehicle
  WM_DEV_WAITING_FLAG = 12292,
};

// What the tree's drag source hands the pane: two ints and the format name.
struct DevDragData {
  int* pData;
  CString strFormat;
};

class CDlgPaneDev : public CDlgSkinPane {
 public:
  enum { IDD = 167, IDC_TREE = 1001, IDC_PROCESSING = 1594 };
  enum { TIMER_REFRESH = 100, TIMER_COUNTS = 101, TIMER_WAIT_DEVICES = 103 };
  enum { FILL_KIND = 7, SORT_PRIORITY = 126, REFRESH_PRIORITY = 127 };
  static constexpr ULONGLONG kCountThrottleMs = 10000;
  static constexpr UINT kCountDelayMs = 3000;
  static constexpr UINT kEarlyPassMs = 100;
  static constexpr int kJsonStatusBuild = 8211221;
  static constexpr time_t kUrgentAlarmSeconds = 432000;

  explicit CDlgPaneDev(CWnd* pParent = nullptr);
  ~CDlgPaneDev() override;
  CDlgPaneDev(const CDlgPaneDev&) = delete;
  CDlgPaneDev& operator=(const CDlgPaneDev&) = delete;

  // The pane, or null while there is none.
  static CDlgPaneDev* GetInstance();

  CWndTree& GetTree() { return m_Tree; }
  CDlgDevCombobox* GetSearchBox() const { return m_pSearch.get(); }
  void Start();
  void LoadDevInfo();
  void UpdateVRDeviceList();
  // The running channel's device list takes a library call a device: a load
  // leaves it to a posted message, after the main window's start.
  void PostVRDeviceListUpdate();
  // An online or offline notice of a device; a change of its vehicle is
  // listed among the alarms unless `listed` is 0 (the client's own marking
  // of the whole fleet, which the system events tell in one row).
  void UpdateDevOnline(const _GPSVehicleAlarm* record, int listed = 1);

  // Marks the vehicle and its group for refresh and sort; recounts now or soon.
  virtual void OnVehicleStatusChanged(CVehicleBase* vehicle);
  // Recounts the tree and shows the counts in the status bar and the event pane.
  void RefreshOnlineCounts();
  int MarkSortWanted(HTREEITEM item);
  void RefreshVisibleItems();
  int PostSortGroupItem(HTREEITEM item);
  int PostSortRootItem(HTREEITEM item);
  int PostUpdateVehicleStatus(CVehicleBase* vehicle);
  int IsVehicleVisible(CVehicleBase* vehicle, HTREEITEM* itemOut);
  int OnDragData(HTREEITEM item, DevDragData* drag);
  // The tree's drag source: asks the pane's drag-data message for the record
  // and drags its two ints under the format it names. False when refused.
  bool BeginTreeDrag(HTREEITEM item);
  void OnCheckStateChanged(HTREEITEM item, int stateIndex);
  // Ticks and monitors the vehicles that were online at the last load (when
  // the settings ask for it) and those ticked before a restart.
  void CheckOnlineVehicles();
  std::vector<int> GetTickedVehicleIds() const;
  int IsAllTicked() const { return m_bAllTicked; }

  int GetRootSortState() const { return m_nRootSortState; }
  void SetRootSortState(int state) { m_nRootSortState = state; }
  int GetRootOnlineCount() const { return m_nRootOnline; }
  int IsStarted() const { return m_bStarted; }
  int IsLoadDone() const { return m_bLoadDone; }
  const std::vector<std::string>& GetOnlineIdnos() const { return m_vecOnlineIdnos; }
  HTREEITEM FindVehicleItem(int vehicleId) const;
  CJT809Request* GetJT809Request() const { return m_pJT809.get(); }
  CXTPTipWindow* GetRecordTip() const { return m_pTip.get(); }
  int GetSelectionActionCount() const { return m_nSelectionActions; }
  // The vehicle of the selected vehicle or channel node; *channel is the
  // channel node's channel, else -1.
  CVehicleBase* GetSelectedVehicle(int* channel);
  // The selected vehicle's last device, or null; `channel` as GetSelectedVehicle gives it.
  CDevBase* GetSelectedLastDevice(int* channel);
  // Empties `menu` and fills it for the selected node; answers the item count.
  int BuildContextMenu(CMenu* menu);
  // Which device of a two-device vehicle the device commands address.
  int GetMenuDeviceIndex() const { return m_nMenuDevice; }
  // Live video of the selected channel node, or of every channel of the
  // selected vehicle that is not shown yet, in the current preview tab.
  // mainStream 1 the main stream; mode goes to the video view.
  void PreviewSelected(int mainStream, int mode);
  void PreviewSelectedItem(bool mainStream, int tag) { PreviewSelected(mainStream ? 1 : 0, tag); }
  int IsOpeningVideo() const { return m_bOpeningVideo; }
  void SelectVehicleById(int vehicleId, bool focus);
  // Lists the reply of the recent-alarm query in the vehicle-alarm pane.
  void OnRecentAlarmReply();
  // Control command types of the device (low 16 bits of the code).
  enum {
    CTRL_OIL_CUT = 1, CTRL_OIL_RESTORE = 2, CTRL_POWER_OFF = 3, CTRL_POWER_ON = 4, CTRL_RESTART = 5,
    CTRL_FACTORY_RESET = 6, CTRL_RECORD_START = 9, CTRL_RECORD_STOP = 10, CTRL_DEVICE_LOG = 13,
    CTRL_FORMAT_DISK = 14, CTRL_CLEAR_MILEAGE = 15, CTRL_CLEAR_ALARM = 18
  };
  // Asks the login password and sends the command to the selected vehicle's
  // device at the menu's device index (DlgPaneDevControl.cpp).
  void SendControlCommand(int type, int param);
  // The same for a vehicle chosen outside the tree (the map's vehicle menu):
  // its device `deviceIndex` (1 the first), no channel.
  void SendControlCommandTo(CVehicleBase* vehicle, int deviceIndex, int type, int param);
  // The type of the last control command sent from the tree, -1 before any.
  int GetLastControlType() const { return m_nLastControlType; }
  // A changed vehicle record: the vehicle's node text and its channel nodes
  // follow it; channels that went are stopped, unrecorded and leave the
  // channel groups (DlgPaneDevVehicleInfo.cpp).
  void ApplyVehicleInfoChange(CVehicleBase* vehicle, const _GPSVehicleInfoChange* change);
  // The device login the SMS commands remember, and whether it serves the
  // other vehicles without asking.
  void SetDevLogin(const CString& user, const CString& password);
  void SetDevLoginForAll(BOOL forAll) { m_bDevLoginForAll = forAll; }
  void ClearDevLogin();
  CString GetDevLoginUser() const { return m_strDevLoginUser; }
  CString GetDevLoginPassword() const { return m_strDevLoginPassword; }
  BOOL IsDevLoginForAll() const { return m_bDevLoginForAll; }
  // The urgent-alarm query's period: the five days before `now`, local time.
  static void GetUrgentAlarmWindow(time_t now, SYSTEMTIME* begin, SYSTEMTIME* end);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void DrawBk(CDC* pDC) override;
  // Queues a task on the main-thread pool; 0 when the pool refused it.
  virtual int QueueTask(ITask* task, int priority);
  // The server build that picks the status channel; the login's by default.
  virtual int GetServerBuild();
  // Whether the device list has arrived (load stage 4).
  virtual int IsDeviceListLoaded();
  // The urgent-alarm query of the five days before now; its records go to the event pane.
  void StartUrgentAlarmQuery();
  // Hands the loaded device list to the main window's subscriptions.
  virtual void SubscribeDevices(const IdnoEntry* entries, int count);
  // The file of the channel's running manual recording; empty when none.
  virtual CString RecordFileName(int devId, int channel);
  // What follows a new selection.
  virtual void OnSelectionActions();
  // The window of the current video view that shows the channel's stream,
  // 1-based; 0 when it is not shown or there is no view.
  virtual int FindShownChannelWindow(int devId, int channel, int mainStream);
  // The data type the channel was opened with in the current video view; 0
  // when it is not shown there.
  virtual int ShownChannelDataType(int devId, int channel);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  afx_msg void OnDevSnapshot();
  afx_msg void OnDevSnapshotMultiple();
  afx_msg void OnStartTalkback();
  afx_msg void OnStopTalkback();
  afx_msg void OnStartMonitor();
  afx_msg void OnStopMonitor();
  afx_msg void OnBrowseRecFiles();
  afx_msg void OnStartRecord();
  afx_msg void OnStopRecord();
  afx_msg void OnStartRecordAll();
  // Commands that open the device command windows (DlgPaneDevCommands.cpp).
  afx_msg void OnSendMessage();
  afx_msg void OnTransData();
  void FillCmdSendDlg(CDlgCmdSend* dialog);
  afx_msg void OnDevStateNormal();
  afx_msg void OnDevStateRepair();
  void SendDevState(int kind);
  afx_msg void OnJT809Request1();
  afx_msg void OnJT809Request2();
  afx_msg void OnJT809Request3();
  afx_msg void OnJT809Request4();
  void SendJT809Request(int kind);
  afx_msg void OnDataTrans();
  afx_msg void OnDevUpgrade();
  void UpgradeByEquipmentPromote(bool vehicleSelected, int groupId);
  void UpgradeByDevUpgrade(bool vehicleSelected, int groupId);
  afx_msg void OnSendFile();
  // Control commands and the outside configuration tool (DlgPaneDevControl.cpp).
  afx_msg void OnOilCut();
  afx_msg void OnOilRestore();
  afx_msg void OnPowerOff();
  afx_msg void OnPowerOn();
  afx_msg void OnDevRestart();
  afx_msg void OnFactoryReset();
  afx_msg void OnDevRecordingStart();
  afx_msg void OnDevRecordingStop();
  afx_msg void OnDevLogOpen();
  afx_msg void OnDevLogClose();
  afx_msg void OnFormatDisk1();
  afx_msg void OnFormatDisk2();
  afx_msg void OnMileageClear();
  afx_msg void OnAlarmClear();
  afx_msg void OnGpsInterval();
  afx_msg void OnParamConfig();
  afx_msg void OnEncodeParam();
  afx_msg void OnWifiDownloadTask();
  afx_msg void OnWifiAreaConf();
  afx_msg void OnOfflineTask();
  afx_msg void OnAreaUpload();
  afx_msg void OnMotionDetect();
  afx_msg void OnTrafficStatistic();
  afx_msg void OnDevInfo();
  afx_msg void OnFeeStatistic();
  afx_msg void OnTrafficConfig();
  // The vehicles the selection covers, by IDNO.
  void CollectSelectedVehicles(std::map<std::string, CVehicleBase*>& out, int payMask);
  afx_msg void OnDeviaTime();
  afx_msg void OnDevConfTool();
  afx_msg void OnDevConfToolProperties();
  void StartDevConfTool(const wchar_t* mode);
  void OpenParamConfig(int mode);
  // The SMS command items (DlgPaneDevSms.cpp).
  afx_msg void OnSmsRestart();
  afx_msg void OnSmsSetIp();
  afx_msg void OnSmsSet3g();
  afx_msg void OnSmsSetNumber();
  afx_msg void OnSmsGetState();
  void OpenSmsCommand(int index);
  void OpenSmsModNum(int index);
  // The remembered login, or the vehicle's as the prompt gives it; false
  // when the prompt was cancelled.
  bool TakeDevLogin(int vehicleId);
  // The group of the selected group node, or -1.
  int GetSelectedGroupId();
  // The device of the selected vehicle at the menu's device index.
  CDevBase* GetMenuTargetDevice();
  afx_msg void OnStopRecordAll();
  // The stream commands of the channel menu (DlgPaneDevStreams.cpp).
  afx_msg void OnMainStream();
  afx_msg void OnSubStream();
  afx_msg void OnAvProperty();
  // Runs the audio/video property dialog; virtual for tests.
  virtual INT_PTR RunAvProperty(int* dataType, int* stream);
  bool IsRecordingLimitReached();
  DECLARE_MESSAGE_MAP()

 private:
  class UpdateVehicleTask;
  class SortGroupTask;
  class SortRootTask;

  void CountGroupItems(HTREEITEM item, int& count, int& online);
  static CString WithoutCounters(const CString& text);
  void ShareOnlineCounts();
  // The root tells the operator at once that the server is lost.
  static bool IsServerLost();
  static CString RootCaption();
  void SendControl(CVehicleBase* vehicle, int deviceIndex, int channel, int type, int param);
  void OnSelChanged();
  LRESULT OnCustomDraw(NMCUSTOMDRAW* draw);
  void RepaintAfterFocusLoss();
  LRESULT OnItemExpanded(const NMTREEVIEWW* notify);
  void OnItemChanged(const NMTVITEMCHANGE* change);
  int ApplyTickChange(HTREEITEM item, int index);
  void ArmTimer(UINT_PTR id, UINT elapse);
  // Link address, port, the three values of an online notice and the state.
  static void ApplyOnlineRecord(CDevBase* device, const _GPSVehicleAlarm* record, int online);
  void AddDeviceChangeEvent();
  void OnRecordFailed(CPVDataRecord* record, LPARAM reason);
  void AddRecordEndEvent(int devId, int channel, LPARAM reason);
  void OnJT809Reply(WPARAM request, LPARAM message);
  void PreviewChannel(CVehicleBase* vehicle, int channel, int mainStream, int mode);
  void PreviewVehicle(CVehicleBase* vehicle, int mainStream, int mode);
  static void OnUrgentAlarmMsg(int code, int parameter, void* user);
  static void OnUrgentAlarmData(const void* record, int length, void* user);
  static void OnUrgentAlarmCount(int count, void* user);
  void OnUrgentAlarm(_GPSVehicleAlarm* record);
  // Asks the server for today's alarms of the vehicle's main device.
  void StartRecentAlarmQuery(CVehicleBase* vehicle);
  static void OnRecentAlarmReplyCB(CSvrQuery* query, void* user);
  static void OnRecentAlarmError(CSvrQuery* query, std::wstring errorText, void* user);
  // The device status list, when there is one, follows the vehicle.
  static void ShowInStatusWindow(CVehicleBase* vehicle);
  void ShowWaiting(bool show);
  void ShowRecordFileTip(CPoint point);
  bool IsRootItem(HTREEITEM item);
  bool IsGroupItem(HTREEITEM item);
  bool IsVehicleItem(HTREEITEM item);
  CVehicleBase* VehicleOf(HTREEITEM item);
  void TickVehicle(CVehicleBase* vehicle);
  void SettleBranchTicks();
  int SettleBranchTicks(HTREEITEM item);
  void ShowContextMenu();
  void AddVehicleMenu(CMenu* menu, int& pos, CVehicleBase* vehicle);
  void AddDevicePopup(CMenu* menu, int& pos, CDevBase* device, int index);
  void AddChannelMenu(CMenu* menu, int& pos, CVehicleBase* vehicle, int channel);
  void AddStreamItems(CMenu* menu, int& pos, CVehicleBase* vehicle, CDevBase* device, int channel);
  void ToggleStream(int mainStream);
  void UpdateChannelNames(HTREEITEM item, CVehicleBase* vehicle, const _GPSVehicleInfoChange& change);
  void RemoveExtraChannels(HTREEITEM item, CVehicleBase* vehicle, const _GPSVehicleInfoChange& change);
  void AddChannelItems(HTREEITEM item, int from, const _GPSVehicleInfoChange& change);
  static bool IsFolderExist(CString path);
  static void CreateFolderTree(const CString& path);

  CWndTree m_Tree;
  std::unique_ptr<CDlgDevCombobox> m_pSearch;
  std::unique_ptr<CXTPTipWindow> m_pTip;
  std::unique_ptr<CImageList> m_pImages;
  std::unique_ptr<CImageList> m_pStateImages;
  std::unique_ptr<CJT809Request> m_pJT809;
  std::unique_ptr<CSvrQuery> m_pQuery;
  HANDLE m_hEvent = nullptr;
  std::unordered_map<int, HTREEITEM> m_mapVehicleItems;
  std::vector<std::string> m_vecOnlineIdnos;
  int m_nRootSortState = 1;
  int m_nRootOnline = 0;
  ULONGLONG m_ullLastCountTick = 0;
  HTREEITEM m_hLastSelected = nullptr;
  int m_bSelecting = 0;
  int m_bOpeningVideo = 0;
  int m_bLoading = 0;
  int m_bLoadDone = 0;
  int m_bStarted = 0;
  BOOL m_bVRListPosted = FALSE;
  int m_bAllTicked = 0;
  int m_bStatusChannelOpen = 0;
  void* m_hAlarmQuery = nullptr;
  int m_nFillCount = 0;
  int m_nSelectionActions = 0;
  // The device pop-ups of the menu being shown; the menu owns them.
  HMENU m_hDevMenu[2] = {nullptr, nullptr};
  int m_nMenuDevice = 0;
  // Written while the channel menu is built, read by its stream commands.
  int m_bMainStreamOpen = 0;
  int m_bSubStreamOpen = 0;
  int m_nViewDataType = 0;
  int m_nLastControlType = -1;
  CString m_strDevLoginUser;
  CString m_strDevLoginPassword;
  BOOL m_bDevLoginForAll = FALSE;
  int m_nRecordDisk = 0;
};

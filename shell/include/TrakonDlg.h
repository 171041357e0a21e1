// The main window: a dialog run modally by the application once the login
// thread has started; its modal loop is the program's main loop. It owns the
// panes, binds the main-thread task pool, waits for the login thread, opens
// the status channels, takes in the outside libraries' callbacks as posted
// messages and releases everything in a fixed order when it is destroyed.
// Alarms may come in from any thread; the rest runs on the UI thread.
#pragma once

#include <afxwin.h>
#include <atlstr.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "DevActionInfo.h"
#include "DownSnapshot.h"
#include "FleetCheck.h"
#include "GpsRecords.h"
#include "PlayWav.h"
#include "SnapshotQueue.h"

class CDevBase;
class CDlgAlarmPic;
class CDlgAlarmDeal;
class CDlgAreaUpload;
class CDlgBottom;
class CDlgCmdSend;
class CDlgDevFence;
class CDlgDevInfo;
class CDlgOtherSet;
class CDlgDevSearchFence;
class CDlgPaneReport;
class CDlgRecSearch;
class CDlgPaneTrackNew;
struct _tagMyMapInfo;
class CDlgDevSendMessage;
class CDlgDevUpgrade;
class CDlgDownload;
class CDownSnapshotMultiple;
class CDlgEquipmentPromote;
class CDlgMain;
class CDlgPaneEvent;
class CDlgPaneMap;
class CDlgPaneCam;
class CDlgPaneNav;
class CDlgVoIP;
class CDlgRealBottom;
class CDlgSendCMD;
class CDlgSendFileToDev;
class CDlgSendSMS;
class CDlgSnapshot;
class CDlgMediaList;
class CDlgTopTag;
class CDlgZephTalkBack;
class CSvrQuery;
class CVehicleBase;
struct _tagMyMapInfo;

constexpr UINT WM_LOGIN_MSG_MAIN = 5120;
constexpr UINT WM_MC_MSG = 1286;
constexpr UINT WM_TOGGLE_EVENT_PANE_CMD = 32941;
// A local recording reached its limit (wParam: a heap RecordInfo).
constexpr UINT WM_RECORD_LIMIT = 5129;
// The operator has been idle long enough to be logged out.
constexpr UINT WM_IDLE_LOGOUT = 5140;
// The operator has been idle long enough for the live video to close.
constexpr UINT WM_VIDEO_AUTO_CLOSE = 5141;
// A local recording started or finished (wParam: a heap RecordInfo).
constexpr UINT WM_RECORD_STARTED = 5905;
constexpr UINT WM_RECORD_FINISHED = 5906;
// Carries a heap copy of an alarm record the main window only frees.
constexpr UINT WM_ALARM_RECORD_RELEASE = 13568;
// The server's device list fetched after a reconnection (wParam: a heap
// CFleetCheck::DeviceKeys, null when the download failed).
constexpr UINT WM_FLEET_CHECKED = 5142;

enum MainTimer : UINT_PTR {
  TIMER_UPGRADE = 4096,
  TIMER_SNAPSHOT_QUEUE = 4097,
  TIMER_OPEN_VIDEO = 4098,
  TIMER_MAP_CHECK = 4099,
  TIMER_MAP_TIMEOUT = 4100,
  TIMER_SERVER_LOST = 4101,
};

class CTrakonDlg : public CDialog {
 public:
  enum { IDD = 102 };

  CTrakonDlg();
  ~CTrakonDlg() override;
  CTrakonDlg(const CTrakonDlg&) = delete;
  CTrakonDlg& operator=(const CTrakonDlg&) = delete;

  // The main window, or null before it is made and after it is gone.
  static CTrakonDlg* GetMainDlg();

  // Any thread: copies the record, moves its position to the map's datum and
  // queues its handling on the UI thread; a record marked as handled is left
  // alone. The caller may reuse its record at once.
  void AddAlarm(const _GPSVehicleAlarm* alarm);
  // UI thread: merges the change into the vehicle with that IDNO.
  void OnVehicleInfoChanged(const _GPSVehicleInfoChange* change);

  void SetLoginServer(const CString& server, int port);
  CString GetLoginServer() const { return m_strLoginServer; }
  int GetLoginPort() const { return m_nLoginPort; }

  // The alarm handling window, target of alarm-confirm records.
  void SetAlarmDealWnd(HWND wnd) { m_hAlarmDealWnd.store(wnd); }
  HWND GetAlarmDealWnd() const { return m_hAlarmDealWnd.load(); }

  CDlgMain* GetDlgMain() const { return m_pDlgMain; }
  CDlgPaneEvent* GetPaneEvent() const;
  CDlgPaneNav* GetPaneNav() const;
  CDlgPaneCam* GetPaneCam() const;
  // The voice pane with its tab brought to the front; null when there is none.
  CDlgVoIP* ShowVoicePane();
  // 1 when no voice call runs or the operator ended it; 0 to keep it.
  BOOL ConfirmStopVoIP();
  // The main map pane of the client area's map manager, or null.
  CDlgPaneMap* GetMainMapPane() const;
  // While the main map loads: the map, the navigation buttons and the device
  // tree are disabled and the waiting window is shown.
  void EnableMapControls(BOOL enable);
  CDlgTopTag* GetTopTag() const { return m_pTopTag; }
  // The tab column of UI template 1; null with the other templates.
  CDlgTopTag* GetSideBar() const { return m_pSideBar; }
  CDlgBottom* GetBottom() const { return m_pBottom; }
  // The page table: the window of each main tab and the report pane of each
  // client page plug-in; null outside the tables or where nothing is made.
  enum { kMainPageSlots = 20, kPluginPageSlots = 10 };
  CWnd* GetMainPage(int tab) const;
  CWnd* GetPluginPage(int index) const;
  void SetMainPage(int tab, CWnd* page);
  void SetPluginPage(int index, CWnd* page);
  int IsReady() const { return m_bReady; }
  // Between a lost connection and the next login of the library.
  BOOL IsServerLost() const { return m_bServerLost; }
  // The device tree's online and total counts, shown in the status bar.
  void ShowFleetCounts(int online, int all);
  CStringA GetSession() const { return m_strSession; }

  void ToggleMaximize();
  void StartStatusChannels();
  void StopStatusChannels();
  // Writes the connected or disconnected system event; connected stores the
  // session key of the library.
  void AddSessionEvent(BOOL connected);
  // Remembers that a settings page needs a restart; 7 when `needed` is 0,
  // else the answer of the OK/Cancel question.
  int AskRestart(int needed, int bit);
  // The alarm linkage set-up, modal; its sound test plays through the main window.
  void RunAlarmSetup(CWnd* parent);
  // Every preview cell takes the configured play mode, display ratio and buffer times again.
  void ResetAllCellsPlayMode();
  void ResetAllCellsDisplayRatio();
  void ResetAllCellsDelay();
  DWORD GetRestartMask() const { return m_dwRestartMask; }
  // Hands the Track page's vehicle to the program a restart starts.
  void KeepTrackVehicleForRestart() const;
  // After login: the record search's download-server, device-log and audio
  // controls shown by the server's capabilities and the configuration.
  void ApplyRecordSearchSwitches();

  // The pop-ups: each is made hidden on first demand and lives until the main
  // window is destroyed; closing one only hides it. UI thread.
  void CreateDevInfoDlg();
  // Shows the device in the device information window.
  void ShowDevInfo(CDevBase* device);
  void CreateEquipmentPromoteDlg();
  void CreateDevUpgradeDlg();
  void CreateSendFileToDevDlg();
  void CreateDevSendMessageDlg();
  // The firmware, notice-upgrade and SMS command windows: made when missing,
  // the two upgrade windows reset; 1 when the window was visible already
  // (only brought to the front), else 0 after showing it centred.
  BOOL ShowEquipmentPromoteDlg();
  BOOL ShowDevUpgradeDlg();
  BOOL ShowDevSendMessageDlg();
  // Hands a device set (kind 1 all, 2 a group, 3 one device) to the firmware
  // window, made hidden when missing.
  void AddEquipmentPromoteDevices(int kind, int id);
  CDlgEquipmentPromote* GetEquipmentPromoteDlg() const { return m_pEquipmentPromote; }
  CDlgDevUpgrade* GetDevUpgradeDlg() const { return m_pDevUpgrade; }
  CDlgSendFileToDev* GetSendFileToDevDlg() const { return m_pSendFileToDev; }
  CDlgDevSendMessage* GetDevSendMessageDlg() const { return m_pDevSendMessage; }
  // The system event of a confirmed alarm of the vehicle (channel -1: no
  // channel).
  void AddAlarmConfirmEvent(CVehicleBase* vehicle, int channel);
  void CreateSendCmdDlg();
  CDlgSendCMD* GetSendCmdDlg();
  void CreateAlarmPicDlg();
  CDlgAlarmPic* GetAlarmPicDlg();
  // The alarm handling window: made hidden and centred at start-up (or on
  // this first call) and registered with SetAlarmDealWnd.
  CDlgAlarmDeal* CreateAlarmDealDlg();
  CDlgAlarmDeal* GetAlarmDealDlg() const { return m_pAlarmDeal; }
  CDlgSendSMS* GetSendSMSDlg();
  void CreateDevSearchFenceDlg();
  CDlgDevSearchFence* GetDevSearchFenceDlg();
  // Hands the area to the track-in-fence search window; refused while it
  // searches. Starts the search when the window is already shown.
  void ShowDevSearchFence(const _tagMyMapInfo* fence);
  // The report pane of page plug-in `index`, made hidden on first demand and
  // bound to the plug-in.
  void CreateReportPane(int index);
  // The pane and index of the plug-in "riziravevi_Marnu.dll" once its pane
  // is made; null and -1 before.
  CDlgPaneReport* GetMarnuReportPane() const { return m_pMarnuReportPane; }
  int GetMarnuReportIndex() const { return m_nMarnuReportIndex; }
  CDlgRecSearch* GetRecSearch() const { return m_pRecSearch; }
  CDlgPaneTrackNew* GetPaneTrack() const { return m_pPaneTrack; }
  // The snapshot viewer, made hidden and centred with the panes; null before.
  void CreateSnapshotDlg();
  CDlgSnapshot* GetSnapshotDlg() const { return m_pSnapshot; }
  // The media list, made hidden with the panes; null before.
  void CreateMediaListDlg();
  CDlgMediaList* GetMediaListDlg() const { return m_pMediaList; }
  // Centres the media list on the main window and shows it.
  void ShowMediaList();
  // Fetches the alarm's picture file in a modal download window and shows
  // it in the snapshot viewer; nothing for an alarm that names no file.
  void ShowAlarmPicture(const _GPSVehicleAlarm* alarm);
  // Shows the alarm in the alarm picture window (made when missing) unless
  // that window is up already, which then keeps what it shows.
  void ShowAlarmInPicWindow(const _GPSVehicleAlarm& alarm);
  // The device picker (modal, under `pickerParent`), then the dispatch
  // command window answering the alarm, for the picked vehicles that pass
  // the device filter; positioned at the alarm when it was hidden.
  void DispatchToAlarm(const _GPSVehicleAlarm& alarm, CWnd* pickerParent);
  // Shows the dispatch command window aimed at a position (micro-degrees, in
  // the current map's datum) with the vehicles of these devices that pass its device filter.
  void ShowDispatchAt(int32_t gpsLongitude, int32_t gpsLatitude, const std::vector<int>& devIds);
  // Brings up the page of the client page plug-in "riziravevi_Marnu.dll"
  // and hands it the alarm with its sub-type; nothing without that plug-in.
  void ShowAlarmInClientPage(const _GPSVehicleAlarm& alarm);
  void CreateDevFenceDlg();
  void ShowDevFenceDlg();
  // Centres the other-settings pop-up on the main window and shows it.
  void ShowOtherSet();
  void CreateZephTalkBackDlg();
  void ShowZephTalkBackDlg();
  // The text command window (TTS text) and the transparent-data window.
  void CreateCmdSendDlg();
  // Shows the text window and records the alarm's text with its vehicle.
  void ShowAlarmText(int devId, const CString& text);
  void CreateTransDataSendDlg();
  void CreateAreaUploadDlg();
  // 1 when the window was visible already, else 0 after showing it.
  int ShowAreaUploadDlg();
  // The devices of a set (kind 1 all, 2 a group, 3 one device) replace the
  // area-upload window's devices.
  void AddAreaUploadDevices(int kind, int id);
  // The area-upload window's row of a user map area: appended, or the row
  // keyed by the area's id rewritten. Nothing while the window is not made.
  void AddAreaUploadRow(const _tagMyMapInfo* area);
  void UpdateAreaUploadRow(const _tagMyMapInfo* area);
  void DeleteAreaUploadRow(int id);
  CDlgAreaUpload* GetAreaUploadDlg() const { return m_pAreaUpload; }
  CDlgDevInfo* GetDevInfoDlg() const { return m_pDevInfo; }
  CDlgOtherSet* GetOtherSet() const { return m_pOtherSet; }
  CDlgCmdSend* GetCmdSendDlg() const { return m_pCmdSend; }
  CDlgCmdSend* GetTransDataSendDlg() const { return m_pTransDataSend; }

  // Remote snapshots, one at a time: a request that comes while one runs
  // waits in the snapshot queue. TRUE when the download was started; its
  // result comes back as WM_SNAPSHOT_DONE or WM_SNAPSHOT_MULTIPLE_RESULT.
  // Start, stop and interval in milliseconds.
  BOOL StartDevSnapshot(int devId, int channel);
  BOOL StartDevSnapshotMultiple(int devId, int channel, int startTime, int stopTime, int interval, int uploadMode);
  BOOL IsSnapshotBusy() const { return m_bSnapshotBusy; }

  // Marks the device as in normal service (kind 0) or under repair (kind 1)
  // in the modal "processing" window; one at a time, and not while a
  // snapshot result is being handled.
  void ShowDoDevStatusDlg(int devId, int kind);

  // Hides the panes and the pop-ups (not the alarm handling window).
  void HideAllWindows();
  // Makes `window` a top-level window on the first monitor that is not the
  // primary one (the primary one when it is alone): all of it when `full`,
  // else inset by an eighth of its width and a sixth of its height.
  void MoveToOtherMonitor(CWnd* window, int full);

  // The passing notice: bold title, the text and a close button, gone after 5 s.
  void ShowPopupTip(const CString& text, const CString& title);
  // The result of a control command (a command-channel message of type 4)
  // as a notice titled with the command's text; a confirmed alarm clear sent
  // from the tree also ends the alarm-linkage views of the device
  // (TrakonDlg_Video.cpp, like the video calls below).
  void ShowDevControlTip(const void* message, const CString& commandText);
  // The program-wide sound flag: live sound follows the selected preview cell.
  static int IsSoundOn();
  static void SetSoundOn(int on);
  // A text shorter than its title gets tabs, so the notice is as wide as the title.
  static CString PadTipText(const CString& text, const CString& title);

  // The recording tip of a device channel: `kind` 1 a recording started for
  // `seconds`, else one stopped after them.
  void ShowRecordTip(int devId, int channel, int seconds, int kind);
  // The alarm linkage of a vehicle that went online or offline (the notice
  // in `record`): when the alarm plug-in has it on for this time of day, its
  // sound and its monitoring.
  void LinkOnlineChange(CVehicleBase* vehicle, const _GPSVehicleAlarm* record);
  // Fills `info` for the vehicle and the alarm (type 113 stands for its
  // sub-type) through the serving alarm plug-in; 1 when the linkage is on now.
  int CheckAlarmLinkTime(int vehicleId, const _GPSVehicleAlarm* record, DevActionInfo* info);
  // An ending alarm (`differs`) stops the sound unless ending alarms play on.
  void LinkAlarmSound(const AlarmLinkSettings& settings, int differs);
  // Plays the file `count` times in a row; a new sound replaces the last.
  void PlayAlarmSound(const CString& path, int count);
  int GetLinkMonitorVehicle() const { return m_nLinkMonitorVehicle; }

  // What the serving alarm plug-in asks the main window to do with an alarm.
  enum AlarmAction {
    ALARM_ACTION_ONLINE = 1,
    ALARM_ACTION_TALKBACK = 2,
    ALARM_ACTION_NEW_PICTURE = 3,
    ALARM_ACTION_TEXT = 5,
    ALARM_ACTION_MEDIA_FILE = 6,
    ALARM_ACTION_JT809_REPLY = 7,
    ALARM_ACTION_LINK_TIMED = 9,
    ALARM_ACTION_LINK_DEVICE = 10,
    ALARM_ACTION_POST_COPY = 11,
    ALARM_ACTION_PICTURE = 12,
    ALARM_ACTION_LIST = 13,
    ALARM_ACTION_LIST_TOO = 14,
    ALARM_ACTION_LINK_AND_PROCESS = 15,
    ALARM_ACTION_PROCESS = 16,
  };
  // UI thread: carries out one action for the alarm; the record stays the caller's.
  virtual void DoAlarmAction(int action, const _GPSVehicleAlarm* alarm);
  // The status-bar prompt of a command id: "Ready" in the operator's language
  // for the idle prompt, else the command's string up to its tooltip part.
  virtual void GetMessageString(UINT id, CString& text) const;
  // The alarm's row in the event pane, its vehicle refreshed and, when the
  // map follows alarms, selected.
  void AddAlarmToEventPane(const _GPSVehicleAlarm* alarm, int monitored);
  // Carries out the linkage settings for the vehicle's alarm. `channels`
  // (0 to 11) replaces the settings' channel masks when not empty; `differs`
  // marks an ending or replaced alarm. *monitored is 1 when the vehicle was
  // put under monitoring.
  void RunAlarmLinkage(CVehicleBase* vehicle, int unused, const _GPSVehicleAlarm* alarm,
                       const AlarmLinkSettings& settings, const std::vector<int>& channels, int differs,
                       int* monitored);
  // The vehicle's last device waits for talk-back in the camera pane's queue.
  void RequestLinkedTalkback(int devId);
  void LinkAlarmPreview(int devId, const AlarmLinkSettings& settings, const std::vector<int>& channels,
                        const _GPSVehicleAlarm* alarm, int differs);
  void LinkAlarmRecord(int devId, const AlarmLinkSettings& settings, const std::vector<int>& channels, int differs);
  // Starts or stops a local recording of the channel for `durationMs`, with
  // its system event.
  void LinkRecordChannel(int devId, int channel, BOOL start, int durationMs);

  // Asks the server for the vehicles' drivers when the client shows them.
  void QueryVehicleDrivers();
  // UI thread, from the query channel: the first record set replaces the
  // drivers table; an error text is shown.
  static void OnDriversReply(CSvrQuery* query, void* user);
  static void OnDriversError(CSvrQuery* query, std::wstring errorText, void* user);
  // Hands the devices (32-byte IDNO entries) to the open JSON subscriptions.
  void SetSubscribeDevices(const char* idnos, int count);

  // Recording timer thread: the window is the HWND in `user`.
  static int RecordLimitCallback(void* user, const char* key, const int* durationMs);
  static int IdleLogoutCallback(void* user);
  static int VideoAutoCloseCallback(void* user);

  // Library threads: copy what came and post it to the window in `user`.
  static void CALLBACK LoginMsgCallback(int code, const void* data, int length, void* user);
  static void MCMsgCallback(void* message, void* user);

  // The main window's own hit test: 20-pixel bands on both sides of each
  // edge of `client` (screen coordinates) size the window; 0 elsewhere.
  static LRESULT HitTestBorder(const CRect& client, CPoint point);

 protected:
  // The talk-back request of an alarm: a notice that counts down 10 s; its OK
  // asks for the talk-back with the device (WM_EXPIRED_TIP_ACCEPT).
  virtual void ShowTalkbackRequest(int devId, const CString& vehicleName, const CString& alarmTime);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The panes made at start-up: client-area container, record search pane,
  // bars.
  void CreatePanes();
  // The upgrade, snapshot-queue, video-reopening and map-wait timers that end the start-up.
  void StartMainTimers();
  // The after-login set-up has run: login messages are acted on from now on.
  void MarkReady() { m_bReady = 1; }
  void OnOK() override {}

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClose();
  afx_msg void OnHotKey(UINT nHotKeyId, UINT nKey1, UINT nKey2);
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg LRESULT OnLoginMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMCMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSnapshotDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSnapshotMultipleResult(WPARAM wParam, LPARAM lParam);
  afx_msg void OnToggleEventPane();
  afx_msg LRESULT OnRecordLimit(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRecordStarted(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRecordFinished(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdleLogout(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVideoAutoClose(WPARAM wParam, LPARAM lParam);
  // Timer 4098: the preview tabs open their remembered videos when the
  // settings ask for it.
  void OpenRememberedVideos();
  // The preview cells that show the vehicle's channels title them anew.
  static void RefreshPreviewTitles(CVehicleBase* vehicle);
  afx_msg LRESULT OnWaitingWindowDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAlarmRecordRelease(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVehicleAlarmSub(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFleetChecked(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStartTalkback(WPARAM wParam, LPARAM lParam);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg LRESULT OnMciNotify(WPARAM wParam, LPARAM lParam);
  // What follows a successful login: per-user folders, alarm shield, status
  // channels, and the panes' rights and buttons.
  void SetupAfterLogin();
  DECLARE_MESSAGE_MAP()

 private:
  class AlarmTask;

  void UpdateMainDeviceRecord(CVehicleBase* vehicle, const _GPSVehicleInfoChange& change);

  void InitLayout();
  void LayoutTopBar();
  void LayoutSideBar();
  void Layout();
  // The client-area container, the record search pane and the report panes
  // share one place.
  void PlaceContentPanes(int x, int y, int cx, int cy);
  bool FillWhenMaximised(const CRect& r, std::initializer_list<CWnd*> strips);
  void LoadPagePlugins();
  // Loads the alarm plug-ins and hands the common one the temperature unit.
  void LoadAlarmPlugins();
  // Loads the device-configuration plug-ins of the program folder.
  void LoadConfigPlugins();
  // UI thread: one alarm taken in; a picture alarm then goes to every alarm
  // plug-in.
  void TakeAlarm(const _GPSVehicleAlarm& alarm);
  static constexpr int16_t kAlarmTypePicture = 130;
  void OnSnapshotTimer();
  // The request waits in the queue; the operator is told so.
  template <class Begin>
  BOOL StartSnapshotTurn(int devId, int channel, Begin begin);
  void QueueSnapshot(int devId, int channel);
  // Shows the running snapshot in the event pane and hands it to the
  // download window.
  void BeginSnapshot(CDownSnapshot* object, int devId, int channel, WPARAM resultMessage);
  void SendSnapshotState(int state, CDownObject* object);
  // `path` replaces the object's file when it is not empty.
  void PostSnapshotPicture(const CDownObject* object, int sourceText, const wchar_t* path);
  // Takes the next queued snapshot in 500 ms and lets the objects go.
  // Restarts the queue timer and frees the download window and `object`.
  template <class Snapshot>
  void EndSnapshot(Snapshot*& object);
  void EndMapWait();
  void AddEventRow(int type, int alarm, const CString& text);
  void OnServerStatus(const std::vector<uint8_t>& report);
  void OnSessionEnded(int code);
  void OnServerLost();
  void OnServerBack();
  void OnCertificateRefused(const std::string& fingerprint);
  // A new session: the vehicle-alarm subscription and the devices of the
  // status channels again.
  void RenewSubscriptions();
  void SetServerLostState(BOOL lost, UINT reasonText = 31051);
  CDlgRealBottom* GetRealBottom() const;
  // The online devices are shown offline, and back online on reconnection
  // until the server's statuses say otherwise.
  void MarkFleetOffline();
  void RestoreMarkedOnline();
  // One system-event row of the event type: the text's count of devices.
  void AddFleetMarkEvent(int eventType, int textId, int devices);
  // The tree's count, which the status bar and the event pane's legend follow.
  void RecountFleet();
  void ApplyOnline(CDevBase* device, int online);
  template <class T>
  void DestroyPane(T* pane);
  template <class T>
  T* MakePopup(T*& member, CWnd* parent);
  void DeletePopups();
  void StartRecordTimer();
  // The device registry's IDNOs to the subscriptions.
  void SubscribeAllDevices();
  void StopRecordTimer();
  void ShowAlarmTextOf(CDevBase* device, const _GPSVehicleAlarm* alarm);
  // Unless a talk-back serves the device already, the window comes up and asks.
  void PromptAlarmTalkback(CDevBase* device, const _GPSVehicleAlarm* alarm);
  void ProcessInPlugin(const _GPSVehicleAlarm* alarm);
  void LinkAlarmInTimeWindow(const _GPSVehicleAlarm* alarm);
  void LinkAlarmByDeviceAction(const _GPSVehicleAlarm* alarm);
  // The alarm handling window registered with SetAlarmDealWnd, when hidden.
  void ShowAlarmDealWindow();
  // Puts the vehicle under monitoring when the settings ask for it.
  void LinkMonitor(CVehicleBase* vehicle, const AlarmLinkSettings& settings, int* monitored);

  CString m_strLoginServer;
  int m_nLoginPort = 0;
  std::atomic<HWND> m_hAlarmDealWnd{nullptr};

  CStringA m_strSession;
  CRect m_rcClient;
  CRect m_rcSavedWindow;
  int m_bReady = 0;
  BOOL m_bServerLost = FALSE;
  std::vector<int> m_MarkedOffline;
  CFleetCheck m_FleetCheck;
  int m_nStatusRoute = -1;
  DWORD m_dwRestartMask = 0;
  int m_bSnapshotBusy = 0;
  int m_bSnapshotGuard = 0;
  CDlgDownload* m_pDlgDownload = nullptr;
  CDownSnapshot* m_pDownSnapshot = nullptr;
  CDownSnapshotMultiple* m_pDownSnapshotMultiple = nullptr;

  CDlgMain* m_pDlgMain = nullptr;
  CDlgTopTag* m_pTopTag = nullptr;
  CDlgTopTag* m_pSideBar = nullptr;
  CDlgBottom* m_pBottom = nullptr;
  CDlgRealBottom* m_pRealBottom = nullptr;
  CWnd* m_pPages[kMainPageSlots] = {};
  CWnd* m_pPluginPages[kPluginPageSlots] = {};
  CDlgRecSearch* m_pRecSearch = nullptr;
  CDlgPaneTrackNew* m_pPaneTrack = nullptr;
  // The report panes this window made; the page table above refers to them.
  CDlgPaneReport* m_pReportPanes[kPluginPageSlots] = {};
  CDlgPaneReport* m_pMarnuReportPane = nullptr;
  int m_nMarnuReportIndex = -1;

  HICON m_hIcon = nullptr;
  std::unique_ptr<CSvrQuery> m_pSvrQuery;
  CDlgCmdSend* m_pCmdSend = nullptr;
  CDlgCmdSend* m_pTransDataSend = nullptr;
  CDlgDevInfo* m_pDevInfo = nullptr;
  CDlgOtherSet* m_pOtherSet = nullptr;
  CDlgEquipmentPromote* m_pEquipmentPromote = nullptr;
  CDlgDevUpgrade* m_pDevUpgrade = nullptr;
  CDlgSendFileToDev* m_pSendFileToDev = nullptr;
  CDlgDevSendMessage* m_pDevSendMessage = nullptr;
  CDlgSendCMD* m_pSendCmd = nullptr;
  CDlgAlarmPic* m_pAlarmPic = nullptr;
  CDlgAlarmDeal* m_pAlarmDeal = nullptr;
  CDlgSendSMS* m_pSendSMS = nullptr;
  CDlgDevSearchFence* m_pDevSearchFence = nullptr;
  CDlgZephTalkBack* m_pZephTalkBack = nullptr;
  CDlgSnapshot* m_pSnapshot = nullptr;
  CDlgDevFence* m_pDevFence = nullptr;
  CDlgAreaUpload* m_pAreaUpload = nullptr;
  CDlgMediaList* m_pMediaList = nullptr;

  CPlayWav m_PlayWav;
  CString m_strAlarmWavPath;
  int m_nAlarmWavLeft = 0;
  int m_nLinkMonitorVehicle = 0;
};

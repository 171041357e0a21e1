/*
 * Runs the client's main window: it builds the panes, waits for the login, starts the
 * subscriptions, timers and plug-ins, and takes them down again in OnDestroy. Library and timer
 * callbacks post to the window, and the handler that receives a heap block or message frees it or
 * passes it on. Snapshots take turns on one download dialog under a busy flag and a guard flag. A
 * lost server has the online devices marked offline after a delay, and its return restores them.
 * Pane windows are destroyed first and their objects deleted later, in the destructor.
 */
#include "TrakonDlg.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <ctime>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include <heapapi.h>
#include <shlobj.h>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevUserInfo.h"
#include "DlgAlarmDeal.h"
#include "DlgAlarmPic.h"
#include "DlgAlarmSetup.h"
#include "DlgAreaUpload.h"
#include "DlgOtherSet.h"
#include "DlgOtherSetup.h"
#include "DlgBottom.h"
#include "DlgCmdSend.h"
#include "DlgControl.h"
#include "DlgDevFence.h"
#include "DlgDevInfo.h"
#include "DlgDevSearchFence.h"
#include "DlgPaneReport.h"
#include "DlgPaneView.h"
#include "DlgRecPlayback.h"
#include "DlgRecPlaybackControl.h"
#include "DlgRecSearch.h"
#include "DlgRecSearchCondition.h"
#include "DlgRecSearchInfo.h"
#include "PVFrameWnd.h"
#include "PVViewWnd.h"
#include "LogUtility.h"
#include "PluginAlarmMgr.h"
#include "PluginDeviceConfigMgr.h"
#include "PluginReportMgr.h"
#include "DlgDevSendMessage.h"
#include "DlgDevUpgrade.h"
#include "DlgDoDevStatus.h"
#include "DlgDownload.h"
#include "DownSnapshotMultiple.h"
#include "DlgEquipmentPromote.h"
#include "DlgExpiredTip.h"
#include "DialogUtils.h"
#include "DlgMain.h"
#include "DlgMediaList.h"
#include "DlgSendCMD.h"
#include "DlgSendFileToDev.h"
#include "DlgSendSMS.h"
#include "DlgZephTalkBack.h"
#include "MsgTip.h"
#include "DlgPaneDev.h"
#include "DlgPaneMap.h"
#include "DlgPaneMapManager.h"
#include "DlgPaneTrackBackControl.h"
#include "DlgPaneTrackNew.h"
#include "DlgPaneCam.h"
#include "DlgPaneNav.h"
#include "DlgVoIP.h"
#include "VoiceMonitor.h"
#include "DlgPanePreview.h"
#include "DlgPaneEvent.h"
#include "DlgRealBottom.h"
#include "DlgTopTag.h"
#include "DlgWaiting.h"
#include "vuzedar.h"
#include "HotKeyList.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LogWriter.h"
#include "LoginThread.h"
#include "McMessageText.h"
#include "MemDCEx.h"
#include "MgrConfig.h"
#include "Monitors.h"
#include "MyTask.h"
#include "ProgramResources.h"
#include "ServerStatusText.h"
#include "CodeText.h"
#include "DlgPaneMyMapInfo.h"
#include "MyMapInfo.h"
#include "SubVehiAlarm.h"
#include "UserTransSender.h"
#include "SvrConfig.h"
#include "RestartResume.h"
#include "SvrVersion.h"
#include "GPSAddreeParseManager.h"
#include "GpsConvert.h"
#include "SnapshotPictureInfo.h"
#include "DlgSnapshot.h"
#include "LoginInfo.h"
#include "MgrJsonSubscribe.h"
#include "MgrVehicleStatus.h"
#include "StatusRoute.h"
#include "SvrQuery.h"
#include "TimerManager.h"
#include "VideoRecord.h"
#include "UserPrivilegeManger.h"
#include "VehicleBase.h"
#include "FleetRecordHelpers.h"
#include "UIManager.h"
#include "UnitText.h"
#include "VMgrDevice.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "VMgrVehicle.h"
#include "VehicleDrivers.h"
#include "xtTable.h"
#include "VekClientApp.h"
#include "XTPPopupControl.h"
#include "jobhive.h"
#include "wirox.h"
#include "xCallBackNotifierBase.h"

namespace {

// Set by the constructor and cleared by the destructor. Atomic because it may be read from other
// threads; a reader must expect null before the dialog exists and after it has gone.
std::atomic<CTrakonDlg*> g_pMainDlg{nullptr};
// Set while the idle-logout notice is on its way or open: one at a time.
std::atomic<bool> g_bLogoutNoticeOpen{false};

constexpr int kSizingBand = 20;
// The part of an alarm record the alarm plug-ins are handed.
constexpr size_t kAlarmInfoOffset = offsetof(_GPSVehicleAlarm, szGuid);
// An alarm of this type is linked as its sub-type.
constexpr int16_t kAlarmTypeBySubType = 113;
constexpr UINT kMainIcon = 128;
// System events of the session, and the texts of the fleet's marking.
constexpr int kEventServerLost = 101;
constexpr int kEventServerBack = 102;
constexpr int kTextFleetMarkedOffline = 31062;
constexpr int kTextFleetMarkedOnline = 31063;
constexpr UINT kCloseIcon = 158;
// Used when the timer first starts and again in EndSnapshot, so the queue is polled at the same
// pace after a snapshot as before it.
constexpr UINT kSnapshotQueueElapse = 500;
constexpr int kSingleSnapshotText = 33031;
constexpr int kMultipleSnapshotText = 33115;
constexpr int kFleetChangedTextId = 31056;
constexpr UINT kCertificateRefusedTextId = 31054;

struct TimerSetting {
  UINT_PTR id;
  UINT elapse;
};
// The upgrade and open-video timers are killed at their first tick, so their elapse is a start
// delay. The map check repeats each second until EndMapWait, which the 15-second timeout also
// calls. The snapshot timer repeats, resting while a snapshot runs.
constexpr TimerSetting kTimers[] = {{TIMER_UPGRADE, 1000},
                                    {TIMER_SNAPSHOT_QUEUE, kSnapshotQueueElapse},
                                    {TIMER_OPEN_VIDEO, 3500},
                                    {TIMER_MAP_CHECK, 1000},
                                    {TIMER_MAP_TIMEOUT, 15000}};

// The text is passed as an argument to %s, so a percent sign inside it is printed and not read as
// a format.
void Log(int level, const wchar_t* text) { CLogWriter::GetInstance()->Log(level, L"%s", text); }

// Null while the program's resources hold no such icon.
HICON LoadProgramIcon(UINT id, int size) {
  // Size 0 asks, through LR_DEFAULTSIZE, for the system's own icon size; another size, such as 16
  // for the close button of the passing notice, is requested exactly.
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size,
                                       size == 0 ? LR_DEFAULTSIZE : 0));
}

// Both comparisons are strict: with b = 0 the values -19 to 19 count as near. The resize zone
// therefore reaches 19 pixels to either side of an edge.
bool Near(int a, int b) { return a > b - kSizingBand && a < b + kSizingBand; }

// The alarm's position in the map's datum, converted as a status record is.
void ConvertAlarmGps(_GPSVehicleAlarm* alarm) {
  // The id field need not end in a zero, so it is copied into a zeroed buffer one byte longer,
  // which makes it a proper string for the converter.
  char idno[sizeof(alarm->szDevIDNO) + 1] = {};
  memcpy(idno, alarm->szDevIDNO, sizeof(alarm->szDevIDNO));
  // The converter works on a status record, so a temporary one carries the device id and position
  // in, and just the converted position is taken back. The rest of the alarm stays as it was.
  _GPSVehicleState state = {};
  memcpy(state.szDevIDNO, alarm->szDevIDNO, sizeof(state.szDevIDNO));
  state.Gps = alarm->Gps;
  CGpsConvert::ConvertDevStatusGps(idno, &state);
  alarm->Gps = state.Gps;
}

}  // namespace

// A pooled copy of one alarm, handled on the UI thread.
class CTrakonDlg::AlarmTask : public TMyTask<CTrakonDlg::AlarmTask, 10, 10000> {
 public:
  void Run() override {
    // The dialog can go away between queueing and running. The pointer is loaded once and tested,
    // and with no dialog the alarm is dropped.
    CTrakonDlg* dlg = g_pMainDlg.load();
    if (dlg != nullptr) dlg->TakeAlarm(m_Alarm);
  }
  // AddAlarm overwrites the whole record before the task is queued, so nothing remains from an
  // earlier use of the pooled object.
  _GPSVehicleAlarm m_Alarm;
};

// Several of these messages carry a heap block or a library message that the handler must release.
// Removing such an entry would lose the memory as well as the event, because a successful post
// gives ownership to the handler.
BEGIN_MESSAGE_MAP(CTrakonDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_NCHITTEST()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_HOTKEY()
ON_WM_ACTIVATE()
ON_WM_QUERYDRAGICON()
ON_MESSAGE(WM_LOGIN_MSG_MAIN, OnLoginMsg)
ON_MESSAGE(WM_MC_MSG, OnMCMsg)
ON_MESSAGE(WM_SNAPSHOT_DONE, OnSnapshotDone)
ON_MESSAGE(WM_SNAPSHOT_MULTIPLE_RESULT, OnSnapshotMultipleResult)
ON_COMMAND(WM_TOGGLE_EVENT_PANE_CMD, OnToggleEventPane)
ON_MESSAGE(WM_RECORD_LIMIT, OnRecordLimit)
ON_MESSAGE(WM_RECORD_STARTED, OnRecordStarted)
ON_MESSAGE(WM_RECORD_FINISHED, OnRecordFinished)
ON_MESSAGE(WM_IDLE_LOGOUT, OnIdleLogout)
ON_MESSAGE(WM_VIDEO_AUTO_CLOSE, OnVideoAutoClose)
ON_MESSAGE(WM_WAITING_WINDOW_DONE, OnWaitingWindowDone)
ON_MESSAGE(WM_ALARM_RECORD_RELEASE, OnAlarmRecordRelease)
ON_MESSAGE(WM_VEHICLE_ALARM_SUB, OnVehicleAlarmSub)
ON_MESSAGE(WM_FLEET_CHECKED, OnFleetChecked)
ON_MESSAGE(WM_EXPIRED_TIP_ACCEPT, OnStartTalkback)
ON_MESSAGE(MM_MCINOTIFY, OnMciNotify)
END_MESSAGE_MAP()

CTrakonDlg::CTrakonDlg() : CDialog(IDD, nullptr), m_pSvrQuery(std::make_unique<CSvrQuery>()) {
  RegisterProgramResources();
  m_hIcon = LoadProgramIcon(kMainIcon, 0);
  // From here GetMainDlg returns this object, although its window does not exist until the dialog
  // is created. Code that uses the pointer early has to check the window handle too.
  g_pMainDlg.store(this);
}

// The panes' objects outlive their windows: the window system still sends
// them WM_DESTROY after the main window's own.
CTrakonDlg::~CTrakonDlg() {
  delete m_pDlgMain;
  delete m_pTopTag;
  delete m_pSideBar;
  delete m_pBottom;
  delete m_pRealBottom;
  delete m_pRecSearch;
  delete m_pPaneTrack;
  for (CDlgPaneReport* pane : m_pReportPanes) delete pane;
  DeletePopups();
  CTrakonDlg* self = this;
  // Clears the global pointer just when it still names this object, so destroying one dialog
  // cannot wipe the pointer a later one has stored.
  g_pMainDlg.compare_exchange_strong(self, nullptr);
}

CTrakonDlg* CTrakonDlg::GetMainDlg() { return g_pMainDlg.load(); }

CWnd* CTrakonDlg::GetMainPage(int tab) const { return tab >= 0 && tab < kMainPageSlots ? m_pPages[tab] : nullptr; }

CWnd* CTrakonDlg::GetPluginPage(int index) const {
  return index >= 0 && index < kPluginPageSlots ? m_pPluginPages[index] : nullptr;
}

// The slots do not own their pages. CreatePanes puts the same m_pDlgMain into five of them, so
// deleting through the slots would free it repeatedly; the pane members hold the objects for
// deletion. An index out of range is ignored.
void CTrakonDlg::SetMainPage(int tab, CWnd* page) {
  if (tab >= 0 && tab < kMainPageSlots) m_pPages[tab] = page;
}

void CTrakonDlg::SetPluginPage(int index, CWnd* page) {
  if (index >= 0 && index < kPluginPageSlots) m_pPluginPages[index] = page;
}

void CTrakonDlg::AddAlarm(const _GPSVehicleAlarm* alarm) {
  // An alarm whose handle flags are already set is skipped, as is a null one.
  if (alarm == nullptr || alarm->ucHandleFlags != 0) return;
  // The pool can come back empty, and then this alarm is dropped without any notice to the caller.
  AlarmTask* task = AlarmTask::Pool()->Get();
  if (task == nullptr) return;
  // The task keeps its own copy, so the caller's record needs to live just for this call. The
  // position is converted in the copy, leaving the caller's data unchanged.
  memcpy(&task->m_Alarm, alarm, sizeof(task->m_Alarm));
  ConvertAlarmGps(&task->m_Alarm);
  // A zero result means the task was not accepted, so it is released here. After any other result
  // the queue holds it and this method must not touch it again.
  if (JOBHIVE_AddMainThreadTask(task, 127) == 0) task->Release();
}

void CTrakonDlg::OnVehicleInfoChanged(const _GPSVehicleInfoChange* change) {
  // Changes that arrive before the main window is ready are ignored.
  if (change == nullptr || m_bReady == 0) return;
  char idno[sizeof(change->szIDNO) + 1] = {};
  memcpy(idno, change->szIDNO, sizeof(change->szIDNO));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno(idno);
  if (vehicle == nullptr) return;
  QueryVehicleDrivers();
  CDlgPaneDev* devices = CDlgPaneDev::GetInstance();
  if (devices != nullptr && devices->GetSafeHwnd()) devices->ApplyVehicleInfoChange(vehicle, change);
  // Comes before vehicle->ApplyInfoChange, so the merge starts from the vehicle's record as it was
  // and lays the change over it once.
  if (CSvrVersion::IsNotVersion2()) UpdateMainDeviceRecord(vehicle, *change);
  vehicle->ApplyInfoChange(change);
  // Follows ApplyInfoChange, because the titles are to be built from the vehicle's new details.
  RefreshPreviewTitles(vehicle);
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (events != nullptr && vehicle->GetMonitorEntry() != nullptr) {
    // A vehicle under monitoring has its row removed and added again, which rebuilds the row from
    // the changed details. Vehicles without a monitor entry are left out, or a mere change of
    // details would start monitoring them.
    events->DelVehiRunning(vehicle);
    events->AddVehiRunning(vehicle, 0, 0);
  }
}

// A server that sends vehicles and devices together keeps the main device's
// record as a copy of its vehicle's: the change goes into it too.
void CTrakonDlg::UpdateMainDeviceRecord(CVehicleBase* vehicle, const _GPSVehicleInfoChange& change) {
  CDevBase* main = vehicle->GetMainDevice();
  if (main == nullptr) return;
  // A working copy: the vehicle's own record is changed later by ApplyInfoChange, not here.
  _GPSVehicleInfo merged = *vehicle->GetVehicleInfo();
  MergeVehicleInfoChange(merged, change);
  _GPSDeviceInfo record;
  VehicleToDeviceRecord(&record, &merged);
  // The id text and nID are written after the conversion, so the record ends with the device id
  // from the change and the device's own nID, whatever the conversion took from the vehicle.
  memcpy(record.szDevIDNO, change.szIDNO, sizeof(record.szDevIDNO));
  record.nID = main->GetDevInfo()->nID;
  main->SetDevInfo(record);
}

void CTrakonDlg::SetLoginServer(const CString& server, int port) {
  m_strLoginServer = server;
  m_nLoginPort = port;
}

CDlgPaneEvent* CTrakonDlg::GetPaneEvent() const { return m_pDlgMain ? m_pDlgMain->GetPaneEvent() : nullptr; }

CDlgPaneNav* CTrakonDlg::GetPaneNav() const {
  return m_pDlgMain && m_pDlgMain->GetControl() ? m_pDlgMain->GetControl()->GetPaneNav() : nullptr;
}

CDlgPaneCam* CTrakonDlg::GetPaneCam() const {
  CDlgPaneNav* nav = GetPaneNav();
  return nav != nullptr ? nav->GetPaneCam() : nullptr;
}

// With no voice pane there is nothing to stop, so the answer is TRUE and the caller may go on.
BOOL CTrakonDlg::ConfirmStopVoIP() {
  CDlgPaneCam* camera = GetPaneCam();
  CDlgVoIP* voice = camera != nullptr ? camera->GetVoIP() : nullptr;
  return voice != nullptr ? voice->ConfirmStop() : TRUE;
}

CDlgVoIP* CTrakonDlg::ShowVoicePane() {
  CDlgPaneCam* camera = GetPaneCam();
  // Tested before the tab is switched, so a null result also means the camera pane still shows
  // what it showed before.
  if (camera == nullptr || camera->GetVoIP() == nullptr) return nullptr;
  camera->ShowSubPane(CDlgPaneCam::IDC_TAB_VOICE);
  return camera->GetVoIP();
}

LRESULT CTrakonDlg::OnStartTalkback(WPARAM wParam, LPARAM) {
  if (CDlgVoIP* voice = ShowVoicePane()) {
    voice->StartVoice(static_cast<int>(wParam), CDlgVoIP::KIND_TALKBACK, CVoiceMonitor::kDefaultAudio);
  }
  return 0;
}

CDlgPaneMap* CTrakonDlg::GetMainMapPane() const {
  return m_pDlgMain && m_pDlgMain->GetMapManager() ? m_pDlgMain->GetMapManager()->GetPaneMap() : nullptr;
}

void CTrakonDlg::EnableMapControls(BOOL enable) {
  // Without a map in the layout the method does nothing at all: no control is disabled and the
  // waiting window is neither shown nor hidden.
  if (!CLayoutMgr::GetInstance()->IsMapEnabled()) return;
  CDlgPaneMap* map = GetMainMapPane();
  if (map != nullptr && map->GetSafeHwnd()) map->EnableWindow(enable);
  if (CDlgPaneNav* nav = GetPaneNav()) {
    // The three buttons are looked up one by one and a missing one is skipped, so a navigation
    // pane with fewer buttons still works.
    for (int button : {1004, 1005, 1006}) {
      if (CWnd* item = nav->GetDlgItem(button)) item->EnableWindow(enable);
    }
  }
  CDlgPaneDev* devices = CDlgPaneDev::GetInstance();
  if (devices != nullptr && devices->GetTree().GetSafeHwnd()) devices->GetTree().EnableWindow(enable);
  // Disabling puts up the waiting window and enabling takes it down, so the calls must pair:
  // OnInitDialog disables, and EndMapWait enables once the map has loaded or its time is up.
  if (enable) {
    CDlgWaiting::GetInstance()->Show(0);
  } else {
    CDlgWaiting::GetInstance()->ShowWaitingWindow(100000, TRUE);
  }
}

namespace {

// 0 once the main map has loaded.
int MainMapLoadState(const CTrakonDlg* main) {
  CDlgPaneMap* map = main->GetMainMapPane();
  return map != nullptr ? MAP_IsLoadComplete(map->GetMapHandle()) : MAP_ERR_HANDLE;
}

}  // namespace

BOOL CTrakonDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  // Gives the task queue its window before the panes and status channels start, since AddAlarm
  // brings its alarms to the UI thread through that queue.
  JOBHIVE_InitialzieMainThreadJobHive(GetSafeHwnd());
  InitLayout();
  CVekClientApp* app = CVekClientApp::GetInstance();
  app->SetMainWndInitialised(1);
  // The panes are built before this wait, so layout work and login overlap. If the login fails,
  // the window is shrunk and hidden, a quit message ends the loop, and none of the services below
  // is started.
  if (!CLoginThread::WaitEnd() || app->GetLoginResult() == 0) {
    MoveWindow(0, 0, 0, 0);
    ShowWindow(SW_HIDE);
    PostQuitMessage(0);
    return FALSE;
  }
  EnableMapControls(FALSE);
  SetupAfterLogin();
  // Must precede the callback registrations below: while m_bReady is 0, OnLoginMsg drops the codes
  // other than 16, and an early loss of the server would go unnoticed.
  MarkReady();
  // Besides adding the event row, this stores the session id that OnServerBack later compares with
  // the new one.
  AddSessionEvent(TRUE);
  WIROX_RegLoginMsgEx(GetSafeHwnd(), &CTrakonDlg::LoginMsgCallback);
  WIROX_MCRegMsgCB(GetSafeHwnd(), &CTrakonDlg::MCMsgCallback);
  CDevUserInfo::GetInstance()->Load();
  StartRecordTimer();
  StartMainTimers();
  LoadAlarmPlugins();
  LoadConfigPlugins();
  QueryVehicleDrivers();
  ModifyStyle(0, WS_SYSMENU | WS_MINIMIZEBOX);
  CLogWriter::GetInstance()->Log(2, L"Config Path=%s", CConfigSelvoINI::GetInstance()->GetConfigIniPath().GetString());
  return TRUE;
}

void CTrakonDlg::InitLayout() {
  SetForegroundWindow();
  // Scans the page plug-ins before any pane exists, so the registry is filled by the time
  // CreateReportPane asks it for a plug-in's name and entity.
  LoadPagePlugins();
  CHotKeyList::SetHotKeyWindow(GetSafeHwnd());
  CreatePanes();
  RECT workArea;
  // The work area leaves out the taskbar. The move comes after CreatePanes because OnSize returns
  // without a layout while m_pDlgMain has no window.
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0)) MoveWindow(&workArea);
  CLayoutMgr::GetInstance()->SetRepositionMax(1);
}

void CTrakonDlg::CreatePanes() {
  m_pDlgMain = new CDlgMain(this);
  m_pDlgMain->Create(CDlgMain::IDD, this);
  m_pDlgMain->ShowWindow(SW_SHOW);
  // One dialog serves these five tabs. Tabs 4 and 5 get the track pane and the record search, the
  // same numbers OnToggleEventPane and OnActivate compare the current layout with.
  for (int tab : {0, 1, 2, 3, 6}) SetMainPage(tab, m_pDlgMain);
  m_pPaneTrack = new CDlgPaneTrackNew(this);
  m_pPaneTrack->Create(CDlgPaneTrackNew::IDD, this);
  m_pPaneTrack->ShowWindow(SW_HIDE);
  SetMainPage(4, m_pPaneTrack);
  m_pRecSearch = new CDlgRecSearch(this);
  m_pRecSearch->Create(CDlgRecSearch::IDD, this);
  m_pRecSearch->ShowWindow(SW_HIDE);
  SetMainPage(5, m_pRecSearch);
  m_pTopTag = new CDlgTopTag(this);
  m_pTopTag->Create(CDlgTopTag::IDD, this);
  m_pTopTag->ShowWindow(SW_SHOW);
  // Template 1 adds a second CDlgTopTag in vertical mode as a side bar. With another template
  // m_pSideBar stays unset, so its users test it for null.
  if (CConfigSelvoINI::GetInstance()->GetUITemplet() == 1) {
    m_pSideBar = new CDlgTopTag(this);
    m_pSideBar->Create(CDlgTopTag::IDD, this);
    m_pSideBar->ShowWindow(SW_SHOW);
    m_pSideBar->SetVerticalMode();
  }
  m_pBottom = new CDlgBottom(this);
  m_pBottom->Create(CDlgBottom::IDD, this);
  m_pBottom->ShowWindow(SW_SHOW);
  m_pRealBottom = new CDlgRealBottom(this);
  m_pRealBottom->Create(CDlgRealBottom::IDD, this);
  CreateAlarmDealDlg();
  CreateSnapshotDlg();
  CreateMediaListDlg();
}

void CTrakonDlg::CreateSnapshotDlg() {
  // A second call returns here, so the window is centred once and later stays where the user put
  // it.
  if (m_pSnapshot != nullptr) return;
  MakePopup(m_pSnapshot, this);
  m_pSnapshot->CenterWindow();
}

void CTrakonDlg::SetupAfterLogin() {
  // The folders depend on the user name and server, which is why this waits for the login and is
  // not part of InitLayout.
  CMgrConfig::GetInstance()->InitFolders(1, CVekClientApp::GetInstance()->GetLoginUserName(),
                                         CVekClientApp::GetInstance()->GetLoginServer());
  CVMgrDeviceUserAlarmShield::GetInstance()->LoadLocalShield();
  CGPSAddreeParseManager::GetInstance()->OpenGeocoder();
  // The channels are opened before the devices are handed over: SetSubscribeDevices skips a JSON
  // subscription that is not open, so in the reverse order it would get no device list.
  StartStatusChannels();
  SubscribeAllDevices();
  if (m_pDlgMain != nullptr) m_pDlgMain->OnLoginDone();
  if (m_pPaneTrack != nullptr && m_pPaneTrack->GetPaneMap() != nullptr) m_pPaneTrack->GetPaneMap()->StartInitMap();
  if (CDlgPaneMyMapInfo* myMap = CDlgPaneMyMapInfo::GetInstance()) myMap->LoadLists();
  if (m_pTopTag != nullptr) m_pTopTag->OnAfterLogin();
  // The side bar latched its tab before the login read the stored layout.
  if (m_pSideBar != nullptr) m_pSideBar->SetVerticalMode();
  ApplyRecordSearchSwitches();
  if (m_pBottom != nullptr) m_pBottom->UpdateButtons();
}

// The record search offers the download server, device logs and audio only
// where the server and the configuration allow them, and its playback the
// sound button only to a user with the right to sound.
void CTrakonDlg::ApplyRecordSearchSwitches() {
  CDlgRecPlayback* playback = m_pRecSearch != nullptr ? m_pRecSearch->GetPlayback() : nullptr;
  CDlgRecPlaybackControl* bar = playback != nullptr ? playback->GetControl() : nullptr;
  // The chain ends in null if the search, its playback, the control bar or the button is missing,
  // and the privilege is then not applied to anything.
  CWnd* sound = bar != nullptr && bar->GetSafeHwnd() ? bar->GetDlgItem(CDlgRecPlaybackControl::IDC_SOUND) : nullptr;
  if (sound != nullptr) {
    sound->ShowWindow(CUserPrivilegeManger::GetInstance()->HasPrivilege(PRIV_AUDIO) ? SW_SHOW : SW_HIDE);
  }
  CDlgRecSearchCondition* condition = m_pRecSearch != nullptr ? m_pRecSearch->GetCondition() : nullptr;
  if (condition == nullptr || condition->GetSafeHwnd() == nullptr) return;
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // Both must agree: the server has to support the storage server and the layout has to enable it,
  // otherwise its two controls are hidden.
  const bool storage = CSvrConfig::GetInstance()->IsStorageServerSupported() != 0 &&
                       CLayoutMgr::GetInstance()->IsStorageServerEnabled() != 0;
  // Each row ties a pair of control ids to one condition, so both controls of a pair appear and
  // disappear together. A new option needs just another row.
  const struct {
    UINT ids[2];
    bool shown;
  } groups[] = {{{1046, 1244}, storage},
                {{1049, 1251}, config->GetOpenDevLog() != 0},
                {{1053, 1253}, config->IsShowSearchAudio() != 0}};
  for (const auto& group : groups) {
    for (UINT id : group.ids) {
      if (CWnd* control = condition->GetDlgItem(id)) control->ShowWindow(group.shown ? SW_SHOW : SW_HIDE);
    }
  }
}

void CTrakonDlg::StartStatusChannels() {
  // A route of 0 or more means the channels are open already, so a repeated call changes nothing.
  if (m_nStatusRoute >= 0) return;
  // The window is set before Start, so the first blocks to arrive already have somewhere to go.
  CSubVehiAlarm::GetInstance()->SetNotify(GetSafeHwnd(), WM_VEHICLE_ALARM_SUB);
  m_nStatusRoute = OpenStatusRoute();
  if (m_nStatusRoute == STATUS_ROUTE_RUNNING) CSubVehiAlarm::GetInstance()->Start();
}

void CTrakonDlg::StopStatusChannels() {
  if (m_nStatusRoute < 0) return;
  // The subscription stops before its route closes. The -1 set afterwards makes a second stop do
  // nothing and lets StartStatusChannels open the route again.
  if (m_nStatusRoute == STATUS_ROUTE_RUNNING) CSubVehiAlarm::GetInstance()->Stop();
  CloseStatusRoute();
  m_nStatusRoute = -1;
}

// Destroys the window but leaves the object for the destructor. Null pointers and panes whose
// window was never made or has already gone are accepted, so callers need no checks.
template <class T>
void CTrakonDlg::DestroyPane(T* pane) {
  if (pane != nullptr && pane->GetSafeHwnd()) pane->DestroyWindow();
}

void CTrakonDlg::OnDestroy() {
  // Ends the main-thread queue before anything else, so that queued alarm tasks do not reach panes
  // that are being destroyed further down.
  JOBHIVE_UninitialzieMainThreadJobHive();
  Log(2, L"CTrakonDlg::OnDestroy Enter");
  CloseDialogsOf(GetSafeHwnd());
  CDialog::OnDestroy();
  WIROX_LogoutDirSvr();
  // The subscription ends while the event pane still stands, as OnVehicleAlarmSub hands some of
  // its blocks to that pane.
  StopStatusChannels();
  Log(2, L"CTrakonDlg::OnDestroy A");
  m_PlayWav.Stop();
  m_PlayWav.CloseFirstDevice();
  StopRecordTimer();
  CGPSAddreeParseManager::GetInstance()->CloseGeocoder();
  // Recordings end while the panes they report to still stand.
  CVideoRecord::GetInstance()->StopAll();
  DestroyPane(m_pDlgMain);
  DestroyPane(m_pPaneTrack);
  DestroyPane(m_pRecSearch);
  for (CDlgPaneReport* pane : m_pReportPanes) DestroyPane(pane);
  DestroyPane(m_pCmdSend);
  DestroyPane(m_pTransDataSend);
  DestroyPane(m_pDevInfo);
  Log(2, L"CTrakonDlg::OnDestroy B");
  DestroyPane(m_pEquipmentPromote);
  DestroyPane(m_pDevUpgrade);
  DestroyPane(m_pSendFileToDev);
  DestroyPane(m_pDevSendMessage);
  DestroyPane(m_pSendCmd);
  Log(2, L"CTrakonDlg::OnDestroy C");
  DestroyPane(m_pTopTag);
  DestroyPane(m_pSideBar);
  DestroyPane(m_pBottom);
  DestroyPane(m_pAlarmPic);
  DestroyPane(m_pSendSMS);
  DestroyPane(m_pDevSearchFence);
  DestroyPane(m_pZephTalkBack);
  DestroyPane(m_pDevFence);
  Log(2, L"CTrakonDlg::OnDestroy D");
  DestroyPane(m_pRealBottom);
  DestroyPane(m_pAreaUpload);
  DestroyPane(m_pDlgDownload);
  DestroyPane(m_pSnapshot);
  // CreateAlarmDealDlg made this handle known to other code; it is withdrawn before the window it
  // names is destroyed.
  SetAlarmDealWnd(nullptr);
  DestroyPane(m_pAlarmDeal);
  DestroyPane(m_pMediaList);
  CHotKeyList::SetHotKeyWindow(nullptr);
  Log(2, L"CTrakonDlg::OnDestroy Leave");
}

// Claims the erase as done, because OnPaint draws the entire client area itself; a separate erase
// would flicker underneath.
BOOL CTrakonDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CTrakonDlg::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  if (IsIconic()) {
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint.GetSafeHdc()), 0);
    // Centres the icon, with the + 1 rounding an odd remainder up: a width of 40 and an icon of 32
    // give (40 - 32 + 1) / 2 = 4.
    paint.DrawIcon((client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2,
                   (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2, m_hIcon);
    return;
  }
  // A client area without width or height leaves nothing to draw, so no memory context is made for
  // it.
  if (client.IsRectEmpty()) return;
  CMemDCEx memory(&paint, client);
  CUIManager::Instance().DrawMainWndBk(&memory, this);
}

void CTrakonDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Windows sends WM_SIZE during creation too, before the panes exist. Those messages are skipped,
  // and the MoveWindow in InitLayout brings a later one.
  if (m_pDlgMain == nullptr || !m_pDlgMain->GetSafeHwnd()) return;
  GetClientRect(&m_rcClient);
  Layout();
}

void CTrakonDlg::Layout() {
  if (CConfigSelvoINI::GetInstance()->GetUITemplet() == 1) {
    LayoutSideBar();
  } else {
    LayoutTopBar();
  }
  CRgn region;
  // CreateRoundRectRgn leaves out the right and bottom edges, hence the + 1 on both; without it
  // the last column and row would be cut off. The corners use a 6 by 6 ellipse.
  region.CreateRoundRectRgn(m_rcClient.left, m_rcClient.top, m_rcClient.right + 1, m_rcClient.bottom + 1, 6, 6);
  // After this call the system owns the region. Detach keeps the CRgn destructor from deleting a
  // handle the window is still using.
  SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
}

namespace {

void PlaceStrip(CWnd* pane, int x, int y, int cx, int cy) {
  if (pane == nullptr || !pane->GetSafeHwnd()) return;
  // SWP_NOZORDER makes the null insert-after argument meaningless, so stacking is kept, and
  // SWP_NOACTIVATE leaves the focus where it is during a resize.
  pane->SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowStrip(CWnd* pane, int show) {
  if (pane != nullptr && pane->GetSafeHwnd()) pane->ShowWindow(show);
}

}  // namespace

// The panes of all tabs get the same rectangle, hidden ones included, so changing tabs needs no
// new layout.
void CTrakonDlg::PlaceContentPanes(int x, int y, int cx, int cy) {
  PlaceStrip(m_pDlgMain, x, y, cx, cy);
  PlaceStrip(m_pPaneTrack, x, y, cx, cy);
  PlaceStrip(m_pRecSearch, x, y, cx, cy);
  for (CDlgPaneReport* pane : m_pReportPanes) PlaceStrip(pane, x, y, cx, cy);
}

// A maximised main window gives the whole client area to the content and hides
// its strips.
bool CTrakonDlg::FillWhenMaximised(const CRect& r, std::initializer_list<CWnd*> strips) {
  // False leaves the rectangles untouched and tells the caller to lay out its strips; true means
  // everything is placed and the caller must stop, or it would show the strips again.
  if (!CLayoutMgr::GetInstance()->IsMainWndMax()) return false;
  PlaceContentPanes(r.left, r.top, r.Width(), r.Height());
  for (CWnd* strip : strips) ShowStrip(strip, SW_HIDE);
  return true;
}

void CTrakonDlg::LayoutTopBar() {
  if (m_pDlgMain == nullptr) return;
  const CRect& r = m_rcClient;
  if (FillWhenMaximised(r, {m_pTopTag, m_pBottom, m_pRealBottom})) return;
  // For a client area of 1000 by 700 the top bar covers y 1 to 69, the content starts at 69 with
  // height 677 - 69 = 608, and the bottom bar covers 677 to 699. One pixel stays free as a border.
  PlaceStrip(m_pTopTag, r.left + 1, r.top + 1, r.right - r.left - 2, 68);
  PlaceContentPanes(r.left + 1, r.top + 69, r.right - r.left - 2, (r.bottom - 23) - (r.top + 69));
  PlaceStrip(m_pBottom, r.left + 1, r.bottom - 23, r.right - r.left - 2, 22);
  // The strips may have been hidden by the maximised layout, so placing them is not enough. The
  // two bars are shown each time.
  ShowStrip(m_pTopTag, SW_SHOW);
  ShowStrip(m_pBottom, SW_SHOW);
}

void CTrakonDlg::LayoutSideBar() {
  if (m_pDlgMain == nullptr) return;
  const CRect& r = m_rcClient;
  if (FillWhenMaximised(r, {m_pTopTag, m_pBottom, m_pRealBottom, m_pSideBar})) return;
  // The fixed columns count from the client's left edge, which is 0. With a width of 1000 the side
  // bar covers x 1 to 108, the top bar starts at 109 and is 890 wide, and the content runs from
  // 114 to 994.
  PlaceStrip(m_pTopTag, 109, r.top + 1, r.right - 110, 27);
  PlaceStrip(m_pSideBar, r.left + 1, r.top + 1, 108 - (r.left + 1), r.bottom - (r.top + 1));
  PlaceContentPanes(114, r.top + 33, r.right - 120, (r.bottom - 29) - (r.top + 33));
  PlaceStrip(m_pBottom, 109, r.bottom - 23, r.right - 110, 22);
  ShowStrip(m_pTopTag, SW_SHOW);
  ShowStrip(m_pBottom, SW_SHOW);
  ShowStrip(m_pSideBar, SW_SHOW);
}

LRESULT CTrakonDlg::HitTestBorder(const CRect& c, CPoint p) {
  const bool top = Near(p.y, c.top);
  const bool bottom = Near(p.y, c.bottom);
  // Sides are tested before top and bottom, and each decides its corners itself. With c.left and
  // c.top at 0 the point (5, 5) is near both and gives HTTOPLEFT, while (5, 300) in a window 700
  // high gives HTLEFT.
  if (Near(p.x, c.left)) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
  if (Near(p.x, c.right)) return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  return 0;
}

LRESULT CTrakonDlg::OnNcHitTest(CPoint point) {
  CRect client;
  GetClientRect(&client);
  // Hit-test points come in screen coordinates, so the client rectangle is converted before it is
  // compared with them.
  ClientToScreen(&client);
  const LRESULT border = HitTestBorder(client, point);
  // Returning a border code from inside the client area lets Windows do the resizing there. A
  // result of 0 means no edge is near, and the default answer is used.
  return border != 0 ? border : CDialog::OnNcHitTest(point);
}

BOOL CTrakonDlg::PreTranslateMessage(MSG* msg) {
  // In a dialog Escape and Enter would run OnCancel and OnOK and could close the main window. Both
  // keys are dispatched by hand, and TRUE keeps the dialog handling from seeing them; they also
  // leave the maximised state.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
    if (CLayoutMgr::GetInstance()->IsMainWndMax()) ToggleMaximize();
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
  }
  // Wheel messages go to the window with the focus. Redirecting them to the one under the cursor
  // lets the user scroll a list or map without clicking it first; with no window there, the target
  // is unchanged.
  if (msg->message == WM_MOUSEWHEEL || msg->message == WM_MOUSEHWHEEL) {
    POINT cursor;
    GetCursorPos(&cursor);
    HWND under = ::WindowFromPoint(cursor);
    if (under != nullptr) msg->hwnd = under;
  }
  return CDialog::PreTranslateMessage(msg);
}

void CTrakonDlg::ToggleMaximize() {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  // Toggled first, so IsMainWndMax gives the new state in the rest of this method.
  layout->ToggleMainWndMax();
  CRect target = m_rcSavedWindow;
  if (layout->IsMainWndMax()) {
    // Going to the maximised state saves the present rectangle and takes the work area; leaving it
    // uses the rectangle saved last time, already copied into target.
    GetWindowRect(&m_rcSavedWindow);
    RECT workArea;
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0)) target = workArea;
  }
  // An empty target, as when nothing has been saved yet, leaves the window where it is instead of
  // shrinking it to nothing.
  if (!target.IsRectEmpty()) MoveWindow(&target);
  // Called directly because a move to the same size brings no WM_SIZE: a window that already fills
  // the work area still has to hide or show its strips.
  Layout();
  if (m_pDlgMain != nullptr) m_pDlgMain->RecalcLayout();
  if (CDlgPaneMap* map = GetMainMapPane()) MAP_ChangeToolbar(map->GetMapHandle(), 5, layout->IsMainWndMax() ? 0 : 1);
  if (m_pPaneTrack != nullptr && m_pPaneTrack->GetPaneMap() != nullptr) {
    MAP_ChangeToolbar(m_pPaneTrack->GetPaneMap()->GetMapHandle(), 5, layout->IsMainWndMax() ? 0 : 1);
  }
  if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) preview->UpdateFullScreenButtons();
}

void CTrakonDlg::OnToggleEventPane() {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  // In the track tab the switch acts on that tab's own bottom part through the layout manager. In
  // the other tabs it changes the configuration setting for the main dialog's event pane.
  if (layout->GetLayout() == 4) {
    layout->SetTrackBottomShown(layout->IsTrackBottomShown() == 0 ? 1 : 0);
    if (m_pPaneTrack != nullptr && m_pPaneTrack->GetSafeHwnd()) m_pPaneTrack->RecalcLayout();
  } else {
    CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
    config->SetShowRealRun(config->GetShowRealRun() == 0 ? 1 : 0);
    if (m_pDlgMain != nullptr) m_pDlgMain->RecalcLayout();
  }
  if (m_pBottom != nullptr && m_pBottom->GetSafeHwnd()) m_pBottom->UpdateButtons();
}

// Video and map windows go first, so nothing draws over the closing window.
void CTrakonDlg::OnClose() {
  if (m_pDlgMain != nullptr) {
    for (CWnd* pane : {static_cast<CWnd*>(m_pDlgMain->GetPanePreview()), static_cast<CWnd*>(m_pDlgMain->GetMapManager())}) {
      if (pane != nullptr && pane->GetSafeHwnd()) pane->ShowWindow(SW_HIDE);
    }
  }
  CDialog::OnClose();
}

void CTrakonDlg::OnHotKey(UINT nHotKeyId, UINT, UINT) {
  const int id = static_cast<int>(nHotKeyId);
  // Windows uses -1 for its own snap-window hot key, so it is not looked up. An id without an item
  // in the list is ignored.
  if (id != -1) {
    CHotKeyItem* item = CHotKeyList::Instance().FindById(id);
    if (item != nullptr) item->Post();
  }
}

// Back in the record search tab, the results are repainted once the
// activation has settled.
void CTrakonDlg::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CDialog::OnActivate(nState, pWndOther, bMinimized);
  if (nState == WA_INACTIVE || CLayoutMgr::GetInstance()->GetLayout() != 5 || m_pRecSearch == nullptr) return;
  CWnd* results = m_pRecSearch->GetSearchInfo();
  if (results != nullptr && results->GetSafeHwnd()) results->SetTimer(CDlgRecSearch::TIMER_RESULTS_REPAINT, 100, nullptr);
}

HCURSOR CTrakonDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CTrakonDlg::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TIMER_UPGRADE:
      // Killed before the work, so that another tick cannot start the upgrade a second time if the
      // call takes longer than a second.
      KillTimer(TIMER_UPGRADE);
      if (!CVekClientApp::GetInstance()->RunUpgrade()) ShowPopupTip(LangText(40004), LangText(10138));
      break;
    case TIMER_SNAPSHOT_QUEUE:
      OnSnapshotTimer();
      break;
    case TIMER_OPEN_VIDEO:
      KillTimer(TIMER_OPEN_VIDEO);
      OpenRememberedVideos();
      break;
    case TIMER_MAP_CHECK: {
      CDlgPaneDev* devices = CDlgPaneDev::GetInstance();
      // Needs both the device list and the map. If one of them does not arrive, TIMER_MAP_TIMEOUT
      // ends the wait in its place.
      if (devices != nullptr && devices->IsLoadDone() && MainMapLoadState(this) == 0) EndMapWait();
      break;
    }
    case TIMER_MAP_TIMEOUT:
      EndMapWait();
      break;
    case TIMER_SERVER_LOST:
      // One tick is enough: the marking is done once for each loss, and OnServerLost sets the
      // timer again next time.
      KillTimer(TIMER_SERVER_LOST);
      MarkFleetOffline();
      break;
    default:
      CDialog::OnTimer(nIDEvent);
      break;
  }
}

// The timer rests while the snapshot it started runs; the snapshot's end sets
// it again, so queued snapshots run one at a time.
void CTrakonDlg::OnSnapshotTimer() {
  int devId = 0;
  int channel = 0;
  const bool due = TakeDueSnapshot(time(nullptr), &devId, &channel);
  // Cleared before the start, because StartSnapshotTurn would otherwise take the queued snapshot
  // for a user's request and, with others waiting, send it to the back of the queue again.
  g_bSnapshotByUser = 0;
  // With nothing due the timer keeps running and looks again at its next tick.
  if (!due) return;
  StartDevSnapshot(devId, channel);
  KillTimer(TIMER_SNAPSHOT_QUEUE);
}

// A user's request waits behind the queued ones and a running snapshot queues
// the new one; otherwise `begin` starts it.
template <class Begin>
BOOL CTrakonDlg::StartSnapshotTurn(int devId, int channel, Begin begin) {
  // The user flag is used up here. FALSE tells the caller that nothing has started yet, although
  // the request is kept in the queue.
  if (g_bSnapshotByUser && GetSnapshotRequestCount() > 0) {
    QueueSnapshot(devId, channel);
    g_bSnapshotByUser = 0;
    return FALSE;
  }
  if (m_bSnapshotGuard) return FALSE;
  // The guard stays up while the download dialog is made and the event pane is called. Messages
  // handled meanwhile could ask for another snapshot, and the check above turns those away.
  m_bSnapshotGuard = 1;
  BOOL started = FALSE;
  if (m_bSnapshotBusy) {
    QueueSnapshot(devId, channel);
  } else {
    begin();
    started = TRUE;
  }
  m_bSnapshotGuard = 0;
  return started;
}

BOOL CTrakonDlg::StartDevSnapshot(int devId, int channel) {
  return StartSnapshotTurn(devId, channel, [&] {
    wchar_t folder[MAX_PATH] = {};
    wchar_t name[MAX_PATH] = {};
    // Given 0 as its number, GetTempFileNameW also creates the empty file, which reserves the
    // name. It uses just the first three letters of the prefix.
    if (GetTempPathW(MAX_PATH, folder) != 0) GetTempFileNameW(folder, L"vekclientbmp", 0, name);
    // Made on demand, since EndSnapshot deletes the object and clears the member after each run.
    if (m_pDownSnapshot == nullptr) m_pDownSnapshot = new CDownSnapshot;
    m_pDownSnapshot->SetDownFileName(name);
    BeginSnapshot(m_pDownSnapshot, devId, channel, WM_SNAPSHOT_DONE);
  });
}

BOOL CTrakonDlg::StartDevSnapshotMultiple(int devId, int channel, int startTime, int stopTime, int interval,
                                        int uploadMode) {
  // Takes its turn under the same flags as the single snapshot, so the two kinds cannot run side
  // by side. The object differs, and so does the result message, which leads to
  // OnSnapshotMultipleResult.
  return StartSnapshotTurn(devId, channel, [&] {
    if (m_pDownSnapshotMultiple == nullptr) m_pDownSnapshotMultiple = new CDownSnapshotMultiple;
    m_pDownSnapshotMultiple->SetUploadMode(uploadMode);
    m_pDownSnapshotMultiple->SetTimes(startTime, stopTime, interval);
    BeginSnapshot(m_pDownSnapshotMultiple, devId, channel, WM_SNAPSHOT_MULTIPLE_RESULT);
  });
}

void CTrakonDlg::QueueSnapshot(int devId, int channel) {
  // One picture with no interval, due at once: the request leaves the queue for good the first
  // time it is taken.
  AddSnapshotRequest(devId, channel, 1, 0);
  ShowMsgTip(LangText(24011), L"", 0);
}

void CTrakonDlg::BeginSnapshot(CDownSnapshot* object, int devId, int channel, WPARAM resultMessage) {
  // Marked busy before the dialog is made, so a request that comes in from here on is queued. The
  // flag falls in the result handlers.
  m_bSnapshotBusy = 1;
  MakePopup(m_pDlgDownload, this);
  object->SetDevice(devId, channel);
  // Sent and not posted, so the event pane has handled the start before the download can report
  // its end.
  SendSnapshotState(2, object);
  // The download dialog gets a bare pointer, so the object has to stay alive until the result
  // message arrives and EndSnapshot has destroyed the dialog.
  m_pDlgDownload->PostMessage(WM_TASK_PROGRESS, resultMessage, reinterpret_cast<LPARAM>(object));
}

void CTrakonDlg::SendSnapshotState(int state, CDownObject* object) {
  CDlgPaneEvent* pane = CDlgPaneEvent::GetInstance();
  if (pane != nullptr && pane->GetSafeHwnd()) {
    // The pointer is lent for the length of the call. The pane must not keep it, as EndSnapshot
    // deletes the object soon after the last state is sent.
    pane->SendMessage(WM_EVENT_SNAPSHOT_STATE, static_cast<WPARAM>(state), reinterpret_cast<LPARAM>(object));
  }
}

void CTrakonDlg::PostSnapshotPicture(const CDownObject* object, int sourceText, const wchar_t* path) {
  CDlgPaneEvent* pane = CDlgPaneEvent::GetInstance();
  if (object == nullptr || pane == nullptr || !pane->GetSafeHwnd()) return;
  // The pane receives a separate copy because the message is posted: by the time it is read,
  // EndSnapshot may have deleted the download object. A successful post makes the copy the
  // receiver's.
  auto* picture = new SnapshotPictureInfo{};
  picture->nDevId = object->GetDevId();
  picture->nChannel = object->GetChannel();
  picture->nSourceText = sourceText;
  // A path given by the caller goes first; a null or empty one falls back to the object's own file
  // name.
  const wchar_t* file = path != nullptr && path[0] != L'\0' ? path : object->GetDownFileName();
  wcsncpy(picture->szFile, file, MAX_PATH - 1);
  // wcsncpy writes no terminator when the name fills the space, so one is set here.
  picture->szFile[MAX_PATH - 1] = L'\0';
  if (!::PostMessageW(pane->GetSafeHwnd(), WM_EVENT_SNAPSHOT_PICTURE, reinterpret_cast<WPARAM>(picture), 0)) {
    delete picture;
  }
}

// Takes the member by reference, so the pointer itself becomes null and the next snapshot makes a
// new object.
template <class Snapshot>
void CTrakonDlg::EndSnapshot(Snapshot*& object) {
  // Wakes the queue that OnSnapshotTimer put to rest, so the next waiting request can start.
  SetTimer(TIMER_SNAPSHOT_QUEUE, kSnapshotQueueElapse, nullptr);
  // The dialog works on the snapshot object, so it goes first and the object is deleted after it.
  DestroyPane(m_pDlgDownload);
  delete m_pDlgDownload;
  m_pDlgDownload = nullptr;
  delete object;
  object = nullptr;
}

LRESULT CTrakonDlg::OnSnapshotDone(WPARAM wParam, LPARAM) {
  // A result that comes when no snapshot is running, such as a repeated one, is ignored; the
  // object may already be gone.
  if (!m_bSnapshotBusy) return 0;
  // Raised while the pane is told, so nothing the pane does in answer can start another snapshot
  // on the object being finished.
  m_bSnapshotGuard = 1;
  if (wParam == SNAPSHOT_FAILED) {
    SendSnapshotState(SNAPSHOT_FAILED, m_pDownSnapshot);
  } else if (wParam == SNAPSHOT_FINISHED) {
    SendSnapshotState(SNAPSHOT_FINISHED, m_pDownSnapshot);
    PostSnapshotPicture(m_pDownSnapshot, kSingleSnapshotText, nullptr);
  }
  // Both flags fall before EndSnapshot wakes the queue, since a request taken while they stand
  // would be refused or queued again.
  m_bSnapshotBusy = 0;
  m_bSnapshotGuard = 0;
  EndSnapshot(m_pDownSnapshot);
  return 0;
}

// Outcome 5 brings one picture of several, the download goes on; 1 and 3 end it.
LRESULT CTrakonDlg::OnSnapshotMultipleResult(WPARAM wParam, LPARAM lParam) {
  const int outcome = static_cast<int>(wParam);
  CLogWriter::GetInstance()->Log(1, L"CTrakonDlg::OnSnapshotMulitipleResult  1 --------  wParam:%d", outcome);
  m_bSnapshotGuard = 1;
  if (outcome == SNAPSHOT_FAILED) {
    m_bSnapshotBusy = 0;
    SendSnapshotState(SNAPSHOT_FAILED, m_pDownSnapshotMultiple);
  } else if (outcome == SNAPSHOT_FINISHED || outcome == SNAPSHOT_PICTURE_READY) {
    // A ready picture leaves the busy flag set, and that flag decides below whether the dialog and
    // the object are kept.
    if (outcome == SNAPSHOT_FINISHED) m_bSnapshotBusy = 0;
    // The pane hears SNAPSHOT_FINISHED for a single ready picture as well; for the pane there is
    // no separate state.
    SendSnapshotState(SNAPSHOT_FINISHED, m_pDownSnapshotMultiple);
    // While the series runs the object writes its next picture: a ready
    // picture is named by the message alone.
    const wchar_t* path =
        outcome == SNAPSHOT_PICTURE_READY && lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L"";
    const wchar_t* file = path[0] != L'\0'        ? path
                          : m_pDownSnapshotMultiple ? m_pDownSnapshotMultiple->GetDownFileName()
                                                    : L"";
    Log(1, L"CTrakonDlg::OnSnapshotMulitipleResult  2 --------");
    CLogWriter::GetInstance()->Log(
        1, L"CTrakonDlg::OnSnapshotMulitipleResult  3  m_pSnapshotMultiple->GetDownFileName() :%s--------", file);
    // The first picture's notice names no picture yet: the object's own file
    // is the one just begun.
    if (outcome == SNAPSHOT_FINISHED || path[0] != L'\0') {
      PostSnapshotPicture(m_pDownSnapshotMultiple, kMultipleSnapshotText, path);
    }
  }
  m_bSnapshotGuard = 0;
  if (outcome != SNAPSHOT_FINISHED && outcome != SNAPSHOT_PICTURE_READY) {
    Log(1, L"CTrakonDlg::OnSnapshotMulitipleResult  2 --------");
  }
  // While the series goes on, the download dialog still uses the object, so cleaning up has to
  // wait for the outcome that ends it.
  if (m_bSnapshotBusy) return 0;
  EndSnapshot(m_pDownSnapshotMultiple);
  return 0;
}

void CTrakonDlg::StartMainTimers() {
  for (const TimerSetting& timer : kTimers) SetTimer(timer.id, timer.elapse, nullptr);
}

void CTrakonDlg::EndMapWait() {
  // Either timer can lead here, so both are killed and the wait ends once.
  KillTimer(TIMER_MAP_CHECK);
  KillTimer(TIMER_MAP_TIMEOUT);
  CDlgPaneDev* devices = CDlgPaneDev::GetInstance();
  // Tested again because the timeout may arrive with the map or the device list still missing. The
  // online vehicles are then not checked, but the controls are enabled all the same.
  if (devices != nullptr && devices->IsLoadDone() && MainMapLoadState(this) == 0) devices->CheckOnlineVehicles();
  EnableMapControls(TRUE);
}

void CTrakonDlg::RunAlarmSetup(CWnd* parent) {
  CDlgAlarmSetup dialog(parent);
  // The sink holds this dialog's pointer, which is sound because the setup dialog is modal and
  // ends inside this call. A sound tried out there plays once.
  dialog.SetListenSink([this](const CString& path) { PlayAlarmSound(path, 1); });
  dialog.DoModal();
}

void CTrakonDlg::GetMessageString(UINT id, CString& text) const {
  constexpr UINT kIdlePromptId = 57345;  // AFX_IDS_IDLEMESSAGE
  if (id == kIdlePromptId) {
    text = LangText(10022);
    return;
  }
  // An id without a string gives empty text, not whatever the caller had in it.
  if (!text.LoadString(id)) text.Empty();
  // MFC prompt strings hold the status text and the tooltip, parted by a line feed: from "Open a
  // file\nOpen" just "Open a file" is kept.
  const int lineFeed = text.Find(L'\n');
  if (lineFeed >= 0) text = text.Left(lineFeed);
}

void CTrakonDlg::ResetAllCellsPlayMode() {
  if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) preview->ResetPlayModes();
}

void CTrakonDlg::ResetAllCellsDisplayRatio() {
  if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) preview->ResetDisplayRatios();
  CDlgRecPlayback* playback = m_pRecSearch != nullptr ? m_pRecSearch->GetPlayback() : nullptr;
  CDlgPaneView* cells = playback != nullptr ? playback->GetPaneView() : nullptr;
  if (cells == nullptr) return;
  // The playback cells are resized here besides the preview's. A cell without a view has no video
  // to resize and is passed over.
  for (int i = 0; i < cells->GetCount(); ++i) {
    CPVFrameWnd* cell = cells->GetCell(i);
    if (cell != nullptr && cell->GetView() != nullptr) cell->GetView()->ResizeVideo();
  }
}

void CTrakonDlg::ResetAllCellsDelay() {
  if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) preview->ApplyDelayLimits();
}

void CTrakonDlg::KeepTrackVehicleForRestart() const {
  if (m_pPaneTrack == nullptr || m_pPaneTrack->GetControl() == nullptr) return;
  CRestartResume::KeepTrackVehicle(m_pPaneTrack->GetControl()->GetVehicleText());
}

int CTrakonDlg::AskRestart(int needed, int bit) {
  // The remainder keeps the shift within 32 bits, so bit 33 falls on the same position as bit 1.
  // Callers that must stay apart need different values from 0 to 31.
  const DWORD mask = 1u << (static_cast<unsigned>(bit) % 32u);
  if (needed == 0) {
    // A setting that is back to its old value withdraws its own bit without asking the user. The
    // bits of other settings remain, so a restart they need is not forgotten.
    m_dwRestartMask &= ~mask;
    return IDNO;
  }
  const int answer = ShowMsgTip(LangText(39013) + LangText(39073), L"", 1);
  if (answer == IDOK) m_dwRestartMask |= mask;
  return answer;
}

void CTrakonDlg::AddEventRow(int type, int alarm, const CString& text) {
  CDlgPaneEvent* pane = GetPaneEvent();
  if (pane == nullptr) return;
  _tagEventInfo* row = CDlgPaneEvent::EventPool().Get();
  // The pool may return nothing, and then the event is left out. A row that was obtained is filled
  // completely and passed to the pane, after which this method no longer uses it.
  if (row == nullptr) return;
  GetLocalTime(&row->Time);
  row->nType = type;
  row->nAlarm = alarm;
  row->strText = text;
  pane->AddEventInfo(row);
}

void CTrakonDlg::AddSessionEvent(BOOL connected) {
  if (connected) {
    AddEventRow(102, 0, LangText(31052));
    char session[64];
    memset(session, 0, sizeof(session));
    // The buffer is zeroed and its last byte is not offered to the library, so the session text
    // ends in a zero even when it fills the space.
    WIROX_GetSession(session, sizeof(session) - 1);
    m_strSession = session;
  } else {
    AddEventRow(101, 1, LangText(31051));
  }
  if (m_pTopTag != nullptr) m_pTopTag->ShowPlatformButton();
}

void CALLBACK CTrakonDlg::LoginMsgCallback(int code, const void* data, int length, void* user) {
  if (user == nullptr) return;
  // The library's data is copied, so the handler does not depend on how long it lives. A callback
  // without data still posts an empty vector, and the handler tells the cases apart by its
  // content.
  auto* copy = new std::vector<uint8_t>();
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (bytes != nullptr && length > 0) copy->assign(bytes, bytes + length);
  // If the post fails, as after the window has gone, no handler will free the copy, so it is
  // deleted here.
  if (!::PostMessageW(static_cast<HWND>(user), WM_LOGIN_MSG_MAIN, static_cast<WPARAM>(code),
                      reinterpret_cast<LPARAM>(copy))) {
    delete copy;
  }
}

LRESULT CTrakonDlg::OnLoginMsg(WPARAM wParam, LPARAM lParam) {
  // Takes ownership before the first return, so the report is freed on each path, including the
  // codes that are ignored.
  std::unique_ptr<std::vector<uint8_t>> report(reinterpret_cast<std::vector<uint8_t>*>(lParam));
  const int code = static_cast<int>(wParam);
  // Handled ahead of the readiness check, so server status lines are shown even while the main
  // window is still starting.
  if (code == 16) {
    if (report) OnServerStatus(*report);
    return 0;
  }
  if (m_bReady == 0) return 0;
  switch (code) {
    case 0:
      OnServerBack();
      break;
    case 1:
      // After login the library refuses only a certificate that is not the
      // pinned one, once a spell of refusals; the data is the offered fingerprint.
      if (report && !report->empty()) OnCertificateRefused(std::string(report->begin(), report->end()));
      break;
    case 2:
      OnServerLost();
      break;
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
      // The server ended the session.
      OnSessionEnded(code);
      break;
    default:
      break;
  }
  return 0;
}

void CTrakonDlg::OnServerLost() {
  AddSessionEvent(FALSE);
  SetServerLostState(TRUE);
  // Without the server no status vouches for the fleet: once a status
  // period has passed without one, the vehicles are shown offline.
  SetTimer(TIMER_SERVER_LOST, CMgrVehicleStatus::STATUS_ELAPSE_MS, nullptr);
}

void CTrakonDlg::OnServerBack() {
  // An outage shorter than the timer's period ends here with no device marked, so the list
  // restored below is then empty and adds no row.
  KillTimer(TIMER_SERVER_LOST);
  SetServerLostState(FALSE);
  RestoreMarkedOnline();
  // Copied first, because AddSessionEvent overwrites m_strSession with the new id.
  const CStringA previous = m_strSession;
  AddSessionEvent(TRUE);
  // An unchanged session is taken to have kept its subscriptions; a different one has to be given
  // them again.
  if (previous != m_strSession) RenewSubscriptions();
}

void CTrakonDlg::RenewSubscriptions() {
  CSubVehiAlarm* alarms = CSubVehiAlarm::GetInstance();
  // Stopped, pointed at the window and started again before the devices are handed over, the same
  // order as after the login.
  alarms->Stop();
  alarms->SetNotify(GetSafeHwnd(), WM_VEHICLE_ALARM_SUB);
  alarms->Start();
  SubscribeAllDevices();
  if (CDlgPaneDev* devices = CDlgPaneDev::GetInstance()) devices->UpdateVRDeviceList();
  // The fleet is compared in the background, and the result comes back as WM_FLEET_CHECKED. The
  // signed cast makes 1 to 127 count as UTF-8 and 128 upward as not: 200 turns into -56.
  m_FleetCheck.Start(GetSafeHwnd(), WM_FLEET_CHECKED, static_cast<int8_t>(CLoginInfo::GetInstance()->GetAppInfo()->ucUtf8Text) > 0);
  // The lists just rebuilt leave the heap their peak: give it back, or each
  // reconnection keeps a little more.
  HeapCompact(GetProcessHeap(), 0);
}

// A server with another fleet: the windows hold the old one, so the client
// starts again and loads the new one.
LRESULT CTrakonDlg::OnFleetChecked(WPARAM wParam, LPARAM) {
  std::unique_ptr<CFleetCheck::DeviceKeys> server(reinterpret_cast<CFleetCheck::DeviceKeys*>(wParam));
  m_FleetCheck.Stop();
  // A missing answer counts as no change, so a failed check does not restart the client.
  if (!server || *server == CFleetCheck::RegistryDevices()) return 0;
  const CString text = LangText(kFleetChangedTextId);
  AddEventRow(101, 1, text);
  ShowMsgTip(text, L"", 0);
  // The old fleet's ids may name other vehicles in the new one: only the
  // login is handed over.
  CRestartResume::Keep({});
  CVekClientApp::GetInstance()->SetRestart(1);
  // Posted, so this handler finishes first; the restart flag is already set when the closing
  // begins.
  PostMessage(WM_CLOSE);
  return 0;
}

void CTrakonDlg::SetServerLostState(BOOL lost, UINT reasonText) {
  m_bServerLost = lost;
  if (CDlgRealBottom* statusBar = GetRealBottom()) statusBar->SetServerLost(lost, reasonText);
  // The counts are refreshed on each change of state, so the status bar does not keep figures from
  // before it.
  RecountFleet();
}

void CTrakonDlg::ShowFleetCounts(int online, int all) {
  if (CDlgRealBottom* statusBar = GetRealBottom()) statusBar->SetFleetCounts(online, all);
}

CDlgRealBottom* CTrakonDlg::GetRealBottom() const {
  // The status bar meant here is the one inside m_pBottom, not the separate m_pRealBottom dialog.
  return m_pBottom != nullptr ? m_pBottom->GetRealBottom() : nullptr;
}

// Each device's change recounts at most once per throttle period: the batch
// is counted once when it is whole, or the counts would stay part-way until
// the throttle's timer.
// The marking is told in one system-event row, not a row a device among
// the alarms: an outage must not push the real alarms out of view.
void CTrakonDlg::MarkFleetOffline() {
  std::map<int, CDevBase*> online;
  // Works on a copy of the online devices, because ApplyOnline changes the very state this filter
  // selects by. Devices already offline are not included, so they are not brought online by
  // mistake later.
  CVMgrDevice::GetInstance()->CopyFiltered(online, FILTER_ONLINE, 0x1111 | FILTER_TYPE_ABOVE_4, 0x111);
  for (const auto& [id, device] : online) {
    // Ids are kept and not pointers, as a device may be removed before the server comes back.
    m_MarkedOffline.push_back(id);
    ApplyOnline(device, 0);
  }
  RecountFleet();
  if (!online.empty()) AddFleetMarkEvent(kEventServerLost, kTextFleetMarkedOffline, static_cast<int>(online.size()));
}

void CTrakonDlg::RestoreMarkedOnline() {
  int restored = 0;
  for (int id : m_MarkedOffline) {
    // Devices that have gone in the meantime are skipped, and the event row counts just the ones
    // restored.
    if (CDevBase* device = CVMgrDevice::GetInstance()->FindById(id)) {
      ApplyOnline(device, 1);
      ++restored;
    }
  }
  // Emptied so the next reconnection does not restore the same devices again, whatever their state
  // is by then.
  m_MarkedOffline.clear();
  RecountFleet();
  if (restored > 0) AddFleetMarkEvent(kEventServerBack, kTextFleetMarkedOnline, restored);
}

void CTrakonDlg::AddFleetMarkEvent(int eventType, int textId, int devices) {
  CString format;
  // The text fetched here is used as a format with one integer, so every language's version of it
  // must take exactly that.
  CLanguage::GetInstance()->GetFormat(format, textId, L"d");
  CString text;
  text.Format(format, devices);
  AddEventRow(eventType, 0, text);
}

void CTrakonDlg::RecountFleet() {
  if (CDlgPaneDev* devices = CDlgPaneDev::GetInstance()) devices->RefreshOnlineCounts();
}

// Through the device pane as a status change from the server would go, so
// the tree, the map, the event pane and the counts follow.
void CTrakonDlg::ApplyOnline(CDevBase* device, int online) {
  CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
  if (pane == nullptr) {
    // Without a device pane there is no view to update, so setting the flag is all that is left to
    // do.
    device->SetOnline(online);
    return;
  }
  _GPSVehicleAlarm record;
  memset(&record, 0, sizeof(record));
  SYSTEMTIME now;
  GetLocalTime(&now);
  SystemTimeToPacked(now, record.AlarmTime);
  // Keeps the last known position; a device that has not reported one leaves the zeros written by
  // memset.
  if (const _GPSVehicleState* state = device->GetGpsState()) record.Gps = state->Gps;
  // One byte less than the field is copied into a zeroed record, so the id keeps its terminator
  // even when it is cut.
  strncpy(record.szDevIDNO, device->GetIdno(), sizeof(record.szDevIDNO) - 1);
  record.sAlarmType = static_cast<int16_t>(online != 0 ? CMgrVehicleStatus::ALARM_DEVICE_ONLINE
                                                       : CMgrVehicleStatus::ALARM_DEVICE_OFFLINE);
  pane->UpdateDevOnline(&record, 0);
}

// The library goes on trying and comes back only to the server it pinned.
// The notice passes by itself: a modal one would hold up the main window's
// loop, and with it the queued tasks that bring status and alarms, for as
// long as nobody closes it; the event row and the status bar keep it.
void CTrakonDlg::OnCertificateRefused(const std::string& fingerprint) {
  // The waiting period for a lost server is cut short: the fleet is marked offline at once, and
  // the timer must not do it again.
  KillTimer(TIMER_SERVER_LOST);
  SetServerLostState(TRUE, kCertificateRefusedTextId);
  MarkFleetOffline();
  CString format;
  CLanguage::GetInstance()->GetFormat(format, 31053, L"s");
  CString text;
  text.Format(format, CString(fingerprint.c_str()).GetString());
  AddEventRow(101, 1, text);
  ShowPopupTip(text, CString());
}

void CTrakonDlg::OnServerStatus(const std::vector<uint8_t>& report) {
  const CString line = FormatServerStatus(report);
  // A report too short to read gives an empty line, and no row is added for it.
  if (!line.IsEmpty()) AddEventRow(104, 1, line);
}

void CTrakonDlg::OnSessionEnded(int code) {
  // The callback is withdrawn first, so no further login code is posted while the notice is being
  // shown.
  WIROX_RegLoginMsg(GetSafeHwnd(), nullptr);
  ShowExpiredTip(CDlgExpiredTip::MODE_SESSION_ENDED, code, 0, CString());
  CLogWriter::GetInstance()->Log(2, L"CTrakonDlg::OnLoginMsg: ShowExpiredTip(%d)", code);
  HideAllWindows();
  // Posted, so the closing starts after this message handler has returned.
  PostMessage(WM_CLOSE);
}

void CTrakonDlg::MCMsgCallback(void* message, void* user) {
  if (message == nullptr) return;
  // The message has one owner at a time: a successful post passes it to OnMCMsg, and in the other
  // cases it is released here.
  if (user == nullptr ||
      !::PostMessageW(static_cast<HWND>(user), WM_MC_MSG, reinterpret_cast<WPARAM>(message), 0)) {
    WIROX_MCReleaseMsg(message);
  }
}

LRESULT CTrakonDlg::OnMCMsg(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  if (message == nullptr) return 0;
  McEventRow row;
  // The three checks are independent: one message may give an event row, a control tip and a
  // passing notice, or none of them.
  if (MakeMcEventRow(message, &row)) AddEventRow(row.nType, row.nAlarm, row.strText);
  CString command;
  if (McDevControlCommandText(message, &command)) ShowDevControlTip(message, command);
  CString title;
  CString text;
  if (MakeMcNoticeTip(message, &title, &text)) ShowPopupTip(text, title);
  // Released last, since all three readers above use the message itself and not a copy.
  WIROX_MCReleaseMsg(message);
  return 0;
}

// ---- Pop-ups -----------------------------------------------------------------

namespace {

void ShowCentred(CWnd* popup) {
  popup->CenterWindow();
  popup->ShowWindow(SW_SHOW);
}

void HideWnd(CWnd* wnd) {
  if (wnd != nullptr && wnd->GetSafeHwnd()) wnd->ShowWindow(SW_HIDE);
}

}  // namespace

// Builds the pop-up hidden on first use and returns that same object afterwards, so its contents
// last from one showing to the next. The parent matters just for the first call; passing another
// one later has no effect.
template <class T>
T* CTrakonDlg::MakePopup(T*& member, CWnd* parent) {
  if (member == nullptr) {
    member = new T(parent);
    member->Create(T::IDD, parent);
    member->ShowWindow(SW_HIDE);
  }
  return member;
}

void CTrakonDlg::CreateDevInfoDlg() { MakePopup(m_pDevInfo, nullptr); }

void CTrakonDlg::ShowOtherSet() {
  // The privileges are applied when the dialog is made and not on later showings.
  if (m_pOtherSet == nullptr) MakePopup(m_pOtherSet, this)->ApplyPrivileges();
  ShowCentred(m_pOtherSet);
}

void CTrakonDlg::ShowDevInfo(CDevBase* device) {
  if (device == nullptr) return;
  MakePopup(m_pDevInfo, nullptr)->SetDevice(device->GetDevId());
  // A window already open changes its device but keeps its position, so it is centred just when it
  // was hidden.
  if (!m_pDevInfo->IsWindowVisible()) ShowCentred(m_pDevInfo);
  m_pDevInfo->SetForegroundWindow();
}

void CTrakonDlg::CreateEquipmentPromoteDlg() { MakePopup(m_pEquipmentPromote, nullptr); }

void CTrakonDlg::CreateDevUpgradeDlg() { MakePopup(m_pDevUpgrade, nullptr); }

void CTrakonDlg::CreateSendFileToDevDlg() { MakePopup(m_pSendFileToDev, nullptr); }

void CTrakonDlg::CreateDevSendMessageDlg() { MakePopup(m_pDevSendMessage, this); }

namespace {

// Returns whether the pop-up was visible already. In that case it is brought forward without being
// moved; otherwise it is centred and shown.
BOOL BringUpPopup(CWnd* popup) {
  if (popup->IsWindowVisible()) {
    popup->SetForegroundWindow();
    return TRUE;
  }
  ShowCentred(popup);
  popup->SetForegroundWindow();
  return FALSE;
}

}  // namespace

BOOL CTrakonDlg::ShowEquipmentPromoteDlg() {
  CreateEquipmentPromoteDlg();
  // Reset on each call, even when the dialog is open, so what it held from the last use is cleared
  // before it comes to the front.
  ResetEquipmentPromoteDlg(m_pEquipmentPromote);
  return BringUpPopup(m_pEquipmentPromote);
}

BOOL CTrakonDlg::ShowDevUpgradeDlg() {
  CreateDevUpgradeDlg();
  ResetDevUpgradeDlg(m_pDevUpgrade);
  return BringUpPopup(m_pDevUpgrade);
}

BOOL CTrakonDlg::ShowDevSendMessageDlg() {
  CreateDevSendMessageDlg();
  return BringUpPopup(m_pDevSendMessage);
}

void CTrakonDlg::AddEquipmentPromoteDevices(int kind, int id) {
  CreateEquipmentPromoteDlg();
  m_pEquipmentPromote->AddDevices(kind, id);
}

void CTrakonDlg::AddAlarmConfirmEvent(CVehicleBase* vehicle, int channel) {
  if (vehicle == nullptr) return;
  CString subject = vehicle->GetName();
  // Channel -1 stands for the whole vehicle, which leaves its name alone. With a channel the
  // subject has two parts, for example "Bus 7,CH2".
  if (channel != -1) subject.Format(L"%s,%s", vehicle->GetName().GetString(), vehicle->GetChannelName(channel).GetString());
  CString text;
  text.Format(LangText(31058), subject.GetString());
  AddEventRow(105, 0, text);
}

void CTrakonDlg::CreateSendCmdDlg() { MakePopup(m_pSendCmd, this); }

CDlgSendCMD* CTrakonDlg::GetSendCmdDlg() { return MakePopup(m_pSendCmd, this); }

void CTrakonDlg::CreateAlarmPicDlg() { MakePopup(m_pAlarmPic, this); }

CDlgAlarmPic* CTrakonDlg::GetAlarmPicDlg() { return MakePopup(m_pAlarmPic, this); }

CDlgAlarmDeal* CTrakonDlg::CreateAlarmDealDlg() {
  // Done once, when the dialog is made: the centring, and the announcement of its window handle,
  // which OnDestroy takes back.
  if (m_pAlarmDeal == nullptr) {
    MakePopup(m_pAlarmDeal, this)->CenterWindow();
    SetAlarmDealWnd(m_pAlarmDeal->GetSafeHwnd());
  }
  return m_pAlarmDeal;
}

CDlgSendSMS* CTrakonDlg::GetSendSMSDlg() { return MakePopup(m_pSendSMS, this); }

void CTrakonDlg::CreateDevSearchFenceDlg() { MakePopup(m_pDevSearchFence, this); }

CDlgDevSearchFence* CTrakonDlg::GetDevSearchFenceDlg() { return MakePopup(m_pDevSearchFence, this); }

void CTrakonDlg::ShowDevSearchFence(const _tagMyMapInfo* fence) {
  if (fence == nullptr) return;
  MakePopup(m_pDevSearchFence, this);
  // A running search keeps its area. The user gets a message, and the new fence is not taken over.
  if (m_pDevSearchFence->IsSearching()) {
    ShowMsgTip(LangText(27093), L"", 0);
    return;
  }
  m_pDevSearchFence->SetArea(*fence);
  // Sent and not posted, so the dialog has taken in the new area before the search below can
  // start.
  m_pDevSearchFence->SendMessage(WM_SEARCH_FENCE_AREA, 0, 0);
  // An open dialog searches the new area at once; a hidden one is just shown, and the search is
  // left to the user.
  if (m_pDevSearchFence->IsWindowVisible()) {
    m_pDevSearchFence->OnSearch();
    return;
  }
  ShowCentred(m_pDevSearchFence);
  m_pDevSearchFence->SetForegroundWindow();
}

void CTrakonDlg::CreateReportPane(int index) {
  // A slot that holds a page is left alone, so repeated calls do not make a second pane for the
  // same plug-in.
  if (index < 0 || index >= kPluginPageSlots || m_pPluginPages[index] != nullptr) return;
  auto* pane = new CDlgPaneReport(this);
  pane->Create(CDlgPaneReport::IDD, this);
  pane->ShowWindow(SW_HIDE);
  // Stored twice for different ends: m_pReportPanes is the array the destructor deletes from, and
  // m_pPluginPages is the one GetPluginPage looks in.
  m_pReportPanes[index] = pane;
  m_pPluginPages[index] = pane;
  // The new pane has missed the earlier layouts, so one is run now to give it the content
  // rectangle.
  Layout();
  const CPluginReportMgr* registry = CPluginReportMgr::GetInstance();
  if (registry == nullptr) return;
  // One plug-in is recognised by its file name, and its pane and slot are remembered for later
  // use.
  if (registry->GetPluginName(index) == L"riziravevi_Marnu.dll") {
    m_pMarnuReportPane = pane;
    m_nMarnuReportIndex = index;
  }
  pane->AttachPlugin(registry->FindEntity(index));
}

void CTrakonDlg::LoadPagePlugins() {
  CPluginReportMgr* registry = CPluginReportMgr::GetInstance();
  if (registry == nullptr) return;
  CString folder;
  // Built from the module's own folder, so the plug-ins are found whatever the current directory
  // is.
  folder.Format(L"%s%s", GetModuleFolder(), L"plugin\\page\\");
  registry->ScanFolders(folder);
}

void CTrakonDlg::LoadAlarmPlugins() {
  CString folder;
  folder.Format(L"%s%s", GetModuleFolder(), L"plugin\\alarm\\");
  CPluginAlarmMgr::GetInstance()->ScanFolders(folder);
  // Applied after the scan, when the alarm plug-ins have been loaded.
  ApplyTemperatureUnit(CConfigSelvoINI::GetInstance()->GetTemperatureUnit());
}

void CTrakonDlg::LoadConfigPlugins() {
  CString folder;
  folder.Format(L"%s%s", GetModuleFolder(), L"plugin\\config\\");
  CPluginDeviceConfigMgr::GetInstance()->ScanFolders(folder);
}

void CTrakonDlg::CreateDevFenceDlg() { MakePopup(m_pDevFence, this); }

void CTrakonDlg::ShowDevFenceDlg() {
  MakePopup(m_pDevFence, this);
  if (m_pDevFence->IsWindowVisible()) return;
  ShowCentred(m_pDevFence);
  m_pDevFence->SetForegroundWindow();
}

void CTrakonDlg::CreateZephTalkBackDlg() { MakePopup(m_pZephTalkBack, this); }

void CTrakonDlg::ShowZephTalkBackDlg() {
  MakePopup(m_pZephTalkBack, this);
  if (!m_pZephTalkBack->IsWindowVisible()) ShowCentred(m_pZephTalkBack);
  m_pZephTalkBack->SetForegroundWindow();
}

void CTrakonDlg::CreateCmdSendDlg() {
  // The message type is set just once, at creation. It is what sets this dialog apart from
  // m_pTransDataSend, which CreateTransDataSendDlg makes in the same way with another type.
  if (m_pCmdSend == nullptr) MakePopup(m_pCmdSend, this)->SetMsgType(CDlgCmdSend::MSG_TTS_TEXT);
}

void CTrakonDlg::ShowAlarmText(int devId, const CString& text) {
  CreateCmdSendDlg();
  if (!m_pCmdSend->IsWindowVisible()) ShowCentred(m_pCmdSend);
  m_pCmdSend->ShowAlarmText(devId, text);
}

void CTrakonDlg::CreateTransDataSendDlg() {
  if (m_pTransDataSend == nullptr) MakePopup(m_pTransDataSend, this)->SetMsgType(CDlgCmdSend::MSG_TRANSPARENT_SERIAL);
}

void CTrakonDlg::CreateAreaUploadDlg() { MakePopup(m_pAreaUpload, this); }

int CTrakonDlg::ShowAreaUploadDlg() {
  MakePopup(m_pAreaUpload, this);
  const int wasVisible = m_pAreaUpload->IsWindowVisible() ? 1 : 0;
  if (!wasVisible) ShowCentred(m_pAreaUpload);
  m_pAreaUpload->SetForegroundWindow();
  return wasVisible;
}

void CTrakonDlg::ShowDoDevStatusDlg(int devId, int kind) {
  // Shares the snapshot guard: while this modal dialog is open no snapshot can start, and a second
  // status dialog is refused.
  if (m_bSnapshotGuard) return;
  m_bSnapshotGuard = 1;
  // Declared before the dialog, which holds a pointer to it, so it is destroyed after the dialog.
  // Stop ends its work before the guard is lowered.
  CUserTransSender sender;
  CDlgDoDevStatus dialog(this);
  dialog.SetRequest(&sender, kind, devId);
  dialog.DoModal();
  sender.Stop();
  m_bSnapshotGuard = 0;
}

void CTrakonDlg::AddAreaUploadDevices(int kind, int id) { MakePopup(m_pAreaUpload, this)->AddDevices(kind, id, TRUE); }

void CTrakonDlg::AddAreaUploadRow(const _tagMyMapInfo* area) {
  // Rows are added just to a dialog that exists already; unlike AddAreaUploadDevices, this does
  // not create one.
  if (area != nullptr && m_pAreaUpload != nullptr && m_pAreaUpload->GetSafeHwnd()) m_pAreaUpload->AppendAreaRow(*area);
}

void CTrakonDlg::UpdateAreaUploadRow(const _tagMyMapInfo* area) {
  if (area != nullptr && m_pAreaUpload != nullptr && m_pAreaUpload->GetSafeHwnd()) m_pAreaUpload->UpdateAreaRow(*area);
}

void CTrakonDlg::DeleteAreaUploadRow(int id) {
  if (m_pAreaUpload == nullptr || !m_pAreaUpload->GetSafeHwnd()) return;
  CListCtrl& list = m_pAreaUpload->GetAreaList();
  // Goes from the last row to the first, since deleting a row moves the ones below it up. Going
  // forwards, two matching rows at 2 and 3 would leave the second one standing.
  for (int row = list.GetItemCount() - 1; row >= 0; --row) {
    if (static_cast<int>(list.GetItemData(row)) == id) list.DeleteItem(row);
  }
}

void CTrakonDlg::DeletePopups() {
  delete m_pCmdSend;
  delete m_pTransDataSend;
  delete m_pDevInfo;
  delete m_pOtherSet;
  delete m_pEquipmentPromote;
  delete m_pDevUpgrade;
  delete m_pSendFileToDev;
  delete m_pDevSendMessage;
  delete m_pSendCmd;
  delete m_pAlarmPic;
  delete m_pSendSMS;
  delete m_pDevSearchFence;
  delete m_pZephTalkBack;
  delete m_pDevFence;
  delete m_pAreaUpload;
  // Deleted before the two snapshot objects below, the same order as in EndSnapshot, because the
  // dialog may still point to one of them.
  delete m_pDlgDownload;
  delete m_pDownSnapshot;
  delete m_pDownSnapshotMultiple;
  delete m_pSnapshot;
  delete m_pAlarmDeal;
  delete m_pMediaList;
}

void CTrakonDlg::HideAllWindows() {
  // Pop-ups that were not made yet are null in this list, and HideWnd passes over them.
  for (CWnd* wnd : std::initializer_list<CWnd*>{
           m_pDlgMain, m_pRecSearch, m_pTopTag, m_pSideBar, m_pBottom, m_pRealBottom, m_pDevInfo, m_pEquipmentPromote, m_pDevUpgrade,
           m_pSendFileToDev, m_pDevSendMessage, m_pSendCmd, m_pAlarmPic, m_pSendSMS, m_pDevSearchFence, m_pDevFence,
           m_pZephTalkBack, m_pCmdSend, m_pTransDataSend, m_pAreaUpload}) {
    HideWnd(wnd);
  }
}

void CTrakonDlg::MoveToOtherMonitor(CWnd* window, int full) {
  if (window == nullptr || !window->GetSafeHwnd()) return;
  // A child window is clipped to its parent, so the pane becomes a pop-up without a parent before
  // it is moved to another screen.
  window->ModifyStyle(WS_CHILD, WS_POPUP);
  window->SetParent(nullptr);
  CRect target;
  CMonitors().GetFirstSecondaryOrPrimary().GetMonitorRect(&target);
  // The margin is taken off each side: on a 1920 by 1080 screen 240 and 180 pixels, which leaves
  // 1440 by 720 in the middle.
  if (full == 0) target.DeflateRect(target.Width() / 8, target.Height() / 6);
  window->MoveWindow(&target);
  window->ShowWindow(SW_SHOW);
  ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST | SHCNF_FLUSHNOWAIT, nullptr, nullptr);
}

// ---- Passing notice -------------------------------------------------------------

CString CTrakonDlg::PadTipText(const CString& text, const CString& title) {
  CString padded = text;
  if (title.GetLength() > text.GetLength()) {
    // Pads with one tab for each four characters missing, rounded up: a title of 10 and a text of
    // 3 give (10 - 3 - 1) / 4 + 1 = 2 tabs. ShowPopupTip measures its width from the text, so a
    // short text would otherwise cut the title.
    const int tabs = (title.GetLength() - text.GetLength() - 1) / 4 + 1;
    padded += CString(L'\t', tabs);
  }
  return padded;
}

void CTrakonDlg::ShowPopupTip(const CString& text, const CString& title) {
  auto* popup = new CXTPPopupControl();
  // The pop-up deletes itself once it has closed, which is why the pointer is not kept. If Show
  // fails there is no closing, and the last line deletes it by hand.
  popup->SetAutoDelete(TRUE);
  popup->SetTheme(5);
  popup->SetTransparency(255);
  popup->SetAnimateDelay(500);
  popup->SetShowDelay(5000);
  CRect textRect(8, 20, 500, 130);
  CXTPPopupItem* item = popup->AddItem(new CXTPPopupItem(&textRect, PadTipText(text, title)));
  // The size is worked out before it is read: the close button, the title and the pop-up itself
  // are all placed from this item's width and height.
  item->CalculateHeight();
  item->CalculateWidth();
  const int w = item->GetRect().Width();
  const int h = item->GetRect().Height();
  // With w = 200 and h = 40 the button covers x 202 to 218, the title is centred over the first
  // 200 pixels, and the pop-up measures 220 by 70.
  CRect closeRect(w + 2, 6, w + 18, 22);
  CXTPPopupItem* close = popup->AddItem(new CXTPPopupItem(&closeRect));
  close->SetButton(TRUE);
  close->SetID(XTP_ID_POPUP_CLOSE);
  close->SetIcon(LoadProgramIcon(kCloseIcon, 16));
  CRect titleRect(0, 2, w, 16);
  CXTPPopupItem* caption = popup->AddItem(new CXTPPopupItem(&titleRect, title));
  caption->SetBold(TRUE);
  caption->SetTextAlignment(DT_CENTER);
  popup->SetPopupSize(CSize(w + 20, h + 30));
  if (!popup->Show(this)) delete popup;
}

// ---- Recording timer, recordings and idle time ------------------------------

namespace {

DWORD LastInputTick() { return CVekClientApp::GetInstance()->GetLastInputTick(); }

RecordInfo* TakeRecord(WPARAM wParam) { return reinterpret_cast<RecordInfo*>(wParam); }

}  // namespace

void CTrakonDlg::StartRecordTimer() {
  CTimerManager* timer = CTimerManager::GetInstance();
  timer->SetLastInputTickFn(&LastInputTick);
  // The callbacks are set before Start, so the timer's thread finds them in place at its first
  // round. Each gets the window handle and not the dialog, as posting is all it does.
  timer->SetRecordLimitCB(&CTrakonDlg::RecordLimitCallback, GetSafeHwnd());
  timer->SetVideoAutoCloseCB(&CTrakonDlg::VideoAutoCloseCallback, GetSafeHwnd());
  timer->SetIdleLogoutCB(&CTrakonDlg::IdleLogoutCallback, GetSafeHwnd());
  timer->Start();
}

// Nothing is left for the timer once the main window is gone; its thread ends
// before the process takes its objects down.
void CTrakonDlg::StopRecordTimer() {
  CTimerManager* timer = CTimerManager::GetInstance();
  // Stopped before the callbacks are cleared, so the thread does not call one while it is being
  // changed.
  timer->Stop();
  timer->SetRecordLimitCB(nullptr, nullptr);
  timer->SetVideoAutoCloseCB(nullptr, nullptr);
  timer->SetIdleLogoutCB(nullptr, nullptr);
}

int CTrakonDlg::RecordLimitCallback(void* user, const char* key, const int* durationMs) {
  int devId = 0;
  int channel = 0;
  int stream = 0;
  // The key reads device-channel-stream: "1203-2-1" gives device 1203, channel 2 and stream 1. Two
  // numbers are enough, because the stream is not passed on.
  if (key == nullptr || durationMs == nullptr || sscanf(key, "%d-%d-%d", &devId, &channel, &stream) < 2) return 0;
  // The whole device id rides along: ids of servers with many devices pass
  // 16 bits.
  auto* info = new RecordInfo{devId, channel, *durationMs};
  // Once posted, the record belongs to OnRecordLimit; if the post fails it is freed here.
  if (!::PostMessageW(static_cast<HWND>(user), WM_RECORD_LIMIT, reinterpret_cast<WPARAM>(info), 0)) delete info;
  return 0;
}

int CTrakonDlg::IdleLogoutCallback(void* user) {
  // exchange sets the flag and returns the former value in one step, so of two calls at the same
  // moment just one posts the notice.
  if (g_bLogoutNoticeOpen.exchange(true)) return 0;
  // If the post fails no handler will lower the flag, so it is lowered here; otherwise the notice
  // could not appear again.
  if (!::PostMessageW(static_cast<HWND>(user), WM_IDLE_LOGOUT, 0, 0)) g_bLogoutNoticeOpen.store(false);
  return 0;
}

LRESULT CTrakonDlg::OnRecordLimit(WPARAM wParam, LPARAM) {
  std::unique_ptr<RecordInfo> info(TakeRecord(wParam));
  if (!info) return 0;
  const int devId = info->nDevId;
  const int channel = info->nChannel;
  // The channel's recording link is switched off before the device pane is refreshed, so the
  // refresh meets the new state.
  LinkRecordChannel(devId, channel, FALSE, 0);
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  CDlgPaneDev* devices = CDlgPaneDev::GetInstance();
  if (vehicle != nullptr && devices != nullptr && devices->GetSafeHwnd()) devices->OnVehicleStatusChanged(vehicle);
  ShowRecordTip(devId, channel, info->nDuration / 1000, 0);
  return 0;
}

LRESULT CTrakonDlg::OnRecordStarted(WPARAM wParam, LPARAM) {
  std::unique_ptr<RecordInfo> info(TakeRecord(wParam));
  if (!info) return 0;
  const int stream = CConfigSelvoINI::GetInstance()->GetDragMainStream();
  // The limit is the planned duration plus 600000 ms, ten minutes: a recording of 60000 ms gets
  // 660000. A recording that ends normally is reported through OnRecordFinished well before that.
  CTimerManager::GetInstance()->AddRecord(CTimerManager::MakeKey(info->nDevId, info->nChannel, stream),
                                          info->nDuration + 600000);
  ShowRecordTip(info->nDevId, info->nChannel, info->nDuration / 1000, 1);
  return 0;
}

LRESULT CTrakonDlg::OnRecordFinished(WPARAM wParam, LPARAM) {
  std::unique_ptr<RecordInfo> info(TakeRecord(wParam));
  if (!info) return 0;
  const int stream = CConfigSelvoINI::GetInstance()->GetDragMainStream();
  // The key must match the one OnRecordStarted made, and both build it from the stream setting as
  // it stands at the time of the call.
  CTimerManager::GetInstance()->FinishRecord(CTimerManager::MakeKey(info->nDevId, info->nChannel, stream),
                                             info->nDuration);
  return 0;
}

LRESULT CTrakonDlg::OnIdleLogout(WPARAM, LPARAM) {
  ShowExpiredTip(CDlgExpiredTip::MODE_INACTIVE, 0, 0, CString());
  // Lowered after the notice has returned, so idle time that runs on while it is open brings no
  // second one.
  g_bLogoutNoticeOpen.store(false);
  return 0;
}

LRESULT CTrakonDlg::OnWaitingWindowDone(WPARAM wParam, LPARAM) {
  if (wParam == 16 || wParam == 2) CDlgWaiting::GetInstance()->Show(FALSE);
  return 0;
}

LRESULT CTrakonDlg::OnAlarmRecordRelease(WPARAM, LPARAM lParam) {
  // The sender has given up the record; it must be a single object made with new, as it is deleted
  // as one.
  delete reinterpret_cast<_GPSVehicleAlarm*>(lParam);
  return 0;
}

// The blocks are the subscription's: each is freed here or handed to the
// event pane, which keeps it as a row's data.
namespace {

bool IsPassengerNotice(const _GPSVehicleAlarm& alarm) { return alarm.sAlarmType == 113 && alarm.sAlarmInfo == 15; }

}  // namespace

LRESULT CTrakonDlg::OnVehicleAlarmSub(WPARAM wParam, LPARAM lParam) {
  char* block = reinterpret_cast<char*>(lParam);
  if (block == nullptr) return 0;
  CDlgPaneEvent* pane = CDlgPaneEvent::GetInstance();
  switch (wParam) {
    case VASUB_VEHICLE_INFO:
      OnVehicleInfoChanged(reinterpret_cast<const _GPSVehicleInfoChange*>(block));
      delete[] block;
      break;
    case VASUB_ALARM:
      // Before the window is ready the alarm is not taken, but its block is freed all the same.
      if (m_bReady) {
        auto* alarm = reinterpret_cast<_GPSVehicleAlarm*>(block);
        // Converted in place, as the block belongs to this handler. TakeAlarm expects a converted
        // position, and AddAlarm does the same for alarms that come by the other way, so each
        // alarm is converted once.
        ConvertAlarmGps(alarm);
        TakeAlarm(*alarm);
      }
      delete[] block;
      break;
    case VASUB_DEV_TRAN:
      if (pane != nullptr) {
        // The pane takes over the block, so it must not be freed or read after this call.
        pane->ShowDevTran(block);
      } else {
        delete[] block;
      }
      break;
    case VASUB_EVENT_NOTICE:
      // The passenger row is made first, while the block is certain to exist: the next step frees
      // it or gives it away.
      if (pane != nullptr && IsPassengerNotice(*reinterpret_cast<const _GPSVehicleAlarm*>(block))) {
        pane->AddPassengerRow(*reinterpret_cast<const _GPSVehicleAlarm*>(block));
      }
      if (pane != nullptr && CSvrVersion::IsVersion2()) {
        pane->ShowDevNotice(block);
      } else {
        delete[] block;
      }
      break;
    default:
      break;
  }
  return 0;
}

void CTrakonDlg::ShowRecordTip(int devId, int channel, int seconds, int kind) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  // A device whose vehicle is not known gets no tip, as there would be no name to show.
  if (vehicle == nullptr) return;
  const CString title = LangText(kind == 1 ? 39707 : 39709);
  CString line;
  line.Format(LangText(kind == 1 ? 39708 : 39710), seconds);
  ShowPopupTip(LangText(39782) + L":" + vehicle->GetName() + L"\n" + vehicle->GetChannelName(channel) + L":" + line,
               title);
}

// ---- Alarm linkage ---------------------------------------------------------------------------

void CTrakonDlg::LinkOnlineChange(CVehicleBase* vehicle, const _GPSVehicleAlarm* record) {
  if (vehicle == nullptr || record == nullptr) return;
  // Starts as zeros, so when no plug-in fills it in, nEnable stays 0 and nothing is linked.
  DevActionInfo info = {};
  if (CheckAlarmLinkTime(vehicle->GetId(), record, &info) != 1) return;
  LinkAlarmSound(info.Settings, 0);
  int monitored = 0;
  LinkMonitor(vehicle, info.Settings, &monitored);
}

int CTrakonDlg::CheckAlarmLinkTime(int vehicleId, const _GPSVehicleAlarm* record, DevActionInfo* info) {
  SYSTEMTIME now = {};
  ::GetLocalTime(&now);
  // Seconds since midnight: 08:30:15 gives (8 * 60 + 30) * 60 + 15 = 30615, to be compared with
  // the plug-in's begin and end.
  const int second = (now.wHour * 60 + now.wMinute) * 60 + now.wSecond;
  info->nVehicleId = vehicleId;
  // Settled before the plug-in is asked, because the plug-in reads the vehicle and the type from
  // info and fills in the rest.
  info->nAlarmType = record->sAlarmType == kAlarmTypeBySubType ? record->sAlarmInfo : record->sAlarmType;
  const CPluginAlarmEntity* plugin =
      CPluginAlarmMgr::GetInstance()->FindShowingPlugin(reinterpret_cast<const char*>(record) + kAlarmInfoOffset);
  if (plugin != nullptr && plugin->PA_GetDevAction != nullptr) plugin->PA_GetDevAction(info);
  // Both ends belong to the range, and begin must not come after end. With 28800 to 64800, for
  // example, 30615 is inside.
  return info->nEnable != 0 && info->nBeginSecond <= second && second <= info->nEndSecond ? 1 : 0;
}

void CTrakonDlg::LinkAlarmSound(const AlarmLinkSettings& settings, int differs) {
  // The file name may fill its field without a closing zero, so its length is limited to the field
  // and the text is built from exactly that many characters.
  const size_t nameLength = strnlen(settings.szSoundFile, sizeof(settings.szSoundFile));
  if (!CUserPrivilegeManger::GetInstance()->HasPrivilege(PRIV_AUDIO) ||
      (settings.ucSwitches & AlarmLinkSettings::LINK_SOUND) == 0 || nameLength == 0) {
    return;
  }
  // With differs set no sound is started. The one that is playing is stopped, unless the setting
  // lets it go on.
  if (differs) {
    if (!CConfigSelvoINI::GetInstance()->IsEndAlarmPlaySound()) m_PlayWav.Stop();
    return;
  }
  const CString name(std::string(settings.szSoundFile, nameLength).c_str());
  PlayAlarmSound(CMgrConfig::GetInstance()->GetAlarmWavFolder() + name, settings.nSoundCount);
}

void CTrakonDlg::PlayAlarmSound(const CString& path, int count) {
  m_strAlarmWavPath = path;
  // The count includes the play started here: 3 plays at once and leaves 2 for OnMciNotify. A
  // count of 0 just stops the current sound.
  m_nAlarmWavLeft = count;
  m_PlayWav.Stop();
  if (m_nAlarmWavLeft >= 1) {
    --m_nAlarmWavLeft;
    m_PlayWav.Play(GetSafeHwnd(), m_strAlarmWavPath);
  }
}

// A sound that ends by itself is played again while plays remain; one that
// was stopped or replaced is not.
LRESULT CTrakonDlg::OnMciNotify(WPARAM wParam, LPARAM) {
  // Just a sound that ran to its end is counted; a stop or a replacement sends another code and
  // must not use up a repeat.
  if (wParam != MCI_NOTIFY_SUCCESSFUL) return 0;
  m_PlayWav.Stop();
  if (m_nAlarmWavLeft > 0) {
    --m_nAlarmWavLeft;
    m_PlayWav.Play(GetSafeHwnd(), m_strAlarmWavPath);
  }
  return 0;
}

void CTrakonDlg::LinkMonitor(CVehicleBase* vehicle, const AlarmLinkSettings& settings, int* monitored) {
  *monitored = 0;
  // Needs the right to the map as well as the switch in the settings. The caller learns through
  // *monitored whether the vehicle was put under monitoring.
  if (!CUserPrivilegeManger::GetInstance()->HasPrivilege(PRIV_MAP) ||
      (settings.ucSwitches & AlarmLinkSettings::LINK_MONITOR) == 0) {
    return;
  }
  *monitored = 1;
  if (CDlgPaneEvent* events = CDlgPaneEvent::GetInstance()) events->AddVehiRunning(vehicle, 0, 0);
  m_nLinkMonitorVehicle = vehicle->GetId();
}

void CTrakonDlg::SubscribeAllDevices() {
  IdnoEntry* entries = nullptr;
  int count = 0;
  CVMgrDevice::GetInstance()->ListIdnos(entries, count);
  // Frees the list when this method ends, so whoever receives it below must have finished with it,
  // or copied it, by then.
  std::unique_ptr<IdnoEntry[]> owned(entries);
  SetSubscribeDevices(reinterpret_cast<const char*>(entries), count);
}

void CTrakonDlg::SetSubscribeDevices(const char* idnos, int count) {
  if (CConfigSelvoINI::GetInstance()->IsUseJsonSubsGps() == 0) {
    // The list is read as consecutive ids of 32 bytes each, so an IdnoEntry must have exactly that
    // size.
    CSubVehiAlarm::GetInstance()->SetDevices(reinterpret_cast<const char(*)[32]>(idnos), count);
    return;
  }
  auto hand = [&](CMgrJsonSubscribe* subscription) {
    // A subscription that is not open is passed over, and the device list is not kept for it here.
    // It has to be handed over again once the subscription opens.
    if (!subscription->IsOpen()) return;
    subscription->SetDevices(idnos, count);
    subscription->UpdateDeviceList();
  };
  // Servers below this build have one subscription for everything; from this build on alarms,
  // notices and positions are separate, and each needs the same device list.
  if (CLoginInfo::GetInstance()->GetAppInfo()->nSvrBuild < SVR_BUILD_JSON_SUBSCRIBE_SPLIT) {
    hand(&CMgrJsonSubscribeAll::GetInstance());
    return;
  }
  hand(&CMgrJsonSubscribeAlarm::GetInstance());
  hand(&CMgrJsonSubscribeNotify::GetInstance());
  hand(&CMgrJsonSubscribeGPS::GetInstance());
}

// ---- Drivers -------------------------------------------------------------------

void CTrakonDlg::QueryVehicleDrivers() {
  if (CConfigSelvoINI::GetInstance()->IsShowSearchDriverInfo() == 0) return;
  // The one query object is used again and again, so what is left of the last request is cleared
  // before the callbacks are set and the new one is sent.
  m_pSvrQuery->ResetRequest();
  m_pSvrQuery->SetCallbacks(&CTrakonDlg::OnDriversReply, this, &CTrakonDlg::OnDriversError, this);
  m_pSvrQuery->SendRequest(L"XGET_VEHICLE_DRIVERS");
}

void CTrakonDlg::OnDriversReply(CSvrQuery* query, void*) {
  // An answer without a table leaves the known drivers as they are; a table without rows replaces
  // them with nothing.
  if (query->GetTables().empty()) return;
  xtTable* table = query->GetTables().front();
  CVehicleDrivers::Table drivers;
  for (; !table->IsEof(); table->MoveNext()) {
    drivers.emplace(table->GetFieldValue(L"IDNO", L""),
                    std::make_pair(table->GetFieldValue(L"DriverName", L""), table->GetFieldValue(L"DriverTele", L"")));
  }
  // The finished table is put in place in one step, so vehicles missing from the answer lose their
  // old driver and no half-filled list is seen.
  CVehicleDrivers::GetInstance()->Replace(std::move(drivers));
}

void CTrakonDlg::OnDriversError(CSvrQuery*, std::wstring errorText, void* user) {
  // Without an error text there is nothing to tell the user, so no box is opened.
  if (errorText.empty()) return;
  auto* dlg = static_cast<CTrakonDlg*>(user);
  ::MessageBoxW(dlg->GetSafeHwnd(), errorText.c_str(), L"", MB_OK);
}

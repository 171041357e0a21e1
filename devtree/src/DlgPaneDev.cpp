/*
 * Drives the main device tree: filling it, keeping its order, counters and pictures current, and
 * passing ticks, selections, drags and previews on to the other panes. Start opens the status
 * channel and calls LoadDevInfo as soon as the device list is there, by timer if need be. Library
 * callbacks post messages that WindowProc hands to the methods. Sorting and item updates are
 * marked as wanted, picked up by a timed pass over the visible rows and queued as tasks. Item
 * handles last for one fill only, and m_bLoading mutes the effects of ticks set by the code
 * itself.
 */
#include "DlgPaneDev.h"

#include <afxcmn.h>
#include <heapapi.h>

#include <algorithm>

#include <atomic>
#include <cstring>
#include <map>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DevGroup.h"
#include "DialogUtils.h"
#include "DlgDevCombobox.h"
#include "DlgPanePreview.h"
#include "DlgVideoCoverTip.h"
#include "DlgDevStatus.h"
#include "DlgPaneEvent.h"
#include "DlgPaneMap.h"
#include "WipeText.h"
#include "DlgPaneVehicleAlarm.h"
#include "DlgWaiting.h"
#include "JT809Request.h"
#include "KeyTask.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LogWriter.h"
#include "LoginInfo.h"
#include "MgrDevIcon.h"
#include "MenuCommandIds.h"
#include "MgrVehicleStatus.h"
#include "MsgTip.h"
#include "MyTask.h"
#include "PVDataRecord.h"
#include "PathManager.h"
#include "RestartResume.h"
#include "SvrQuery.h"
#include "TreeDragSource.h"
#include "UIManager.h"
#include "VMgrDevice.h"
#include "VMgrGroup.h"
#include "DlgTopTag.h"
#include "TrakonDlg.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VehicleRunning.h"
#include "VekClientApp.h"
#include "VideoRecord.h"
#include "XTPTipWindow.h"
#include "jobhive.h"
#include "xtTable.h"
#include "vuzedar.h"
#include "wirox.h"

namespace {

std::atomic<CDlgPaneDev*> g_pPane{nullptr};

constexpr UINT kTreeStyles = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_FULLROWSELECT;
constexpr int kRootTextId = 11003;
constexpr int kDeviceChangeTextId = 31064;
constexpr int kServerLostTextId = 31051;
constexpr int kJT809SuccessTextId = 82509;
constexpr int kWaitingTimeoutMs = 100000;
constexpr int kLoadStageDevices = 4;
constexpr int kEventDeviceChange = 103;
constexpr int kEventNotice = 104;
constexpr int kRecordFailedTitleId = 31066;
constexpr int kTopHeight = 21;
constexpr UINT kCheckStatesBitmap = 139;
constexpr int kTipStyle = 6;
constexpr UINT kTipDelayMs = 1000;
constexpr UINT kChecked = 0x2000;
constexpr UINT kUnchecked = 0x1000;
constexpr COLORREF kSelectedRowColour = RGB(49, 106, 197);
// Every vehicle whose service has not expired.
constexpr int kAnyState = 0x11, kAnyType = 0x1111, kAnyFee = 0x11;

// The text is passed as an argument, not as the format, so a percent sign in it is written as it
// stands.
void Log(int level, const wchar_t* text) { CLogWriter::GetInstance()->Log(level, L"%s", text); }

// Gives the box of an item: 0 for no box, 1 for an empty one and 2 for a ticked one, so 0x2000 >>
// 12 = 2.
int StateImageIndex(UINT state) { return static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12); }

// The length is capped at the size of the field, as the field may be full and have no closing
// zero.
std::string IdnoOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

// ---- Tasks -----------------------------------------------------------------------------------

// Tasks hold item handles; a refill deletes every item, so a task queued
// before the refill checks the fill it was made for and does nothing after.
class CDlgPaneDev::UpdateVehicleTask : public TMyTask<CDlgPaneDev::UpdateVehicleTask> {
 public:
  void Run() override {
    if (m_pVehicle == nullptr || m_pTree == nullptr) return;
    CDevCtrlMgr::GetInstance()->UpdateVehicleItem(m_pVehicle, m_pTree, nullptr);
    // Update states run 1 for wanted, 2 for queued and 0 for done. PostUpdateVehicleStatus queues
    // at 1 only, so a vehicle has to be marked again before its next update.
    m_pVehicle->SetUpdateState(0);
  }
  CVehicleBase* m_pVehicle = nullptr;
  CWndTree* m_pTree = nullptr;
};

class CDlgPaneDev::SortGroupTask : public TKeyTask<CDlgPaneDev::SortGroupTask, HTREEITEM> {
 public:
  void Run() override {
    CDlgPaneDev* pane = g_pPane.load();
    // LoadDevInfo raises m_nFillCount before it refills, so a task made in fill 3 and run in fill
    // 4 leaves here without touching its old handle or its group pointer.
    if (m_pTree == nullptr || m_pGroup == nullptr || pane == nullptr || pane->m_nFillCount != m_nFill) return;
    CDevCtrlMgr::GetInstance()->SortChildren(m_pTree, m_key);
    m_pGroup->SetUpdateState(0);
  }
  CWndTree* m_pTree = nullptr;
  CDevGroup* m_pGroup = nullptr;
  int m_nFill = 0;
};

class CDlgPaneDev::SortRootTask : public TKeyTask<CDlgPaneDev::SortRootTask, HTREEITEM> {
 public:
  void Run() override {
    CDlgPaneDev* pane = g_pPane.load();
    if (m_pTree == nullptr || pane == nullptr) return;
    if (pane->m_nFillCount == m_nFill) CDevCtrlMgr::GetInstance()->SortChildren(m_pTree, m_key);
    pane->SetRootSortState(0);
  }
  CWndTree* m_pTree = nullptr;
  int m_nFill = 0;
};

// ---- Construction and start ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgPaneDev, CDlgSkinPane)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_INITMENUPOPUP()
ON_COMMAND(ID_DEV_SNAPSHOT, OnDevSnapshot)
ON_COMMAND(ID_DEV_SNAPSHOT_MULTIPLE, OnDevSnapshotMultiple)
ON_COMMAND(ID_DEV_TALKBACK_START, OnStartTalkback)
ON_COMMAND(ID_DEV_TALKBACK_STOP, OnStopTalkback)
ON_COMMAND(ID_DEV_MAIN_STREAM, OnMainStream)
ON_COMMAND(ID_DEV_SUB_STREAM, OnSubStream)
ON_COMMAND(ID_DEV_AV_PROPERTY, OnAvProperty)
ON_COMMAND(ID_DEV_MONITOR_START, OnStartMonitor)
ON_COMMAND(ID_DEV_MONITOR_STOP, OnStopMonitor)
ON_COMMAND(ID_DEV_BROWSE_REC_FILES, OnBrowseRecFiles)
ON_COMMAND(ID_DEV_RECORD_START, OnStartRecord)
ON_COMMAND(ID_DEV_RECORD_STOP, OnStopRecord)
ON_COMMAND(ID_DEV_RECORD_ALL_START, OnStartRecordAll)
ON_COMMAND(ID_DEV_RECORD_ALL_STOP, OnStopRecordAll)
ON_COMMAND(ID_DEV_SEND_MESSAGE, OnSendMessage)
ON_COMMAND(ID_DEV_SEND_TEXT, OnSendMessage)
ON_COMMAND(ID_DEV_TRANS_DATA, OnTransData)
ON_COMMAND(ID_DEV_INFO, OnDevInfo)
ON_COMMAND(ID_DEV_FEE_STATISTIC, OnFeeStatistic)
ON_COMMAND(ID_DEV_STATE_NORMAL, OnDevStateNormal)
ON_COMMAND(ID_DEV_STATE_REPAIR, OnDevStateRepair)
ON_COMMAND(ID_DEV_JT809_RESEND_POSITION, OnJT809Request1)
ON_COMMAND(ID_DEV_JT809_APPLY_EXCHANGE, OnJT809Request2)
ON_COMMAND(ID_DEV_JT809_CANCEL_EXCHANGE, OnJT809Request3)
ON_COMMAND(ID_DEV_JT809_RESEND_DYNAMIC, OnJT809Request4)
ON_COMMAND(ID_DEV_DATA_TRANS, OnDataTrans)
ON_COMMAND(ID_DEV_UPGRADE, OnDevUpgrade)
ON_COMMAND(ID_DEV_SEND_FILE, OnSendFile)
ON_COMMAND(ID_DEV_OIL_CUT, OnOilCut)
ON_COMMAND(ID_DEV_OIL_RESTORE, OnOilRestore)
ON_COMMAND(ID_DEV_POWER_OFF, OnPowerOff)
ON_COMMAND(ID_DEV_POWER_ON, OnPowerOn)
ON_COMMAND(ID_DEV_RESTART, OnDevRestart)
ON_COMMAND(ID_DEV_FACTORY_RESET, OnFactoryReset)
ON_COMMAND(ID_DEV_RECORDING_START, OnDevRecordingStart)
ON_COMMAND(ID_DEV_RECORDING_STOP, OnDevRecordingStop)
ON_COMMAND(ID_DEV_LOG_OPEN, OnDevLogOpen)
ON_COMMAND(ID_DEV_LOG_CLOSE, OnDevLogClose)
ON_COMMAND(ID_DEV_FORMAT_DISK1, OnFormatDisk1)
ON_COMMAND(ID_DEV_FORMAT_DISK2, OnFormatDisk2)
ON_COMMAND(ID_DEV_MILEAGE_CLEAR, OnMileageClear)
ON_COMMAND(ID_DEV_ALARM_CLEAR, OnAlarmClear)
ON_COMMAND(ID_DEV_GPS_INTERVAL, OnGpsInterval)
ON_COMMAND(ID_DEV_PARAM_CONFIG, OnParamConfig)
ON_COMMAND(ID_DEV_PARAM_CONFIG_OTHER, OnParamConfig)
ON_COMMAND(ID_DEV_ENCODE_PARAM, OnEncodeParam)
ON_COMMAND(ID_DEV_WIFI_DOWNLOAD_TASK, OnWifiDownloadTask)
ON_COMMAND(ID_DEV_WIFI_AREA_CONF, OnWifiAreaConf)
ON_COMMAND(ID_DEV_OFFLINE_TASK, OnOfflineTask)
ON_COMMAND(ID_DEV_AREA_UPLOAD, OnAreaUpload)
ON_COMMAND(ID_DEV_MOTION_DETECT, OnMotionDetect)
ON_COMMAND(ID_DEV_TRAFFIC_STATISTIC, OnTrafficStatistic)
ON_COMMAND(ID_DEV_TRAFFIC_CONFIG, OnTrafficConfig)
ON_COMMAND(ID_DEV_DEVIA_TIME, OnDeviaTime)
ON_COMMAND(ID_DEV_CONF_TOOL, OnDevConfTool)
ON_COMMAND(ID_DEV_CONF_TOOL_PROPERTIES, OnDevConfToolProperties)
ON_COMMAND(ID_DEV_SMS_RESTART, OnSmsRestart)
ON_COMMAND(ID_DEV_SMS_SET_NUMBER, OnSmsSetNumber)
ON_COMMAND(ID_DEV_SMS_SET_IP, OnSmsSetIp)
ON_COMMAND(ID_DEV_SMS_SET_3G, OnSmsSet3g)
ON_COMMAND(ID_DEV_SMS_GET_STATE, OnSmsGetState)
END_MESSAGE_MAP()

CDlgPaneDev::CDlgPaneDev(CWnd* pParent) : CDlgSkinPane(IDD, pParent) { g_pPane.store(this); }

// The shared pointer is cleared only if it still names this pane, so a pane constructed later
// keeps its registration. The exchange may overwrite self, hence the copy.
CDlgPaneDev::~CDlgPaneDev() {
  CDlgPaneDev* self = this;
  g_pPane.compare_exchange_strong(self, nullptr);
  if (m_hEvent != nullptr) CloseHandle(m_hEvent);
  WipeText(m_strDevLoginPassword);
}

CDlgPaneDev* CDlgPaneDev::GetInstance() { return g_pPane.load(); }

void CDlgPaneDev::DoDataExchange(CDataExchange* pDX) {
  CDlgSkinPane::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TREE, m_Tree);
}

// Returning -1 makes the creation of the window fail. The members are created only when missing,
// so a second window on the same object would reuse those that are left.
int CDlgPaneDev::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDlgSkinPane::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_pSearch) {
    m_pSearch = std::make_unique<CDlgDevCombobox>(this);
    m_pSearch->Create(CDlgDevCombobox::IDD, this);
    m_pSearch->ShowWindow(SW_SHOW);
  }
  if (!m_pJT809) m_pJT809 = std::make_unique<CJT809Request>();
  // An auto-reset event, not signalled at the start; the destructor closes it.
  if (m_hEvent == nullptr) m_hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return 0;
}

BOOL CDlgPaneDev::OnInitDialog() {
  CDlgSkinPane::OnInitDialog();
  CUIManager& ui = CUIManager::Instance();
  m_Tree.SetBkColor(ui.GetTreeCtrlBkColor());
  if (CConfigSelvoINI::GetInstance()->GetUIStyle() == 1) m_Tree.SetTextColor(ui.GetTreeCtrlTextColor());
  // OnItemChanged ignores tick changes while this style is off, so the effects of ticks depend on
  // it.
  m_Tree.SetExtendedStyle(TVS_EX_CHECKDESCENDANTS, TVS_EX_CHECKDESCENDANTS);
  m_pImages = std::make_unique<CImageList>();
  m_pImages->Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(m_pImages.get(), CPathManager::GetInstance()->GetCommonFolder());
  m_Tree.SetImageList(m_pImages.get(), TVSIL_NORMAL);
  m_pStateImages = std::make_unique<CImageList>();
  m_pStateImages->Create(13, 13, ILC_COLOR24 | ILC_MASK, 32, 32);
  CBitmap states;
  // White is the mask colour, so the white parts of the bitmap are drawn transparent.
  if (states.LoadBitmap(MAKEINTRESOURCE(kCheckStatesBitmap))) m_pStateImages->Add(static_cast<HBITMAP>(states.GetSafeHandle()), RGB(255, 255, 255));
  m_Tree.SetImageList(m_pStateImages.get(), TVSIL_STATE);
  m_Tree.ModifyStyle(0, TVS_TRACKSELECT);
  Log(1, L"CDlgPaneDev::OnInitDialog: InsertUpdateVector");
  // This registers the tree without filling it here; LoadDevInfo fills it through ReFillDevInfo
  // once the devices are known.
  CDevCtrlMgr::GetInstance()->InsertUpdateVector(&m_Tree, this, LangText(kRootTextId), FILL_KIND);
  m_pTip = std::make_unique<CXTPTipWindow>();
  return TRUE;
}

void CDlgPaneDev::DrawBk(CDC* pDC) { CUIManager::Instance().DrawPaneDevBk(pDC, this); }

void CDlgPaneDev::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before the tree is attached.
  if (!m_Tree.GetSafeHwnd()) return;
  if (m_pSearch && m_pSearch->GetSafeHwnd()) m_pSearch->MoveWindow(0, 1, cx - 1, kTopHeight - 1);
  if (CWnd* processing = GetDlgItem(IDC_PROCESSING)) processing->MoveWindow(1, kTopHeight, cx - 1, 20);
  // The tree takes what the top row leaves: a pane 300 high gives it 279, starting at 21. The
  // processing control placed above covers the first 20 pixels of that area.
  m_Tree.MoveWindow(0, kTopHeight, cx, cy - kTopHeight);
}

// An answer of 0 means the task was refused and still belongs to the caller, which has to release
// it.
int CDlgPaneDev::QueueTask(ITask* task, int priority) { return JOBHIVE_AddMainThreadTask(task, priority); }

int CDlgPaneDev::GetServerBuild() { return CLoginInfo::GetInstance()->GetAppInfo()->nSvrBuild; }

// Tests bit 4 of the stage mask: 0x10 counts as loaded, 0x0F does not.
int CDlgPaneDev::IsDeviceListLoaded() {
  return (CVekClientApp::GetInstance()->GetLoadStageMask() & (1u << kLoadStageDevices)) != 0;
}

namespace {

void CALLBACK OnDeviceChange(int code, void* user) {
  auto* pane = static_cast<CDlgPaneDev*>(user);
  // Posting returns at once and works from a thread that does not own the window, so the library's
  // callback neither waits for the pane nor touches its controls.
  if (pane != nullptr) ::PostMessageW(pane->GetSafeHwnd(), WM_DEV_DEVICE_CHANGE, static_cast<WPARAM>(code), 0);
}

}  // namespace

void CDlgPaneDev::Start() {
  // While this is 0, OnItemChanged ignores every tick; LoadDevInfo sets it to 1 when the tree is
  // complete.
  m_bStarted = 0;
  Log(2, L"DlgPaneDev Start");
  if (!CLayoutMgr::GetInstance()->IsMapEnabled()) {
    const bool checks = (m_Tree.GetStyle() & TVS_CHECKBOXES) != 0;
    m_Tree.ModifyStyle(checks ? TVS_CHECKBOXES : 0, checks ? 0 : TVS_CHECKBOXES);
  }
  m_Tree.ModifyStyle(0, kTreeStyles);
  WIROX_DEVDeviceChangeCB(this, &OnDeviceChange);
  // The event pane gets the address of a member of this pane, so OnDestroy has to take it back by
  // passing null.
  if (CDlgPaneEvent* events = CDlgPaneEvent::GetInstance()) events->SetDevPane(GetSafeHwnd(), &m_bSelecting);
  CMgrVehicleStatus* status = CMgrVehicleStatus::GetInstance();
  status->SetNotifyWindow(GetSafeHwnd());
  status->Start();
  // Tells OnDestroy that there is a callback and a status manager to shut down.
  m_bStatusChannelOpen = 1;
  if (m_pTip) {
    m_pTip->Create(this);
    m_pTip->ShowWindow(SW_HIDE);
  }
  SetTimer(TIMER_REFRESH, CConfigSelvoINI::GetInstance()->GetSortTimeSeconds(), nullptr);
  if (IsDeviceListLoaded()) {
    LoadDevInfo();
  } else {
    // OnTimer then checks once a second and runs LoadDevInfo when the list has arrived.
    SetTimer(TIMER_WAIT_DEVICES, 1000, nullptr);
  }
}

void CDlgPaneDev::LoadDevInfo() {
  Log(2, L"CDlgPaneDev LoadDevInfo start ");
  // Keeps ticks that change during the refill from being taken for the user's: OnItemChanged and
  // OnCheckStateChanged leave the monitored list alone while it is set.
  m_bLoading = 1;
  // Raised before the refill, so that sort tasks still queued for the old items see that their
  // handles are out of date.
  ++m_nFillCount;
  // The old handle dies with the refill. Were it kept, a new item that happened to get the same
  // value would look to OnSelChanged like no change.
  m_hLastSelected = nullptr;
  CDevCtrlMgr::GetInstance()->ReFillDevInfo();
  m_bLoading = 0;
  // The map holds item handles and has to be rebuilt after each fill, or FindVehicleItem would
  // hand out deleted items.
  m_mapVehicleItems.clear();
  m_vecOnlineIdnos.clear();
  CDevCtrlMgr::GetInstance()->CollectVehicleItems(&m_Tree, m_Tree.GetRootItem(), m_mapVehicleItems,
                                                  &m_vecOnlineIdnos);
  m_nRootSortState = 1;
  OnSelectionActions();
  RefreshOnlineCounts();
  IdnoEntry* entries = nullptr;
  int count = 0;
  CVMgrDevice::GetInstance()->ListIdnos(entries, count);
  // Servers from kJsonStatusBuild on skip this step; their devices are only subscribed below.
  if (GetServerBuild() < kJsonStatusBuild) CMgrVehicleStatus::GetInstance()->SetStatusDevices(entries, count);
  SubscribeDevices(entries, count);
  PostVRDeviceListUpdate();
  m_bLoadDone = 1;
  if (CConfigSelvoINI::GetInstance()->IsShowAlarmDeal()) StartUrgentAlarmQuery();
  // The array from ListIdnos is this method's to free, which has to wait until both users above
  // have been given it.
  delete[] entries;
  m_bStarted = 1;
  // The load's and the fill's transients are freed now: give the heap's peak
  // back rather than keep it resident for the whole session.
  HeapCompact(GetProcessHeap(), 0);
}

void CDlgPaneDev::SubscribeDevices(const IdnoEntry* entries, int count) {
  // The entries go over as a plain block of bytes, but count is still the number of entries.
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->SetSubscribeDevices(reinterpret_cast<const char*>(entries), count);
}

void CDlgPaneDev::UpdateVRDeviceList() {
  std::map<int, CDevBase*> devices;
  // Devices of the newer kinds report as type 1 does: left out, their
  // vehicles would change only with the status poll.
  CVMgrDevice::GetInstance()->CopyFiltered(devices, 0x11, 0x111 | FILTER_TYPE_ABOVE_4, 0x11);
  CVehicleRunning* running = CVehicleRunning::GetInstance();
  // The list is emptied and built anew, so a device that has left the fleet does not linger in it.
  running->RemoveAll();
  running->AddDevices(devices);
  running->UpdateDeviceList();
}

// Merges requests: while a message is waiting, further calls do nothing. WindowProc clears the
// flag before it updates, so a request made during the update posts again. Without a window, or
// when the post fails, the update runs at once.
void CDlgPaneDev::PostVRDeviceListUpdate() {
  if (m_bVRListPosted) return;
  m_bVRListPosted = GetSafeHwnd() != nullptr && PostMessage(WM_DEV_UPDATE_VR_LIST);
  if (!m_bVRListPosted) UpdateVRDeviceList();
}

void CDlgPaneDev::StartUrgentAlarmQuery() {
  // An earlier query is stopped and closed first, since opening a new one overwrites its handle.
  if (m_hAlarmQuery != nullptr) {
    WIROX_StopAlarmQuery(m_hAlarmQuery);
    WIROX_CloseAlarmQuery(m_hAlarmQuery);
    m_hAlarmQuery = nullptr;
  }
  if (WIROX_OpenAlarmQuery(&m_hAlarmQuery, 0, 0) != 0) {
    // A failed open leaves the handle null, so OnDestroy does not close a query that was not
    // opened.
    m_hAlarmQuery = nullptr;
    return;
  }
  SYSTEMTIME begin;
  SYSTEMTIME end;
  GetUrgentAlarmWindow(time(nullptr), &begin, &end);
  // The library's threads reach the pane by its window handle: a post to a
  // pane that is gone fails and the record is freed there.
  void* user = GetSafeHwnd();
  WIROX_SetAlarmQueryMsgCB(m_hAlarmQuery, user, &OnUrgentAlarmMsg);
  WIROX_SetAlarmQueryDataCB(m_hAlarmQuery, user, &OnUrgentAlarmData);
  WIROX_SetAlarmQueryCountCB(m_hAlarmQuery, user, &OnUrgentAlarmCount);
  // Started last, with the callbacks already in place, so that no early result is missed.
  WIROX_StartAlarmUrgencyQuery(m_hAlarmQuery, 0, 0, &begin, &end);
}

void CDlgPaneDev::OnUrgentAlarmMsg(int code, int parameter, void*) {
  CLogWriter::GetInstance()->Log(2, L"CDlgPaneDev urgent alarm query: %d, %d", code, parameter);
}

// Passes on a copy, because the message is handled after this callback has returned. Records
// shorter than the structure are dropped, and longer ones are cut to its size. The copy belongs to
// OnUrgentAlarm once posted; if the post fails it is deleted here.
void CDlgPaneDev::OnUrgentAlarmData(const void* record, int length, void* user) {
  if (record == nullptr || length < static_cast<int>(sizeof(_GPSVehicleAlarm))) return;
  auto* copy = new _GPSVehicleAlarm;
  memcpy(copy, record, sizeof(*copy));
  if (!::PostMessageW(static_cast<HWND>(user), WM_DEV_URGENT_ALARM, 0, reinterpret_cast<LPARAM>(copy))) delete copy;
}

void CDlgPaneDev::OnUrgentAlarmCount(int count, void*) {
  CLogWriter::GetInstance()->Log(2, L"CDlgPaneDev urgent alarms: %d", count);
}

// Takes over the copy made by OnUrgentAlarmData and frees it on return, also when there is no
// event pane.
void CDlgPaneDev::OnUrgentAlarm(_GPSVehicleAlarm* record) {
  std::unique_ptr<_GPSVehicleAlarm> owned(record);
  if (CDlgPaneEvent* events = CDlgPaneEvent::GetInstance()) events->AddVehiAlarm(record, 0);
}

// Gives the span that ends at now and began kUrgentAlarmSeconds earlier, both in local time. tm
// counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1; weekdays start at
// Sunday = 0 in both structures and need no shift. Milliseconds stay 0.
void CDlgPaneDev::GetUrgentAlarmWindow(time_t now, SYSTEMTIME* begin, SYSTEMTIME* end) {
  const auto toLocal = [](time_t when, SYSTEMTIME* out) {
    struct tm local = {};
    localtime_r(&when, &local);
    memset(out, 0, sizeof(*out));
    out->wYear = static_cast<WORD>(local.tm_year + 1900);
    out->wMonth = static_cast<WORD>(local.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    out->wDay = static_cast<WORD>(local.tm_mday);
    out->wHour = static_cast<WORD>(local.tm_hour);
    out->wMinute = static_cast<WORD>(local.tm_min);
    out->wSecond = static_cast<WORD>(local.tm_sec);
  };
  toLocal(now - kUrgentAlarmSeconds, begin);
  toLocal(now, end);
}

void CDlgPaneDev::OnDestroy() {
  CDlgSkinPane::OnDestroy();
  KillTimer(TIMER_REFRESH);
  KillTimer(TIMER_COUNTS);
  KillTimer(TIMER_WAIT_DEVICES);
  // The callback and the notify window are cleared before the status manager is stopped, so that
  // they no longer aim at a window that is going away. The flag makes this run only after a Start.
  if (m_bStatusChannelOpen) {
    WIROX_DEVDeviceChangeCB(nullptr, nullptr);
    CMgrVehicleStatus::GetInstance()->SetNotifyWindow(nullptr);
    CMgrVehicleStatus::GetInstance()->Stop();
    m_bStatusChannelOpen = 0;
  }
  if (m_hAlarmQuery != nullptr) {
    WIROX_StopAlarmQuery(m_hAlarmQuery);
    WIROX_CloseAlarmQuery(m_hAlarmQuery);
    m_hAlarmQuery = nullptr;
  }
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_Tree);
  if (CDlgPaneEvent* events = CDlgPaneEvent::GetInstance()) events->SetDevPane(nullptr, nullptr);
  if (m_pJT809) m_pJT809->ReleaseHandle();
  m_pJT809.reset();
  // The query holds a plain pointer to this pane for its callbacks, so it has to go before the
  // pane does.
  m_pQuery.reset();
  // The box's object goes with the pane's: its window may still be on its way down.
  if (m_pSearch && m_pSearch->GetSafeHwnd()) m_pSearch->DestroyWindow();
  if (m_pTip && m_pTip->GetSafeHwnd()) m_pTip->DestroyWindow();
}

// ---- Online and offline ----------------------------------------------------------------------

void CDlgPaneDev::UpdateDevOnline(const _GPSVehicleAlarm* record, int listed) {
  if (record == nullptr) return;
  const std::string idno = IdnoOf(record->szDevIDNO, sizeof(record->szDevIDNO));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
  if (vehicle == nullptr) return;
  // Any other alarm type that gets here counts as offline.
  const int online = record->sAlarmType == CMgrVehicleStatus::ALARM_DEVICE_ONLINE ? 1 : 0;
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(idno.c_str());
  // Read before the record is applied, for the comparison further down.
  const int wasOnline = vehicle->IsOnline() ? 1 : 0;
  if (device == nullptr) return;
  ApplyOnlineRecord(device, record, online);
  CDevBase* fitted = vehicle->FindDeviceByIdno(idno.c_str());
  // The vehicle may hold another object for the same device id than the manager does; both have to
  // get the new state.
  if (fitted != nullptr && fitted != device) ApplyOnlineRecord(fitted, record, online);
  // The devices have their new state by now. If the vehicle as a whole reads as before, there is
  // no event, no recount and no repaint.
  if ((vehicle->IsOnline() ? 1 : 0) == wasOnline) return;
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (events != nullptr && listed != 0) events->AddVehiAlarm(record, 0);
  device->SetOnline(online);
  // Has to be set before OnVehicleStatusChanged, which tests this flag to decide whether the
  // online counters need a recount.
  vehicle->SetChangeFlag(CVehicleBase::CHANGE_ONLINE, 1);
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->LinkOnlineChange(vehicle, record);
  CDlgPaneEvent::PostUpdateVehicle(vehicle);
  OnVehicleStatusChanged(vehicle);
  // Vehicle and channel items take their pictures when painted.
  m_Tree.Invalidate(FALSE);
}

void CDlgPaneDev::ApplyOnlineRecord(CDevBase* device, const _GPSVehicleAlarm* record, int online) {
  device->SetNetAddress(static_cast<DWORD>(record->nParam[0]), record->nParam[1]);
  device->SetOnline(online);
  const int values[3] = {record->nParam[2], record->nParam[3], record->sExtraCode};
  for (int n = 0; n < 3; ++n) {
    // A zero leaves the device's earlier value in place. Other values are cut to one byte, so 258
    // is stored as 2.
    if (values[n] != 0) device->SetOnlineByte(n, static_cast<uint8_t>(values[n]));
  }
}

void CDlgPaneDev::AddDeviceChangeEvent() {
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (events == nullptr) return;
  // The row is taken only after the event pane was found, so none is taken from the pool without a
  // receiver.
  _tagEventInfo* row = CDlgPaneEvent::EventPool().Get();
  if (row == nullptr) return;
  GetLocalTime(&row->Time);
  row->nType = kEventDeviceChange;
  row->nAlarm = 0;
  row->strText = LangText(kDeviceChangeTextId);
  events->AddEventInfo(row);
}

// A recording whose stream failed ends here; a message for a recording that
// was stopped meanwhile is ignored.
void CDlgPaneDev::OnRecordFailed(CPVDataRecord* record, LPARAM reason) {
  CVideoRecord* recordings = CVideoRecord::GetInstance();
  // The pointer is looked up before it is read, because the recording may have been stopped and
  // freed while the message was waiting.
  if (!recordings->IsRegistered(record)) return;
  const int devId = record->GetDevId();
  const int channel = record->GetChannel();
  // The event is written while the recording is still registered; StopRecord comes last, and the
  // id and channel were copied beforehand.
  AddRecordEndEvent(devId, channel, reason);
  recordings->StopRecord(devId, channel);
}

void CDlgPaneDev::AddRecordEndEvent(int devId, int channel, LPARAM reason) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  if (vehicle == nullptr) return;
  CString text;
  // Vehicle "Bus 7" with channel "CH2" gives "Bus 7(CH2):" and then the reason, which is text
  // 16004 for -2 and text 16033 for anything else.
  text.Format(L"%s(%s):%s", vehicle->GetName().GetString(), vehicle->GetChannelName(channel).GetString(),
              LangText(reason == -2 ? 16004 : 16033).GetString());
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  _tagEventInfo* row = events != nullptr && events->GetSafeHwnd() ? CDlgPaneEvent::EventPool().Get() : nullptr;
  if (row != nullptr) {
    GetLocalTime(&row->Time);
    row->nType = kEventNotice;
    row->nAlarm = 1;
    row->strText = text;
    // A row the event pane never receives goes back to the pool, once.
    if (!::PostMessageW(events->GetSafeHwnd(), WM_PANE_EVENT_ADD, reinterpret_cast<WPARAM>(row), 0)) {
      CDlgPaneEvent::EventPool().Release(row);
    }
  }
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ShowPopupTip(text, LangText(kRecordFailedTitleId));
}

// ---- Refresh, counters and sorting -----------------------------------------------------------

bool CDlgPaneDev::IsRootItem(HTREEITEM item) {
  // Items whose picture is supplied by callback are ruled out first. The others are told apart by
  // their fixed picture: 0 in both states is the root, 1 in both is a group, as IsGroupItem tests.
  int image = -1, selected = -1;
  return item != nullptr && !CDevCtrlMgr::HasCallbackImage(&m_Tree, item) &&
         m_Tree.GetItemImage(item, image, selected) && image == 0 && selected == 0;
}

bool CDlgPaneDev::IsGroupItem(HTREEITEM item) {
  int image = -1, selected = -1;
  return item != nullptr && !CDevCtrlMgr::HasCallbackImage(&m_Tree, item) &&
         m_Tree.GetItemImage(item, image, selected) && image == 1 && selected == 1;
}

bool CDlgPaneDev::IsVehicleItem(HTREEITEM item) {
  return item != nullptr && CDevCtrlMgr::IsVehicleItem(&m_Tree, item);
}

// The item must be a vehicle item: the cast is not checked, and groups and channels keep other
// things in their item data.
CVehicleBase* CDlgPaneDev::VehicleOf(HTREEITEM item) {
  return reinterpret_cast<CVehicleBase*>(m_Tree.GetItemData(item));
}

// The answer is good for the present fill only, as LoadDevInfo builds the map. A vehicle without
// an item gives null.
HTREEITEM CDlgPaneDev::FindVehicleItem(int vehicleId) const {
  const auto found = m_mapVehicleItems.find(vehicleId);
  return found != m_mapVehicleItems.end() ? found->second : nullptr;
}

// Arming an id that is already running restarts it with the new time, so a burst of calls ends in
// a single tick.
void CDlgPaneDev::ArmTimer(UINT_PTR id, UINT elapse) {
  if (GetSafeHwnd()) SetTimer(id, elapse, nullptr);
}

void CDlgPaneDev::OnVehicleStatusChanged(CVehicleBase* vehicle) {
  if (vehicle == nullptr) return;
  // Only marks the vehicle; the update is queued when a refresh pass finds its row on screen.
  vehicle->SetUpdateState(1);
  const HTREEITEM item = CDevCtrlMgr::GetInstance()->FindTreeItem(&m_Tree, vehicle->GetId());
  if (item != nullptr) MarkSortWanted(m_Tree.GetParentItem(item));
  if (vehicle->TestChangeFlag(CVehicleBase::CHANGE_ONLINE)) {
    // A recount walks the whole tree, so it runs at once only if the last one is old enough.
    // Otherwise the timer gathers the changes that follow closely into one later count.
    if (GetTickCount64() - m_ullLastCountTick > kCountThrottleMs) {
      RefreshOnlineCounts();
    } else {
      ArmTimer(TIMER_COUNTS, kCountDelayMs);
    }
  }
  // The icon state is worked out when it is asked for; only a monitored
  // vehicle needs it now, to know whether its row's icon changed.
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (events == nullptr || vehicle->GetMonitorEntry() == nullptr) return;
  vehicle->GetIconState();
  if (vehicle->TestChangeFlag(CVehicleBase::CHANGE_ICON)) events->RequestMonitorRefresh();
}

// Marks a branch for sorting. A group carries its own state, while the root's is a member of the
// pane. Answers 1 only when a group was marked; for the root it is 0 although the mark was set.
int CDlgPaneDev::MarkSortWanted(HTREEITEM item) {
  if (item == nullptr) return 0;
  if (IsRootItem(item)) {
    m_nRootSortState = 1;
    return 0;
  }
  if (!IsGroupItem(item)) return 0;
  auto* group = reinterpret_cast<CDevGroup*>(m_Tree.GetItemData(item));
  if (group == nullptr) return 0;
  group->SetUpdateState(1);
  return 1;
}

// One pass over the rows on screen, queuing sorts and updates that are wanted. The timer is
// stopped at the start and armed again at the end, so the interval counts from the end of a pass.
// Rows out of sight stay marked until they are scrolled into view.
void CDlgPaneDev::RefreshVisibleItems() {
  KillTimer(TIMER_REFRESH);
  std::vector<HTREEITEM> items;
  CDevCtrlMgr::GetInstance()->GetVisibleItems(&m_Tree, items);
  HTREEITEM previous = nullptr;
  for (HTREEITEM item : items) {
    if (IsRootItem(item)) {
      if (m_nRootSortState == 1) PostSortRootItem(item);
    } else if (IsGroupItem(item)) {
      PostSortGroupItem(item);
    } else if (IsVehicleItem(item)) {
      const HTREEITEM parent = m_Tree.GetParentItem(item);
      CVehicleBase* vehicle = VehicleOf(item);
      // An offline vehicle directly before an online one of the same parent shows that the order
      // is stale, so the parent is marked. Vehicles of different parents are not compared.
      if (previous != nullptr && m_Tree.GetParentItem(previous) == parent && vehicle != nullptr &&
          vehicle->IsOnline() && VehicleOf(previous) != nullptr && !VehicleOf(previous)->IsOnline()) {
        MarkSortWanted(parent);
      }
      // The group's own row may have scrolled off the top, so its sort is also queued from its
      // vehicles. Repeats do nothing, since the first accepted task moves the state from 1 to 2.
      PostSortGroupItem(parent);
      if (vehicle != nullptr && vehicle->GetUpdateState() == 1) PostUpdateVehicleStatus(vehicle);
      previous = item;
    }
  }
  ArmTimer(TIMER_REFRESH, CConfigSelvoINI::GetInstance()->GetSortTimeSeconds());
}

int CDlgPaneDev::PostSortGroupItem(HTREEITEM item) {
  // A closed group keeps its mark and is not sorted until it is open.
  if (!IsGroupItem(item) || !(m_Tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED)) return 0;
  auto* group = reinterpret_cast<CDevGroup*>(m_Tree.GetItemData(item));
  if (group == nullptr || group->GetUpdateState() != 1) return 0;
  SortGroupTask* task = SortGroupTask::Create(item);
  if (task == nullptr) return 0;
  task->m_pTree = &m_Tree;
  task->m_pGroup = group;
  task->m_nFill = m_nFillCount;
  // A refused task goes back to its pool and frees its key; the group stays
  // wanted and a later pass tries again.
  if (QueueTask(task, SORT_PRIORITY) == 0) {
    task->Release();
    return 0;
  }
  // Set only once the queue has taken the task, so a refused one leaves the group at 1.
  group->SetUpdateState(2);
  return 1;
}

// Follows the same states as a group, 1 for wanted, 2 for queued and 0 for done, but they are kept
// in m_nRootSortState and no open branch is required.
int CDlgPaneDev::PostSortRootItem(HTREEITEM item) {
  if (m_nRootSortState != 1) return 0;
  SortRootTask* task = SortRootTask::Create(item);
  if (task == nullptr) return 0;
  task->m_pTree = &m_Tree;
  task->m_nFill = m_nFillCount;
  if (QueueTask(task, SORT_PRIORITY) == 0) {
    task->Release();
    return 0;
  }
  m_nRootSortState = 2;
  return 1;
}

int CDlgPaneDev::PostUpdateVehicleStatus(CVehicleBase* vehicle) {
  if (vehicle == nullptr || vehicle->GetUpdateState() != 1) return 0;
  UpdateVehicleTask* task = UpdateVehicleTask::Pool()->Get();
  if (task == nullptr) return 0;
  task->m_pVehicle = vehicle;
  task->m_pTree = &m_Tree;
  if (QueueTask(task, REFRESH_PRIORITY) == 0) {
    // The refused task goes back to its pool, and the vehicle stays at 1 for the next pass.
    task->Release();
    return 0;
  }
  vehicle->SetUpdateState(2);
  return 1;
}

// Recounts the tree from the root down and rewrites the counters in the captions.
void CDlgPaneDev::RefreshOnlineCounts() {
  m_nRootOnline = 0;
  int total = 0;
  const bool window = m_Tree.GetSafeHwnd() != nullptr;
  // Each group's caption is rewritten during the count, so drawing is switched off to avoid a
  // repaint per caption. What changed meanwhile is not drawn when it is switched on again, hence
  // the Invalidate below.
  if (window) m_Tree.SendMessage(WM_SETREDRAW, FALSE, 0);
  const HTREEITEM root = m_Tree.GetRootItem();
  if (root != nullptr) CountGroupItems(root, total, m_nRootOnline);
  if (window) {
    m_Tree.SendMessage(WM_SETREDRAW, TRUE, 0);
    m_Tree.Invalidate(FALSE);
  }
  // A delayed count that is still pending has nothing left to do, and one that just fired must not
  // repeat.
  if (GetSafeHwnd()) KillTimer(TIMER_COUNTS);
  m_ullLastCountTick = GetTickCount64();
  ShareOnlineCounts();
}

// The status bar shows the counts just taken and the event pane's legend is
// counted at the same moment, so the three never tell different numbers.
void CDlgPaneDev::ShareOnlineCounts() {
  if (CDlgPaneEvent* events = CDlgPaneEvent::GetInstance()) events->StartCountTask();
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ShowFleetCounts(m_nRootOnline, CVMgrVehicle::GetInstance()->GetCount());
}

// The counters this pane appends, "(online/total)", come off the end; a
// bracket of the group's own name stays.
CString CDlgPaneDev::WithoutCounters(const CString& text) {
  // "North (A)(3/12)" loses the last bracket and becomes "North (A)". The text stays whole when
  // the last bracket holds anything but digits around one slash, as in "Depot (1/b)", or when a
  // number is missing, as in "(/5)".
  const int open = text.ReverseFind(L'(');
  if (open < 0 || text.Right(1) != L")") return text;
  const CString inside = text.Mid(open + 1, text.GetLength() - open - 2);
  const int slash = inside.Find(L'/');
  if (slash <= 0 || slash + 1 == inside.GetLength()) return text;
  for (int i = 0; i < inside.GetLength(); ++i) {
    if (i != slash && (inside[i] < L'0' || inside[i] > L'9')) return text;
  }
  return text.Left(open);
}

// Counts the vehicles below the item and writes "(online/total)" behind its caption, subgroups
// first. A group with two vehicles, one of them online, and a subgroup at 1/3 ends at "(2/5)". The
// results are added to count and online, so the caller has to pass them in as zero.
void CDlgPaneDev::CountGroupItems(HTREEITEM item, int& count, int& online) {
  for (HTREEITEM child = m_Tree.GetChildItem(item); child != nullptr; child = m_Tree.GetNextSiblingItem(child)) {
    if (IsGroupItem(child)) {
      // Fresh zeros for each subgroup, because its caption must show its own sums and not those of
      // the siblings before it.
      int childCount = 0;
      int childOnline = 0;
      CountGroupItems(child, childCount, childOnline);
      count += childCount;
      online += childOnline;
      continue;
    }
    ++count;
    CVehicleBase* vehicle = VehicleOf(child);
    if (vehicle != nullptr && vehicle->IsOnline()) ++online;
  }
  const bool root = IsRootItem(item);
  // The root's caption is built anew, as its lead changes when the server is lost or back; a group
  // keeps its name without the old counters.
  const CString text = root ? RootCaption() : WithoutCounters(m_Tree.GetItemText(item));
  // The root's total comes from the vehicle manager, the same source as the status bar's, and not
  // from the items counted here.
  const int total = root ? CVMgrVehicle::GetInstance()->GetCount() : count;
  CString counters;
  counters.Format(L"(%d/%d)", online, total);
  m_Tree.SetItemText(item, text + counters);
}

// The root leads with the news that the server is lost, where a narrow pane
// still shows it.
CString CDlgPaneDev::RootCaption() {
  const CString caption = LangText(kRootTextId);
  return IsServerLost() ? L"[" + LangText(kServerLostTextId) + L"] " + caption : caption;
}

bool CDlgPaneDev::IsServerLost() {
  const CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  return main != nullptr && main->IsServerLost();
}

// Answers 1 and gives the item when the vehicle's row is on screen. Otherwise it answers 0 and
// leaves itemOut untouched.
int CDlgPaneDev::IsVehicleVisible(CVehicleBase* vehicle, HTREEITEM* itemOut) {
  if (vehicle == nullptr) return 0;
  std::vector<HTREEITEM> items;
  CDevCtrlMgr::GetInstance()->GetVisibleItems(&m_Tree, items);
  for (HTREEITEM item : items) {
    if (IsVehicleItem(item) && VehicleOf(item) == vehicle) {
      if (itemOut != nullptr) *itemOut = item;
      return 1;
    }
  }
  return 0;
}

void CDlgPaneDev::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TIMER_REFRESH:
      RefreshVisibleItems();
      return;
    case TIMER_COUNTS:
      RefreshOnlineCounts();
      return;
    case TIMER_WAIT_DEVICES:
      if (IsDeviceListLoaded()) {
        // Stopped before the load, so that a tick handled while the load is running cannot start a
        // second one.
        KillTimer(TIMER_WAIT_DEVICES);
        LoadDevInfo();
      }
      return;
    default:
      CDlgSkinPane::OnTimer(nIDEvent);
  }
}

// ---- Notifications, selection and drag -------------------------------------------------------

BOOL CDlgPaneDev::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header == nullptr || header->idFrom != IDC_TREE) return CDlgSkinPane::OnNotify(wParam, lParam, pResult);
  // A click in the tree clears the event pane's list-clicked flag before the notification itself
  // is handled below.
  if (header->code == NM_CLICK || header->code == NM_DBLCLK || header->code == NM_RCLICK ||
      header->code == NM_RDBLCLK) {
    if (CDlgPaneEvent* events = CDlgPaneEvent::GetInstance()) events->SetListClicked(FALSE);
  }
  switch (header->code) {
    case TVN_ITEMCHANGEDW:
      OnItemChanged(reinterpret_cast<const NMTVITEMCHANGE*>(lParam));
      *pResult = 0;
      return TRUE;
    case TVN_SELCHANGEDW:
      OnSelChanged();
      *pResult = 0;
      return TRUE;
    case TVN_ITEMEXPANDEDW:
      *pResult = OnItemExpanded(reinterpret_cast<const NMTREEVIEWW*>(lParam));
      return TRUE;
    case TVN_FIRSTVISIBLECHANGED: {
      const auto* notify = reinterpret_cast<const NMTREEVIEWW*>(lParam);
      // Scrolling brings in rows that no pass has looked at yet, so the next pass is brought
      // forward.
      if (notify->itemOld.hItem != notify->itemNew.hItem) ArmTimer(TIMER_REFRESH, kEarlyPassMs);
      *pResult = 0;
      return TRUE;
    }
    case TVN_BEGINDRAGW:
      BeginTreeDrag(reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem);
      *pResult = 0;
      return TRUE;
    // A nonzero result keeps the tree from opening or closing the item, so with the expand setting
    // at 0 a double click only starts the preview.
    case NM_DBLCLK:
      *pResult = CConfigSelvoINI::GetInstance()->GetExpandNode() == 0 ? 1 : 0;
      PreviewSelected(CConfigSelvoINI::GetInstance()->GetDragMainStream(), 0);
      return TRUE;
    case NM_RCLICK:
      *pResult = 0;
      ShowContextMenu();
      return TRUE;
    case NM_KILLFOCUS:
      if (m_Tree.IsWindowVisible()) RepaintAfterFocusLoss();
      *pResult = 0;
      return TRUE;
    case NM_CUSTOMDRAW:
      *pResult = OnCustomDraw(reinterpret_cast<NMCUSTOMDRAW*>(lParam));
      return TRUE;
    default:
      return CDlgSkinPane::OnNotify(wParam, lParam, pResult);
  }
}

// The top bar is repainted with the tree: its tabs show the pane's focus.
void CDlgPaneDev::RepaintAfterFocusLoss() {
  m_Tree.Invalidate(FALSE);
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgTopTag* topBar = main != nullptr ? main->GetTopTag() : nullptr;
  if (topBar != nullptr && topBar->GetSafeHwnd()) topBar->Invalidate();
}

// The selected row's label in the pane's own colours, any other label in the
// window-text colour.
LRESULT CDlgPaneDev::OnCustomDraw(NMCUSTOMDRAW* draw) {
  LRESULT result = CDRF_NOTIFYITEMDRAW;
  // The stages of the control as a whole end here; the answer asks for a notification for each
  // item, and those do the drawing.
  if ((draw->dwDrawStage & CDDS_ITEM) == 0 || draw->hdc == nullptr) return result;
  const HTREEITEM item = reinterpret_cast<HTREEITEM>(draw->dwItemSpec);
  CRect rect;
  // TRUE asks for the rectangle of the label alone. The call fails for an item that is not
  // visible, and then nothing is drawn.
  if (!m_Tree.GetItemRect(item, &rect, TRUE)) return result;
  CDC* dc = CDC::FromHandle(draw->hdc);
  const CString text = m_Tree.GetItemText(item);
  if (item == m_Tree.GetSelectedItem()) {
    dc->FillSolidRect(&rect, kSelectedRowColour);
    const COLORREF textColour = dc->SetTextColor(RGB(255, 255, 255));
    const COLORREF backColour = dc->SetBkColor(kSelectedRowColour);
    dc->TextOut(rect.left + 3, rect.top + 2, text);
    // The device context belongs to the control, so its colours are put back for whatever is drawn
    // next.
    dc->SetTextColor(textColour);
    dc->SetBkColor(backColour);
    return result | CDRF_NOTIFYPOSTPAINT;
  }
  const COLORREF textColour = dc->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
  dc->TextOut(rect.left + 3, rect.top + 2, text);
  dc->SetTextColor(textColour);
  return result;
}

void CDlgPaneDev::OnSelChanged() {
  const HTREEITEM selected = m_Tree.GetSelectedItem();
  // Stops a repeated notification for the same item from starting the alarm query again.
  if (selected == m_hLastSelected) return;
  m_hLastSelected = selected;
  if (CVehicleBase* vehicle = IsVehicleItem(selected) ? VehicleOf(selected) : nullptr) {
    ShowWaiting(true);
    if (CDlgPaneEvent* events = CDlgPaneEvent::GetInstance()) events->SelectVehicle(vehicle->GetId());
    ShowInStatusWindow(vehicle);
    if (CConfigSelvoINI::GetInstance()->IsShowVehicleAlarm()) StartRecentAlarmQuery(vehicle);
    ShowWaiting(false);
  }
  // Keeps OnSelectionActions from being entered again if it leads to another selection change. The
  // event pane holds the address of this flag since Start.
  if (!m_bSelecting) {
    m_bSelecting = 1;
    OnSelectionActions();
    m_bSelecting = 0;
  }
  // The keyboard goes to the tree after a selection made from elsewhere, but not while the tree is
  // hidden.
  if (::GetFocus() != m_Tree.GetSafeHwnd() && m_Tree.IsWindowVisible()) m_Tree.SetFocus();
}

void CDlgPaneDev::OnSelectionActions() {
  ++m_nSelectionActions;
  HTREEITEM item = m_Tree.GetSelectedItem();
  int image = -1, selected = -1;
  if (item != nullptr && m_Tree.GetItemImage(item, image, selected) && CDevCtrlMgr::IsChannelImage(image)) {
    // A selected channel stands for its vehicle, which is the item above it.
    item = m_Tree.GetParentItem(item);
  }
  CVehicleBase* vehicle = IsVehicleItem(item) ? VehicleOf(item) : nullptr;
  if (vehicle == nullptr) return;
  if (CDlgPaneEvent* events = CDlgPaneEvent::GetInstance()) events->SelectVehicle(vehicle->GetId());
  ShowInStatusWindow(vehicle);
}

void CDlgPaneDev::ShowInStatusWindow(CVehicleBase* vehicle) {
  if (CDlgDevStatus* status = CDlgDevStatus::GetInstance()) status->SetVehicle(vehicle->GetId());
}

void CDlgPaneDev::StartRecentAlarmQuery(CVehicleBase* vehicle) {
  if (!m_pQuery) m_pQuery = std::make_unique<CSvrQuery>();
  // The query object is reused from one vehicle to the next, so the previous request is cleared
  // before the new parameters go in.
  m_pQuery->ResetRequest();
  m_pQuery->SetCallbacks(OnRecentAlarmReplyCB, this, OnRecentAlarmError, this);
  m_pQuery->SetParam(L"Device", vehicle->GetMainDevIdnoText().GetString());
  SYSTEMTIME today;
  GetLocalTime(&today);
  CString date;
  // Month and day are padded to two digits: the fifth of March is sent as 03-05 after the year.
  date.Format(L"%04d-%02d-%02d", today.wYear, today.wMonth, today.wDay);
  m_pQuery->SetParam(L"Date", date.GetString());
  m_pQuery->SendRequest(L"XGET_RECENTLY_ALARM");
}

void CDlgPaneDev::OnRecentAlarmReplyCB(CSvrQuery*, void* user) {
  static_cast<CDlgPaneDev*>(user)->OnRecentAlarmReply();
}

void CDlgPaneDev::OnRecentAlarmError(CSvrQuery*, std::wstring errorText, void* user) {
  if (errorText.empty()) return;
  ::MessageBoxW(static_cast<CDlgPaneDev*>(user)->GetSafeHwnd(), errorText.c_str(), L"", MB_OK);
}

void CDlgPaneDev::OnRecentAlarmReply() {
  xtTable* table = m_pQuery ? m_pQuery->GetFirstTable() : nullptr;
  CDlgPaneVehicleAlarm* pane = CDlgPaneVehicleAlarm::GetInstance();
  if (table == nullptr || pane == nullptr) return;
  // The list is cleared only once a table has arrived, so a reply without one leaves the old rows
  // standing.
  pane->ClearList();
  int row = 0;
  for (; !table->IsEof(); table->MoveNext()) {
    const CString idno(table->GetFieldValue(L"DevIDNO", L"").c_str());
    const CString time(table->GetFieldValue(L"ArmTime", L"").c_str());
    pane->AddAlarmItem(&row, idno, time, table->GetFieldInt(L"ArmType", 0));
  }
}

LRESULT CDlgPaneDev::OnItemExpanded(const NMTREEVIEWW* notify) {
  // True for opening only. PostSortGroupItem passes over closed groups, so a group is marked when
  // it opens and an early pass is armed to sort it.
  if (!(notify->itemOld.state & TVIS_EXPANDED) && (notify->itemNew.state & TVIS_EXPANDED)) {
    MarkSortWanted(notify->itemNew.hItem);
    ArmTimer(TIMER_REFRESH, kEarlyPassMs);
  }
  return 0;
}

namespace {

// The drop targets take device ids: a vehicle is named by its main device, a
// channel by the device that carries it.
int DraggedDeviceId(CVehicleBase* vehicle, int channel) {
  // A channel of -1 asks for the vehicle itself. When no device is found for a channel the main
  // device stands in, and 0 means there is no device to name.
  if (vehicle == nullptr) return 0;
  CDevBase* device = channel >= 0 ? vehicle->FindDeviceByChannel(channel) : nullptr;
  if (device == nullptr) device = vehicle->GetMainDevice();
  return device != nullptr ? device->GetDevId() : 0;
}

}  // namespace

// Fills in what a drop target receives; pData needs room for two numbers. In the node format the
// first is the kind, 1 for the root, 2 for a group and 3 for a vehicle, and the second an id. The
// channel format holds device id and channel, so channel 2 on device 40 gives 40 and 2. Answering
// -1 calls the drag off.
int CDlgPaneDev::OnDragData(HTREEITEM item, DevDragData* drag) {
  if (item == nullptr || drag == nullptr || drag->pData == nullptr) return -1;
  if (!CheckVideoPreviewRight()) return -1;
  int image = -1, selected = -1;
  m_Tree.GetItemImage(item, image, selected);
  if (CDevCtrlMgr::IsVehicleImage(image)) {
    drag->strFormat = L"V_DEV_NODE_DRAG";
    drag->pData[0] = 3;
    drag->pData[1] = DraggedDeviceId(VehicleOf(item), -1);
  } else if (image == 0 && selected == 0) {
    drag->strFormat = L"V_DEV_NODE_DRAG";
    // The root has no id; the second number keeps the 0 that BeginTreeDrag put there.
    drag->pData[0] = 1;
  } else if (image == 1 && selected == 1) {
    auto* group = reinterpret_cast<CDevGroup*>(m_Tree.GetItemData(item));
    drag->strFormat = L"V_DEV_NODE_DRAG";
    drag->pData[0] = 2;
    drag->pData[1] = group != nullptr ? group->GetInfo()->nID : 0;
  } else if (CDevCtrlMgr::IsChannelImage(image) && CDevCtrlMgr::IsChannelImage(selected)) {
    const int channel = static_cast<int>(m_Tree.GetItemData(item));
    drag->strFormat = L"V_DEV_CHN_DRAG";
    drag->pData[0] = DraggedDeviceId(VehicleOf(m_Tree.GetParentItem(item)), channel);
    drag->pData[1] = channel;
  } else {
    return -1;
  }
  m_Tree.InvalidateItem(item);
  return 0;
}

bool CDlgPaneDev::BeginTreeDrag(HTREEITEM item) {
  int data[2] = {0, 0};
  DevDragData drag{data, CString()};
  // SendMessage waits for the answer, so the buffer on the stack is still valid while OnDragData
  // fills it. Anything but 0 means there is nothing to drag.
  if (SendMessage(WM_DEV_DRAG_DATA, reinterpret_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&drag)) != 0) return false;
  // Registering the same name yields the same format number everywhere, so a drop target finds
  // this format by its name.
  return DragGlobalCopy(::RegisterClipboardFormatW(drag.strFormat), data, sizeof(data));
}

// An id of -1, or one without an item, leaves the selection alone, but the focus still moves when
// asked for.
void CDlgPaneDev::SelectVehicleById(int vehicleId, bool focus) {
  if (vehicleId != -1) {
    const HTREEITEM item = CDevCtrlMgr::GetInstance()->FindTreeItem(&m_Tree, vehicleId);
    if (item != nullptr) {
      if (m_Tree.GetSelectedItem() != item) {
        m_Tree.SelectItem(item);
        m_Tree.SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
      }
      // Also done when the item was selected already, since it may have been scrolled out of view.
      m_Tree.EnsureVisible(item);
    }
  }
  if (focus && m_Tree.GetSafeHwnd()) m_Tree.SetFocus();
}

void CDlgPaneDev::OnJT809Reply(WPARAM request, LPARAM message) {
  // The request is ended even when the reply carries no message.
  if (m_pJT809) m_pJT809->EndRequest(request);
  // TakeReply releases the library's message whatever the result.
  if (message != 0 && CJT809Request::TakeReply(message) == 0) ShowMsgTip(LangText(kJT809SuccessTextId), CString(), 0);
}

// Takes a point in the tree's client coordinates and shows the name of the file a channel is being
// recorded to. Anything but a channel under a vehicle, and a channel without a file name, shows no
// tip.
void CDlgPaneDev::ShowRecordFileTip(CPoint point) {
  if (!m_pTip || !m_pTip->GetSafeHwnd()) return;
  const HTREEITEM item = m_Tree.HitTest(point, nullptr);
  if (item == nullptr) return;
  int image = -1, selected = -1;
  m_Tree.GetItemImage(item, image, selected);
  if (!CDevCtrlMgr::IsChannelImage(image) || !CDevCtrlMgr::IsChannelImage(selected)) return;
  const HTREEITEM parent = m_Tree.GetParentItem(item);
  if (!IsVehicleItem(parent) || VehicleOf(parent) == nullptr) return;
  const CString file = RecordFileName(VehicleOf(parent)->GetMainDevId(), static_cast<int>(m_Tree.GetItemData(item)));
  if (file.IsEmpty()) return;
  m_pTip->SetTipText(CString(), file);
  CPoint local = point;
  // Start created the tip with the pane as its parent, so the point is moved from the tree's
  // coordinates to the pane's.
  m_Tree.MapWindowPoints(this, &local, 1);
  const CRect around(local.x, local.y, local.x + 5, local.y + 5);
  m_pTip->ShowTipWindow(around, local, kTipStyle, kTipDelayMs, 0, FALSE);
}

CString CDlgPaneDev::RecordFileName(int devId, int channel) {
  return CVideoRecord::GetInstance()->GetRecordFileName(devId, channel);
}

BOOL CDlgPaneDev::PreTranslateMessage(MSG* msg) {
  // The base dialog would turn Escape and Enter into Cancel and OK, which could close the pane.
  // FALSE sends the key on to normal dispatch without that step.
  if (msg->message == WM_KEYDOWN && msg->hwnd == GetSafeHwnd() &&
      (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
    return FALSE;
  }
  // The tip is looked for only while no button is held, so it stays out of the way of a drag.
  if (msg->message == WM_MOUSEMOVE && msg->hwnd == m_Tree.GetSafeHwnd() &&
      (msg->wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) {
    // The casts to short keep the sign: 0xFFFF is -1, a point just outside the tree, and not
    // 65535.
    ShowRecordFileTip(CPoint(static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))));
  }
  return CDlgSkinPane::PreTranslateMessage(msg);
}

// ---- Ticks -----------------------------------------------------------------------------------

void CDlgPaneDev::OnItemChanged(const NMTVITEMCHANGE* change) {
  if (!m_bStarted || !(m_Tree.GetExtendedStyle() & TVS_EX_CHECKDESCENDANTS)) return;
  const int index = StateImageIndex(change->uStateNew);
  // The notification also comes for selecting or opening an item; only a change of the box goes
  // further.
  if (index == StateImageIndex(change->uStateOld)) return;
  ShowWaiting(true);
  // While m_bLoading is set neither step acts: ApplyTickChange is skipped and OnCheckStateChanged
  // returns at once. Otherwise an answer of 0 ends the matter, as when a vehicle could not be
  // added.
  if (m_bLoading || ApplyTickChange(change->hItem, index) != 0) OnCheckStateChanged(change->hItem, index);
  ShowWaiting(false);
}

// Unticking takes vehicles off the event pane's monitored list; ticking a
// vehicle puts it on. Answers whether the tick's own effects follow.
int CDlgPaneDev::ApplyTickChange(HTREEITEM item, int index) {
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (events == nullptr) return 1;
  if (IsVehicleItem(item)) {
    CVehicleBase* vehicle = VehicleOf(item);
    if (vehicle == nullptr) return 1;
    if (index != 2) return events->DelVehiRunning(vehicle);
    const int added = events->AddVehiRunning(vehicle, 1, 1);
    if (added != 0) events->UpdateVehiRunning(vehicle->GetId());
    return added;
  }
  // For a ticked root or group nothing is done here; OnCheckStateChanged adds its vehicles next.
  if (index == 2) return 1;
  CDlgPaneEvent::VehicleMap vehicles;
  if (IsRootItem(item)) {
    CVMgrVehicle::GetInstance()->CopyFiltered(vehicles, kAnyState, kAnyType, kAnyFee);
  } else if (IsGroupItem(item)) {
    auto* group = reinterpret_cast<CDevGroup*>(m_Tree.GetItemData(item));
    _GPSGroupInfo info{};
    std::map<int, _GPSGroupInfo> parents;
    std::map<int, _GPSGroupInfo> children;
    const int id = group != nullptr ? group->GetInfo()->nID : 0;
    // Collects the group together with the groups under it, so unticking a company also takes off
    // the vehicles of its subgroups.
    if (group != nullptr && CVMgrGroup::GetInstance()->GetGroupTree(id, info, parents, children) != 0) {
      CVMgrVehicle::GetInstance()->CopyFilteredInGroups(id, children, vehicles, kAnyState, kAnyType, kAnyFee);
    }
  } else {
    return 1;
  }
  events->DelDevList(vehicles);
  return 1;
}

namespace {

// Clusters are redrawn once the monitored vehicles changed, on a loaded map that clusters.
void UpdateMainMapCluster() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgPaneMap* pane = main != nullptr ? main->GetMainMapPane() : nullptr;
  if (pane == nullptr || pane->GetMapHandle() == nullptr) return;
  // Both map queries are read here with 0 as yes.
  if (MAP_IsLoadComplete(pane->GetMapHandle()) == 0 && MAP_IsClusterEnable(pane->GetMapHandle()) == 0) {
    MAP_UpdateCluster(pane->GetMapHandle());
  }
}

}  // namespace

// Carries out what follows a tick, reached from OnItemChanged and from WM_DEV_CHECK_CHANGED. When
// a box was cleared, only the map's clusters are left to redraw, as ApplyTickChange has already
// taken the vehicles off the list.
void CDlgPaneDev::OnCheckStateChanged(HTREEITEM item, int stateIndex) {
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (m_bLoading || events == nullptr) return;
  if (stateIndex != 2) {
    UpdateMainMapCluster();
    return;
  }
  if (IsVehicleItem(item)) {
    // On the way through OnItemChanged the vehicle has been added already, so here it is just
    // selected in the event pane.
    if (CVehicleBase* vehicle = VehicleOf(item)) events->SelectVehicle(vehicle->GetId());
  } else if (IsGroupItem(item)) {
    if (auto* group = reinterpret_cast<CDevGroup*>(m_Tree.GetItemData(item))) {
      events->AddGroupVehiRunning(group->GetInfo()->nID);
    }
  } else if (IsRootItem(item)) {
    m_bAllTicked = 1;
    events->AddAllVehiRunning();
  }
  UpdateMainMapCluster();
}

// Ticks the online vehicles if the setting asks for it, then those remembered from before a
// restart. The branches are settled and the clusters redrawn once at the end, not per vehicle.
// Without a map nothing is ticked.
void CDlgPaneDev::CheckOnlineVehicles() {
  if (!CLayoutMgr::GetInstance()->IsMapEnabled()) return;
  if (CConfigSelvoINI::GetInstance()->GetAllOnline()) {
    for (const std::string& idno : m_vecOnlineIdnos) TickVehicle(CVMgrVehicle::GetInstance()->FindByIdno(idno.c_str()));
  }
  for (int id : CRestartResume::TakeTickedVehicles()) TickVehicle(CVMgrVehicle::GetInstance()->FindById(id));
  SettleBranchTicks();
  // 0 means no vehicle was remembered. The focus stays where it is.
  if (const int selected = CRestartResume::TakeSelectedVehicle()) SelectVehicleById(selected, false);
  UpdateMainMapCluster();
}

// Vehicles ticked one by one leave the boxes above them as they were: a
// company or group shows ticked exactly when everything ticked under it is.
void CDlgPaneDev::SettleBranchTicks() {
  // Writing a box raises the same notification as a user's click. Without the flag, settling a
  // group would add or remove all of its vehicles.
  m_bLoading = 1;
  for (HTREEITEM item = m_Tree.GetRootItem(); item != nullptr; item = m_Tree.GetNextSiblingItem(item)) {
    SettleBranchTicks(item);
  }
  m_bLoading = 0;
}

// The item's tick index once its branch is settled; 0 when it has no say
// (no box, or a group without boxed vehicles under it).
int CDlgPaneDev::SettleBranchTicks(HTREEITEM item) {
  const int own = StateImageIndex(m_Tree.GetItemState(item, TVIS_STATEIMAGEMASK));
  if (IsVehicleItem(item)) return own;
  bool boxed = false;
  bool all = true;
  for (HTREEITEM child = m_Tree.GetChildItem(item); child != nullptr; child = m_Tree.GetNextSiblingItem(child)) {
    // Called before anything is decided, so every branch below is settled even when one unticked
    // vehicle has already fixed the result.
    const int index = SettleBranchTicks(child);
    if (index == 0) continue;
    boxed = true;
    all = all && index == 2;
  }
  if (own == 0 || !boxed) return 0;
  // Children at 2 and 2 give 2, and children at 2 and 1 give 1; those at 0 were left out above.
  const int settled = all ? 2 : 1;
  if (settled != own) m_Tree.SetItemState(item, all ? kChecked : kUnchecked, TVIS_STATEIMAGEMASK);
  return settled;
}

void CDlgPaneDev::TickVehicle(CVehicleBase* vehicle) {
  const HTREEITEM item = vehicle != nullptr ? FindVehicleItem(vehicle->GetId()) : nullptr;
  if (item == nullptr) return;
  // Held only around the write, so that the notification has no effects of its own and the vehicle
  // is added once, by the call below.
  m_bLoading = 1;
  m_Tree.SetItemState(item, kChecked, TVIS_STATEIMAGEMASK);
  m_bLoading = 0;
  if (CDlgPaneEvent* events = CDlgPaneEvent::GetInstance()) events->AddVehiRunning(vehicle, 0, 0);
  // Lets the window answer between vehicles when many are ticked in a row. m_bLoading is clear
  // again by now, so a tick the user makes meanwhile counts. Handlers may run in here, so callers
  // must not rely on the pane being unchanged afterwards.
  PumpWindowMessages(GetSafeHwnd());
}

std::vector<int> CDlgPaneDev::GetTickedVehicleIds() const {
  std::vector<int> ids;
  for (const auto& [id, item] : m_mapVehicleItems) {
    if (m_Tree.GetItemState(item, TVIS_STATEIMAGEMASK) == kChecked) ids.push_back(id);
  }
  // Gives ascending ids whatever order the map is walked in.
  std::sort(ids.begin(), ids.end());
  return ids;
}

void CDlgPaneDev::ShowWaiting(bool show) {
  if (show) {
    CDlgWaiting::GetInstance()->ShowWaitingWindow(kWaitingTimeoutMs, TRUE);
  } else {
    CDlgWaiting::GetInstance()->Show(FALSE);
  }
}

// Entry point for the pane's own messages. Some carry pointers: WM_DEV_URGENT_ALARM hands over a
// record to be freed, while WM_DEV_IS_VISIBLE and WM_DEV_DRAG_DATA write through the sender's
// pointer and return an answer, so they have to be sent and not posted.
LRESULT CDlgPaneDev::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DEV_STATUS_CHANGED:
      if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(static_cast<int>(wParam))) {
        OnVehicleStatusChanged(vehicle);
      }
      return 0;
    case WM_DEV_RECORD_END:
      OnRecordFailed(reinterpret_cast<CPVDataRecord*>(wParam), lParam);
      return 0;
    case WM_DEV_CHECK_CHANGED:
      if (!m_bLoading) OnCheckStateChanged(reinterpret_cast<HTREEITEM>(wParam), static_cast<int>(lParam));
      return 0;
    case WM_DEV_SELECT_ITEM:
      if (lParam == 1) m_Tree.SelectItem(reinterpret_cast<HTREEITEM>(wParam));
      return 0;
    case WM_DEV_IS_VISIBLE:
      return IsVehicleVisible(reinterpret_cast<CVehicleBase*>(wParam), reinterpret_cast<HTREEITEM*>(lParam));
    case WM_DEV_DRAG_DATA:
      return OnDragData(reinterpret_cast<HTREEITEM>(wParam), reinterpret_cast<DevDragData*>(lParam));
    case WM_DEV_DEVICE_CHANGE:
      AddDeviceChangeEvent();
      return 0;
    case WM_DEV_UPDATE_VR_LIST:
      // Cleared before the update, so a change that comes in during it can post a new request.
      m_bVRListPosted = FALSE;
      UpdateVRDeviceList();
      return 0;
    case WM_DEV_CLEAR_ALARM:
      SendControlCommand(CTRL_CLEAR_ALARM, 0);
      return 0;
    case WM_DEV_SEARCH_SELECT:
    case WM_DEV_SEARCH_SELECT_FOCUS:
      SelectVehicleById(static_cast<int>(wParam), message == WM_DEV_SEARCH_SELECT_FOCUS);
      return 0;
    case WM_JT809_REPLY:
      OnJT809Reply(wParam, lParam);
      return 0;
    case WM_DEV_URGENT_ALARM:
      OnUrgentAlarm(reinterpret_cast<_GPSVehicleAlarm*>(lParam));
      return 0;
    case CMgrVehicleStatus::WM_DEVICE_ONLINE_ALARM:
      UpdateDevOnline(reinterpret_cast<const _GPSVehicleAlarm*>(lParam));
      return 0;
    case WM_DEV_WAITING_FLAG:
      ShowWaiting(wParam != 0);
      return 0;
    case WM_DEV_WAITING:
      // 4 shows the waiting window and 5 hides it; other values are ignored.
      if (wParam == 4 || wParam == 5) ShowWaiting(wParam == 4);
      return 0;
    case WM_DEV_CLEAR_LIST_CLICK:
      if (CDlgPaneEvent* events = CDlgPaneEvent::GetInstance()) events->SetListClicked(FALSE);
      return 0;
    // These three are answered with 0 and kept from the base class.
    case 5127:
    case 5378:
    case 9216:
      return 0;
    default:
      return CDlgSkinPane::WindowProc(message, wParam, lParam);
  }
}

// ---- Live video of the selection -------------------------------------------------------------

void CDlgPaneDev::PreviewSelected(int mainStream, int mode) {
  m_bOpeningVideo = 1;
  const HTREEITEM item = m_Tree.GetSelectedItem();
  int channel = -1;
  // Without the preview right or a selection the vehicle stays null and nothing is opened. The
  // channel stays -1 unless the selection names one.
  CVehicleBase* vehicle = CheckVideoPreviewRight() && item != nullptr ? GetSelectedVehicle(&channel) : nullptr;
  if (vehicle != nullptr && vehicle->IsPayExpired()) {
    // Cleared before the tip and not after it, so the flag does not stay set while the tip is
    // shown.
    m_bOpeningVideo = 0;
    ShowMsgTip(LangText(82051), L"", 0);
    return;
  }
  if (vehicle != nullptr && channel >= 0) {
    PreviewChannel(vehicle, channel, mainStream, mode);
  } else if (vehicle != nullptr && IsVehicleItem(item)) {
    PreviewVehicle(vehicle, mainStream, mode);
  }
  m_bOpeningVideo = 0;
}

void CDlgPaneDev::PreviewChannel(CVehicleBase* vehicle, int channel, int mainStream, int mode) {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (preview == nullptr) return;
  const int devId = vehicle->GetMainDevId();
  int shownIn = 0;
  // A channel that is already on screen is not opened twice; the tip names the window it is in.
  if (preview->FindChannelWindow(devId, channel, mainStream != 0, &shownIn)) {
    m_bOpeningVideo = 0;
    CString text;
    text.Format(LangText(16047), shownIn);
    ShowMsgTip(text, L"", 0);
    return;
  }
  // True means the channel was opened. Otherwise the selected preview window is covered to make
  // room for it.
  if (preview->OpenChannel(devId, channel, mainStream != 0, mode, -1)) return;
  CoverSelectedPreviewWindow(devId, channel, mainStream != 0);
}

void CDlgPaneDev::PreviewVehicle(CVehicleBase* vehicle, int mainStream, int mode) {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (preview == nullptr) return;
  // Opens what it can and gets back the channels that found no place. They are named together in a
  // single tip, and an empty list means that none was left over.
  const std::vector<int> unopened = preview->OpenVehicleChannels(vehicle, mainStream != 0, mode);
  if (unopened.empty()) return;
  m_bOpeningVideo = 0;
  ShowMsgTip(CDlgPanePreview::UnopenedChannelsText(vehicle, unopened), L"", 0);
}

/*
 * Drives a pane that runs one voice session at a time: talkback with a device, listening to a
 * device, or broadcasting to several. A start comes from the pane's button through a device
 * picker, or from StartVoice with a device already known; both end in StartSession, which hands
 * over to the service singleton for m_nMode. The services report back by window messages, which
 * update the status line or end the session. A one-second timer closes sessions that exceed the
 * configured time. m_nMode mirrors the radio buttons, so code that changes it must push it to the
 * controls before StartSession or StopSession reads them back.
 */
#include "DlgVoIP.h"

#include <WaitCursor.h>
#include <mmsystem.h>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DlgDevList.h"
#include "DlgPaneEvent.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "DlgSelectAudioEncoder.h"
#include "ImgBase.h"
#include "LayoutMgr.h"
#include "LogWriter.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "SvrVersion.h"
#include "TimeHelpers.h"
#include "TrakonDlg.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "Language.h"
#include "VoiceBroadcast.h"
#include "VoiceMonitor.h"
#include "VoiceTalkback.h"

namespace {

constexpr UINT_PTR kVoiceCloseTimer = 0;
constexpr UINT kVoiceCloseTimerMs = 1000;
// Result codes the voice services send in wParam; 0 is the good case. The talkback handler treats
// both -13 and -14 as the end of the session, the other two only -13, and -15 has a text of its
// own only while monitoring.
constexpr int kSessionEnded = -13;
constexpr int kSessionRefused = -14;
constexpr int kDeviceOffline = -15;
constexpr int kTalkbackLostEvent = 104;
constexpr int kDeviceTextLimit = 15;
constexpr int kNoMicrophoneText = 25052;
constexpr int kNoSpeakerText = 25053;

// A push-to-talk terminal: module bit 4 without bit 8 (bit 8 counts only on
// a version-2 server).
bool IsPushToTalkTerminal(CDevBase* device) {
  // On a server that is not version 2 the bit is taken as set, so the function answers false there
  // and talkback takes the ordinary path.
  const bool bit8 = CSvrVersion::IsVersion2() ? device->HasModule(8) != 0 : true;
  return device->HasModule(4) != 0 && !bit8;
}

void AddVoiceEvent(const CString& text) {
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  // With no event pane, or no row from the pool, the event is dropped silently.
  if (events == nullptr) return;
  _tagEventInfo* row = CDlgPaneEvent::EventPool().Get();
  if (row == nullptr) return;
  GetLocalTime(&row->Time);
  row->nType = kTalkbackLostEvent;
  row->nAlarm = 1;
  row->strText = text;
  events->AddEventInfo(row);
}

// The operator's own audio devices a session needs: a microphone to be heard,
// a speaker to hear. Without one the session is not started and the operator
// is told which device is missing.
bool AudioDevicesPresent(bool microphone, bool speaker) {
  // The microphone is tested first, so an operator who lacks both devices is told about the
  // microphone only. Talkback asks for both, monitoring for the speaker, broadcast for the
  // microphone.
  if (microphone && waveInGetNumDevs() == 0) {
    ShowMsgTip(LangText(kNoMicrophoneText), L"", 0);
    return false;
  }
  if (speaker && waveOutGetNumDevs() == 0) {
    ShowMsgTip(LangText(kNoSpeakerText), L"", 0);
    return false;
  }
  return true;
}

// The main devices of the vehicles a picker answered (it answers vehicle ids).
std::list<int> MainDevicesOf(const std::list<int>& vehicleIds) {
  std::list<int> devIds;
  for (int id : vehicleIds) {
    // Ids that no longer name a vehicle are skipped, so the answer can be shorter than the input
    // or empty.
    if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(id)) devIds.push_back(vehicle->GetMainDevId());
  }
  return devIds;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgVoIP, CSkinPngDlg)

BEGIN_MESSAGE_MAP(CDlgVoIP, CSkinPngDlg)
ON_BN_CLICKED(CDlgVoIP::IDC_START_STOP, OnBtnStop)
ON_BN_CLICKED(CDlgVoIP::IDC_TALKBACK, OnBtnMode)
ON_BN_CLICKED(CDlgVoIP::IDC_MONITOR, OnBtnMode)
ON_BN_CLICKED(CDlgVoIP::IDC_BROADCAST, OnBtnMode)
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_MESSAGE(WM_VOICE_MONITOR_MSG, OnMonitorMsg)
ON_MESSAGE(WM_VOICE_TALKBACK_MSG, OnTalkbackMsg)
ON_MESSAGE(WM_VOICE_BROADCAST_MSG, OnBroadcastMsg)
END_MESSAGE_MAP()

CDlgVoIP::CDlgVoIP(CWnd* pParent) : CSkinPngDlg(IDD) { m_pParentWnd = pParent; }

// OnDestroy sets m_pSkin to null after releasing it, which keeps the image from being released
// twice.
CDlgVoIP::~CDlgVoIP() { ReleaseImage(m_pSkin); }

void CDlgVoIP::DoDataExchange(CDataExchange* pDX) {
  CSkinPngDlg::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_TALKBACK, m_nMode);
  DDX_Text(pDX, IDC_STATUS, m_strStatus);
  DDX_Text(pDX, IDC_DEVICE, m_strDevice);
}

BOOL CDlgVoIP::OnInitDialog() {
  CSkinPngDlg::OnInitDialog();
  SetDlgItemText(IDC_TALKBACK, LangText(25023));
  SetDlgItemText(IDC_MONITOR, LangText(25024));
  SetDlgItemText(IDC_BROADCAST, LangText(25022));
  m_btnStartStop.SubclassDlgItem(IDC_START_STOP, this);
  m_btnStartStop.SetText(LangText(25030));
  m_pSkin = CreateImage(IMAGE_KIND_GDIPLUS);
  if (m_pSkin != nullptr) m_pSkin->LoadFromFile(GetCurThemeFolder() + L"pane_voip.png");
  SetBkImage(m_pSkin);
  // Talkback and broadcast get their target window here; the monitor gets it in StartMonitor, just
  // before it starts.
  CVoiceTalkback::GetInstance()->SetNotify(GetSafeHwnd());
  CVoiceBroadcast::GetInstance()->SetNotify(GetSafeHwnd());
  UpdateData(FALSE);
  return TRUE;
}

void CDlgVoIP::ConfigureModes() {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  // The index in both arrays is the value stored in m_nMode and the position of the radio button,
  // so the order talkback, monitor, broadcast must stay the same in all three places.
  const int enabled[] = {layout->IsTalkBackEnabled(), layout->IsMonitorEnabled(), layout->IsBroadcastEnabled()};
  const UINT radios[] = {IDC_TALKBACK, IDC_MONITOR, IDC_BROADCAST};
  // Counting down lets the lowest enabled mode win: with talkback off and the other two on,
  // m_nMode becomes 2 and then 1. If nothing is enabled it keeps its value.
  for (int mode = 2; mode >= 0; --mode) {
    if (enabled[mode]) m_nMode = mode;
  }
  int hidden = 0;
  for (int mode = 0; mode < 3; ++mode) {
    if (enabled[mode]) continue;
    ++hidden;
    if (CWnd* radio = GetDlgItem(radios[mode])) radio->ShowWindow(SW_HIDE);
  }
  // With at most one mode left there is nothing to choose, so the remaining radio button is hidden
  // too; m_nMode still holds that mode.
  if (hidden >= 2) {
    for (UINT id : radios) {
      if (CWnd* radio = GetDlgItem(id)) radio->ShowWindow(SW_HIDE);
    }
  }
  UpdateData(FALSE);
}

void CDlgVoIP::ShowRunning(BOOL running) {
  m_bRunning = running;
  // The radio buttons are locked during a session because StopSession reads the mode back from
  // them to decide which service to stop.
  for (UINT id : {IDC_TALKBACK, IDC_MONITOR, IDC_BROADCAST}) {
    if (CWnd* radio = GetDlgItem(id)) radio->EnableWindow(!running);
  }
  m_btnStartStop.SetText(LangText(running ? 25031 : 25030));
}

void CDlgVoIP::StartVoice(int devId, int kind, int channel) {
  // The old session has to stop before m_nMode changes, or StopSession would address the wrong
  // service.
  if (m_bRunning) {
    StopSession();
    ShowRunning(FALSE);
    SetStatusText(L"");
  }
  if (kind == KIND_TALKBACK) {
    m_nMode = MODE_TALKBACK;
  } else if (kind == KIND_MONITOR) {
    m_nCurChannel = channel;
    m_nMode = MODE_MONITOR;
  }
  // StartSession begins by reading the controls, so the new mode must reach the radio buttons
  // first or it would be overwritten by the old one.
  UpdateData(FALSE);
  m_nCurDevId = devId;
  UpdateDeviceText();
  if (StartSession()) ShowRunning(TRUE);
  UpdateData(FALSE);
}

void CDlgVoIP::OnBtnStop() {
  const size_t queued = m_listCallQueue.size();
  // The front of the queue is the call being served. With calls A, B and C queued, A is stopped
  // and removed, talkback starts with B, and the status shows 1 waiting.
  if (queued >= 2) {
    StopSession();
    m_listCallQueue.pop_front();
    StartVoice(m_listCallQueue.front(), KIND_TALKBACK, CVoiceMonitor::kDefaultAudio);
    ShowWaitingRequests(static_cast<int>(m_listCallQueue.size()) - 1);
    return;
  }
  // A single queued call is the current one; it is removed, and the button then acts as a plain
  // start or stop.
  if (queued == 1) m_listCallQueue.pop_front();
  if (m_bRunning) {
    StopSession();
    ShowRunning(FALSE);
    SetStatusText(L"");
    UpdateData(FALSE);
    return;
  }
  StartFromPane();
}

void CDlgVoIP::ShowWaitingRequests(int waiting) {
  CString text;
  text.Format(LangText(25035), waiting);
  SetStatusText(text);
  UpdateData(FALSE);
  // Repaints the line at once instead of waiting for the next WM_PAINT.
  if (CWnd* status = GetDlgItem(IDC_STATUS)) status->UpdateWindow();
}

void CDlgVoIP::StartFromPane() {
  // Picks up the mode chosen on the radio buttons, which decides between the multiple choice for
  // broadcast and the single choice otherwise.
  UpdateData(TRUE);
  if (m_nMode == MODE_BROADCAST) {
    CDlgDevList picker(this);
    picker.SetCheckBox(1);
    picker.SetShowChannels(0);
    if (picker.DoModal() != IDOK) {
      // Cancelling the picker also drops the vehicles chosen for an earlier broadcast.
      if (!m_listBroadcast.empty()) {
        m_listBroadcast.clear();
        UpdateDeviceText();
      }
    } else {
      m_listBroadcast = MainDevicesOf(picker.GetCheckedIds());
      UpdateDeviceText();
      if (!m_listBroadcast.empty() && StartSession()) ShowRunning(TRUE);
    }
  } else if (!PickDevices(FALSE)) {
    m_nCurDevId = -1;
    UpdateDeviceText();
  } else if (StartSession()) {
    ShowRunning(TRUE);
  }
  UpdateData(FALSE);
}

// Returns 1 when a usable choice was stored, 0 when the operator cancelled or the chosen vehicle
// gave no known device. Single choice fills m_nCurDevId and m_nCurChannel, multiple choice fills
// m_listBroadcast.
int CDlgVoIP::PickDevices(BOOL multiSelect) {
  CDlgDevList picker(this);
  picker.SetCheckBox(multiSelect);
  picker.SetShowChannels(!multiSelect && m_nMode == MODE_MONITOR);
  if (picker.DoModal() != IDOK) return 0;
  if (multiSelect) {
    m_listBroadcast = MainDevicesOf(picker.GetCheckedIds());
    UpdateDeviceText();
    return 1;
  }
  m_nCurChannel = picker.GetChosenChannel();
  int picked = -1;
  if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(picker.GetChosenId())) {
    CDevBase* device = vehicle->FindDeviceByChannel(m_nCurChannel);
    // A channel that belongs to no particular device falls back to the vehicle's last device.
    if (device == nullptr) device = vehicle->GetLastDevice();
    if (device != nullptr) picked = device->GetDevId();
  }
  m_nCurDevId = picked;
  if (CVMgrDevice::GetInstance()->FindById(m_nCurDevId) == nullptr) {
    ShowMsgTip(LangText(25034), L"", 0);
    return 0;
  }
  // Replaced only now, because the device lookup above needs the channel as the picker gave it.
  if (m_nCurChannel == -1) m_nCurChannel = CVoiceMonitor::kDefaultAudio;
  UpdateDeviceText();
  return 1;
}

int CDlgVoIP::StartSession() {
  UpdateData(TRUE);
  // Live preview sound would mix with the voice. ToggleSound flips the state, so it is called only
  // when sound is known to be on.
  if (m_nMode != MODE_BROADCAST && CTrakonDlg::IsSoundOn()) {
    CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
    if (CDlgPaneView* view = preview != nullptr ? preview->GetCurrentPane() : nullptr) view->ToggleSound();
  }
  int started = 0;
  if (m_nMode == MODE_TALKBACK) {
    started = StartTalkback();
  } else if (m_nMode == MODE_MONITOR) {
    const int channel = m_nCurChannel < 0 ? CVoiceMonitor::kDefaultAudio : m_nCurChannel;
    if (StartMonitor(m_nCurDevId, channel) && CVMgrDevice::GetInstance()->FindById(m_nCurDevId) != nullptr) {
      // Preview sounds are closed only once the monitor has started, so a failed start leaves them
      // as they are.
      if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) preview->CloseAllSound();
      CVoiceMonitor::GetInstance()->PlaySound();
      CVoiceMonitor::GetInstance()->SetVolume(100);
      started = 1;
    }
  } else {
    started = StartBroadcast();
  }
  m_dwStartTick = GetTickCount();
  // Setting a timer under the same id replaces the running one, and the fresh start tick gives
  // each session its full time. The timer also runs after a failed start; EndSession then finds
  // nothing running and stops no service.
  SetTimer(kVoiceCloseTimer, kVoiceCloseTimerMs, nullptr);
  return started;
}

int CDlgVoIP::StartTalkback() {
  CWaitCursor wait;
  CDevBase* device = m_nCurDevId < 0 ? nullptr : CVMgrDevice::GetInstance()->FindById(m_nCurDevId);
  if (device == nullptr) return 0;
  // These terminals talk through their own dialog. Returning 0 keeps the pane from showing a
  // running session.
  if (IsPushToTalkTerminal(device)) {
    if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ShowZephTalkBackDlg();
    return 0;
  }
  if (!AudioDevicesPresent(true, true) || !SelectAudioEncoder(m_nCurDevId)) return 0;
  CVoiceTalkback* talkback = CVoiceTalkback::GetInstance();
  // The services answer 0 for success, the reverse of the Start methods of this class.
  if (talkback->Start(device->GetIdnoText(), m_nCodec) != 0) {
    ShowMsgTip(LangText(21002), L"", 0);
    return 0;
  }
  talkback->PlaySound();
  talkback->SetVolume(100);
  return 1;
}

int CDlgVoIP::StartMonitor(int devId, int channel) {
  CWaitCursor wait;
  CVoiceMonitor* monitor = CVoiceMonitor::GetInstance();
  // A monitor that is already open counts as started and is not started again, so a change of
  // device or channel needs a stop first.
  if (monitor->IsOpen()) return 1;
  if (!AudioDevicesPresent(false, true)) return 0;
  monitor->SetNotify(GetSafeHwnd());
  if (monitor->Start(devId, channel) == 0) return 1;
  ShowMsgTip(LangText(25049), L"", 0);
  return 0;
}

int CDlgVoIP::StartBroadcast() {
  CWaitCursor wait;
  // One codec serves the whole broadcast: without a choice by the operator it is taken from the
  // first device in the list.
  if (m_listBroadcast.empty() || !AudioDevicesPresent(true, false) || !SelectAudioEncoder(m_listBroadcast.front())) {
    return 0;
  }
  CVoiceBroadcast* broadcast = CVoiceBroadcast::GetInstance();
  if (broadcast->IsOpen() || broadcast->Start(m_listBroadcast, m_nCodec) != 0) {
    ShowMsgTip(LangText(26002), L"", 0);
    return 0;
  }
  return 1;
}

// Settles m_nCodec before talkback or broadcast starts, either by asking the operator or from the
// device, depending on the configuration. It returns 0 when the operator cancels or the device is
// unknown, and the session is then not started.
int CDlgVoIP::SelectAudioEncoder(int devId) {
  if (CConfigSelvoINI::GetInstance()->IsSelectAudioEncoder() != 0) {
    CDlgSelectAudioEncoder chooser(this);
    if (chooser.DoModal() != IDOK) return 0;
    m_nCodec = chooser.GetCodec();
    CLogWriter::GetInstance()->Log(2, L"CDlgVoIP::SelectAudioEncoder: Select Audio Encoder=%d", m_nCodec);
    return 1;
  }
  CDevBase* device = CVMgrDevice::GetInstance()->FindById(devId);
  if (device == nullptr) return 0;
  m_nCodec = device->GetAudioCodec();
  CLogWriter::GetInstance()->Log(2, L"CDlgVoIP::SelectAudioEncoder:  Get Device(DevIDNO=%s) Audio Encoder=%d",
                                 device->GetIdnoText().GetString(), m_nCodec);
  return 1;
}

// Stops the service only. m_bRunning, the button and the status line stay as they are, so callers
// follow up with ShowRunning where the session really ends.
void CDlgVoIP::StopSession() {
  UpdateData(TRUE);
  if (m_nMode == MODE_TALKBACK) {
    CVoiceTalkback::GetInstance()->Stop();
  } else if (m_nMode == MODE_MONITOR) {
    CVoiceMonitor::GetInstance()->Stop();
  } else {
    CVoiceBroadcast::GetInstance()->Stop();
  }
}

void CDlgVoIP::EndSession() {
  if (m_bRunning) {
    StopSession();
    ShowRunning(FALSE);
    SetStatusText(L"");
  }
  UpdateData(FALSE);
}

// Returns 1 when nothing was running or the operator agreed to stop, 0 when the operator declined
// and the session goes on.
int CDlgVoIP::ConfirmStop() {
  if (!m_bRunning) return 1;
  if (ShowMsgTip(LangText(25027), L"", 1) != IDOK) return 0;
  OnBtnStop();
  return 1;
}

void CDlgVoIP::SetStatusText(const CString& text) {
  // Skipping an unchanged text saves a needless repaint.
  if (m_strStatus == text) return;
  m_strStatus = text;
  SetDlgItemText(IDC_STATUS, text);
}

void CDlgVoIP::UpdateDeviceText() {
  if (m_nMode == MODE_BROADCAST) {
    m_strDevice = BroadcastNames();
  } else {
    int devId = m_nCurDevId;
    // The lookup takes a pointer, so it gets a local copy and m_nCurDevId cannot be changed by it.
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindOwner(&devId);
    if (vehicle == nullptr) return;
    m_strDevice = vehicle->GetName();
    if (m_nMode == MODE_MONITOR && m_nCurChannel >= 0) {
      const CString channel =
          m_nCurChannel == CVoiceMonitor::kDefaultAudio ? LangText(25051) : vehicle->GetChannelName(m_nCurChannel);
      m_strDevice.Format(L"%s(%s)", vehicle->GetName().GetString(), channel.GetString());
    }
  }
  SetDlgItemText(IDC_DEVICE, m_strDevice);
  if (CWnd* device = GetDlgItem(IDC_DEVICE)) device->UpdateWindow();
}

CString CDlgVoIP::BroadcastNames() const {
  CString names;
  for (int devId : m_listBroadcast) {
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindOwner(&devId);
    if (vehicle == nullptr) continue;
    if (!names.IsEmpty()) names += L",";
    names += vehicle->GetName();
    // The length is tested after a name is added, so names are never cut. With four names of 7
    // letters the text grows to 7, 15 and 23 characters; 23 exceeds the limit of 15, so the third
    // name stays whole and the fourth gives way to the dots.
    if (names.GetLength() > kDeviceTextLimit) {
      names += L" ...";
      break;
    }
  }
  return names;
}

void CDlgVoIP::OnBtnMode() { UpdateData(TRUE); }

void CDlgVoIP::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kVoiceCloseTimer) {
    CSkinPngDlg::OnTimer(nIDEvent);
    return;
  }
  // The setting is in seconds and 0 switches the limit off: 60 gives 60000 ms. The check runs once
  // a second, so a session can outlast its limit by about that much.
  const DWORD limit = static_cast<DWORD>(CConfigSelvoINI::GetInstance()->GetVoiceClose()) * 1000;
  if (limit != 0 && IsTickElapsed(&m_dwStartTick, limit)) {
    EndSession();
    KillTimer(kVoiceCloseTimer);
  }
}

void CDlgVoIP::OnSize(UINT nType, int cx, int cy) {
  CSkinPngDlg::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before OnInitDialog has attached the button.
  if (m_btnStartStop.GetSafeHwnd() == nullptr) return;
  CRect button;
  m_btnStartStop.GetWindowRect(&button);
  m_btnStartStop.MoveWindow((cx - button.Width()) / 2, cy - 30, button.Width(), button.Height());
  CWnd* status = GetDlgItem(IDC_STATUS);
  CWnd* device = GetDlgItem(IDC_DEVICE);
  if (status == nullptr || device == nullptr) return;
  CRect text;
  status->GetWindowRect(&text);
  const int statusTop = cy - 35 - text.Height();
  status->MoveWindow(0, statusTop, cx, text.Height());
  device->MoveWindow(0, statusTop - 5 - text.Height(), cx, text.Height());
}

HBRUSH CDlgVoIP::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  switch (pWnd != nullptr ? pWnd->GetDlgCtrlID() : 0) {
    case IDC_TALKBACK:
    case IDC_MONITOR:
    case IDC_BROADCAST:
    case IDC_STATUS:
    case IDC_DEVICE:
      // Transparent text and a hollow brush let the skin show through the controls. The brush is a
      // stock object and needs no deletion.
      pDC->SetBkMode(TRANSPARENT);
      return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    default:
      return CSkinPngDlg::OnCtlColor(pDC, pWnd, nCtlColor);
  }
}

// The controls paint no background of their own, so they are redrawn after the skin; FALSE avoids
// an extra erase.
void CDlgVoIP::DrawClient(CDC*) {
  for (UINT id : {IDC_TALKBACK, IDC_MONITOR, IDC_BROADCAST, IDC_STATUS, IDC_DEVICE}) {
    if (CWnd* control = GetDlgItem(id)) control->Invalidate(FALSE);
  }
}

void CDlgVoIP::OnDestroy() {
  KillTimer(kVoiceCloseTimer);
  CVoiceTalkback::ReleaseInstance();
  CVoiceMonitor::ReleaseInstance();
  CVoiceBroadcast::GetInstance()->Stop();
  // The broadcast service is not released here, so it must forget this window's handle before the
  // window is gone.
  CVoiceBroadcast::GetInstance()->SetNotify(nullptr);
  // The base class is detached from the skin before the image is released.
  SetBkImage(nullptr);
  ReleaseImage(m_pSkin);
  m_pSkin = nullptr;
  CSkinPngDlg::OnDestroy();
}

void CDlgVoIP::ReportTalkbackLost() {
  CDevBase* device = CVMgrDevice::GetInstance()->FindById(m_nCurDevId);
  CString line;
  line.Format(L"%s:%s", device != nullptr ? device->GetVehicleName().GetString() : L"",
              LangText(25029).GetString());
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ShowPopupTip(line + L"\n" + LangText(25023), L"");
  AddVoiceEvent(line);
  m_strStatus = LangText(25029);
  EndSession();
}

LRESULT CDlgVoIP::OnTalkbackMsg(WPARAM wParam, LPARAM) {
  // Drops messages that arrive after the service was closed, for instance some still in the
  // message queue.
  if (!CVoiceTalkback::GetInstance()->IsOpen()) return 0;
  const int code = static_cast<int>(wParam);
  if (code == kSessionEnded || code == kSessionRefused) {
    ReportTalkbackLost();
    return 0;
  }
  // With two or more calls queued the line keeps showing the number of waiting requests.
  if (m_listCallQueue.size() <= 1) SetStatusText(LangText(code == 0 ? 21008 : 25050));
  UpdateData(FALSE);
  return 0;
}

LRESULT CDlgVoIP::OnMonitorMsg(WPARAM wParam, LPARAM) {
  const int code = static_cast<int>(wParam);
  if (code == kSessionEnded) {
    EndSession();
    return 0;
  }
  SetStatusText(LangText(code == 0 ? 25041 : code == kDeviceOffline ? 10544 : 25050));
  UpdateData(FALSE);
  return 0;
}

LRESULT CDlgVoIP::OnBroadcastMsg(WPARAM wParam, LPARAM) {
  if (!CVoiceBroadcast::GetInstance()->IsOpen()) return 0;
  const int code = static_cast<int>(wParam);
  if (code == kSessionEnded) {
    EndSession();
    return 0;
  }
  SetStatusText(LangText(code == 0 ? 26005 : 25050));
  UpdateData(FALSE);
  return 0;
}

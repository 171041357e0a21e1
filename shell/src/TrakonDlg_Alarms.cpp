// The main window's alarm dispatch: the action the serving alarm plug-in
// gives an alarm, the linkage it asks for, and the event pane's row.
#include "TrakonDlg.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DevActionInfo.h"
#include "DevBase.h"
#include "DlgCmdSend.h"
#include "DlgMediaList.h"
#include "DlgPaneCam.h"
#include "DlgPaneDev.h"
#include "DlgPaneEvent.h"
#include "DlgPanePreview.h"
#include "GpsRecords.h"
#include "JT809Request.h"
#include "Language.h"
#include "MsgTip.h"
#include "PluginAlarmMgr.h"
#include "SnapshotQueue.h"
#include "SvrVersion.h"
#include "TimerManager.h"
#include "UserPrivilegeManger.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VideoRecord.h"

namespace {

// The part of an alarm record the alarm plug-ins are handed.
constexpr size_t kPluginAlarmPart = offsetof(_GPSVehicleAlarm, szGuid);
// The type kept beside the alarm's own: timed snapshots follow only an alarm
// whose two types agree.
constexpr size_t kSecondTypeOffset = 684;
constexpr int16_t kTypeBySubType = 113;
// For an alarm of this type, sAlarmInfo is read as a bit mask of channels instead of a plain
// value.
constexpr int16_t kTypeChannelMask = 4;
// Upper bound for the masks read by ChannelsOfMask; bits from 12 up are ignored there.
constexpr int kLinkChannels = 12;
// Compared with the number of running recordings before an alarm's own channel list starts another
// one.
constexpr int kMaxManualRecords = 64;

// Reads two bytes at a fixed offset, so the result depends on the layout of _GPSVehicleAlarm:
// moving fields ahead of that offset means changing the constant too. The memcpy puts no alignment
// demand on the address.
int16_t SecondAlarmType(const _GPSVehicleAlarm* alarm) {
  int16_t type = 0;
  memcpy(&type, reinterpret_cast<const char*>(alarm) + kSecondTypeOffset, sizeof(type));
  return type;
}

// The plug-in is looked up with the record's address advanced to szGuid, whereas its callbacks
// receive the record from the start. The result can be null, and so can each callback pointer, so
// callers test both.
CPluginAlarmEntity* ServingPlugin(const _GPSVehicleAlarm* alarm) {
  return CPluginAlarmMgr::GetInstance()->FindShowingPlugin(reinterpret_cast<const char*>(alarm) + kPluginAlarmPart);
}

bool HasRight(int right) { return CUserPrivilegeManger::GetInstance()->HasPrivilege(right); }

// strnlen bounds the read, so an id that fills the whole array without a terminator is still taken
// correctly.
std::string IdnoOf(const _GPSVehicleAlarm* alarm) {
  return std::string(alarm->szDevIDNO, strnlen(alarm->szDevIDNO, sizeof(alarm->szDevIDNO)));
}

// The alarm's device and the vehicle that owns it; false when either is missing.
bool FindDeviceAndVehicle(const _GPSVehicleAlarm* alarm, CDevBase** device, CVehicleBase** vehicle) {
  *device = CVMgrDevice::GetInstance()->FindByIdno(IdnoOf(alarm).c_str());
  *vehicle = *device != nullptr ? CVMgrVehicle::GetInstance()->FindByDevIdno((*device)->GetIdno()) : nullptr;
  // Both outputs are written in either case; on false the device may still be set while the
  // vehicle is null.
  return *device != nullptr && *vehicle != nullptr;
}

// The device the alarm came from when the vehicle owns it, else the vehicle's
// main device: a vehicle's own id names no device on a server of version 2.
int LinkedDeviceId(CVehicleBase* vehicle, const _GPSVehicleAlarm* alarm) {
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(IdnoOf(alarm).c_str());
  if (device != nullptr && CVMgrVehicle::GetInstance()->FindByDevId(device->GetDevId()) == vehicle) {
    return device->GetDevId();
  }
  // Reached both when the device is unknown and when another vehicle owns it.
  return vehicle->GetMainDevId();
}

// Channels 0 to 11 whose bits are set, in ascending order.
std::vector<int> ChannelsOfMask(unsigned mask) {
  // For example, 0x1805 has bits 0, 2, 11 and 12 set and gives 0, 2, 11. A mask without low bits
  // gives an empty list, which the linkage methods treat as "no channel list".
  std::vector<int> channels;
  for (int channel = 0; channel < kLinkChannels; ++channel) {
    if ((mask >> channel) & 1u) channels.push_back(channel);
  }
  return channels;
}

}  // namespace

// Asks the serving plug-in for an action code and carries it out; with no plug-in or no callback
// the code is 0. Picture alarms are passed on to the plug-in manager afterwards, whatever action
// was chosen.
void CTrakonDlg::TakeAlarm(const _GPSVehicleAlarm& alarm) {
  const CPluginAlarmEntity* plugin = ServingPlugin(&alarm);
  const int action = plugin != nullptr && plugin->PA_GetAlarmHandle != nullptr ? plugin->PA_GetAlarmHandle(&alarm) : 0;
  DoAlarmAction(action, &alarm);
  if (alarm.sAlarmType == kAlarmTypePicture) CPluginAlarmMgr::GetInstance()->AlarmPicUpload(&alarm);
}

void CTrakonDlg::DoAlarmAction(int action, const _GPSVehicleAlarm* alarm) {
  if (alarm == nullptr) return;
  // May be null for an unknown device. The cases that use the pointer either test it or call a
  // method that does; the others look up what they need from the alarm itself.
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(IdnoOf(alarm).c_str());
  switch (action) {
    case ALARM_ACTION_ONLINE:
      if (CDlgPaneDev* devices = CDlgPaneDev::GetInstance(); devices != nullptr && device != nullptr) {
        devices->UpdateDevOnline(alarm);
      }
      break;
    case ALARM_ACTION_TALKBACK:
      PromptAlarmTalkback(device, alarm);
      break;
    case ALARM_ACTION_NEW_PICTURE:
      // The preview cells hand a new picture only to a picture player, and
      // no cell runs one: nothing to tell them.
      break;
    case ALARM_ACTION_TEXT:
      ShowAlarmTextOf(device, alarm);
      break;
    case ALARM_ACTION_JT809_REPLY:
      AddJT809ReplyEvent(alarm->sAlarmInfo, alarm);
      break;
    case ALARM_ACTION_LINK_TIMED:
      LinkAlarmInTimeWindow(alarm);
      break;
    case ALARM_ACTION_LINK_DEVICE:
      LinkAlarmByDeviceAction(alarm);
      break;
    case ALARM_ACTION_POST_COPY: {
      // The caller's record need not outlive this call, so the message carries a heap copy.
      // Ownership passes to the message's receiver only if the post succeeds; otherwise the
      // unique_ptr frees the copy here.
      auto copy = std::make_unique<_GPSVehicleAlarm>(*alarm);
      if (PostMessage(WM_ALARM_RECORD_RELEASE, 0, reinterpret_cast<LPARAM>(copy.get()))) copy.release();
      break;
    }
    case ALARM_ACTION_MEDIA_FILE:
      if (m_pMediaList != nullptr) m_pMediaList->AddDownloadFile(alarm);
      break;
    case ALARM_ACTION_PICTURE:
      AddAlarmToEventPane(alarm, 0);
      ShowAlarmPicture(alarm);
      break;
    case ALARM_ACTION_LIST:
    case ALARM_ACTION_LIST_TOO:
      AddAlarmToEventPane(alarm, 0);
      break;
    case ALARM_ACTION_LINK_AND_PROCESS:
      // The linkage and the event row come first, then the plug-in's own processing of the same
      // alarm.
      LinkAlarmInTimeWindow(alarm);
      ProcessInPlugin(alarm);
      break;
    case ALARM_ACTION_PROCESS:
      ProcessInPlugin(alarm);
      break;
    default:
      break;
  }
}

void CTrakonDlg::ShowAlarmTextOf(CDevBase* device, const _GPSVehicleAlarm* alarm) {
  // Has to precede any use of m_pCmdSend, which is dereferenced below without a test.
  CreateCmdSendDlg();
  if (!m_pCmdSend->IsWindowVisible()) {
    m_pCmdSend->CenterWindow();
    m_pCmdSend->ShowWindow(SW_SHOW);
  }
  // The window is already open by now; an unknown device only means that no line is added.
  if (device == nullptr) return;
  // szDesc may fill its array without a terminator, so the length is bounded before the text is
  // converted to wide characters.
  const std::string text(alarm->szDesc, strnlen(alarm->szDesc, sizeof(alarm->szDesc)));
  CString line;
  line.Format(L"[%s] %s", device->GetVehicleName().GetString(), CString(text.c_str()).GetString());
  m_pCmdSend->AddRecord(line);
}

void CTrakonDlg::ProcessInPlugin(const _GPSVehicleAlarm* alarm) {
  const CPluginAlarmEntity* plugin = ServingPlugin(alarm);
  if (plugin != nullptr && plugin->PA_AlarmProcess != nullptr) plugin->PA_AlarmProcess(0, alarm);
}

// Runs the linkage only if CheckAlarmLinkTime answers 1, but adds the event row in either case,
// with monitored left at 0 when nothing ran. An alarm without a known device and vehicle gets
// neither.
void CTrakonDlg::LinkAlarmInTimeWindow(const _GPSVehicleAlarm* alarm) {
  CDevBase* device = nullptr;
  CVehicleBase* vehicle = nullptr;
  if (!FindDeviceAndVehicle(alarm, &device, &vehicle)) return;
  DevActionInfo info = {};
  int monitored = 0;
  if (CheckAlarmLinkTime(vehicle->GetId(), alarm, &info) == 1) {
    // Only a channel mask alarm brings its own channels. If its mask is 0 the list is empty, and
    // preview and recording fall back to the channel masks in the settings, as for other types.
    const std::vector<int> channels =
        alarm->sAlarmType == kTypeChannelMask ? ChannelsOfMask(static_cast<uint16_t>(alarm->sAlarmInfo))
                                              : std::vector<int>();
    // 1 when the matched settings are registered under another alarm type than the one that
    // arrived. Further down this flag turns opening views and starting recordings into closing and
    // stopping them.
    const int replaced = alarm->sAlarmType != info.nAlarmType ? 1 : 0;
    RunAlarmLinkage(vehicle, 0, alarm, info.Settings, channels, replaced, &monitored);
  }
  AddAlarmToEventPane(alarm, monitored);
}

// Here sAlarmInfo holds the alarm type whose action is wanted, and the plug-in fills in the
// settings for it. No time window is checked.
void CTrakonDlg::LinkAlarmByDeviceAction(const _GPSVehicleAlarm* alarm) {
  CDevBase* device = nullptr;
  CVehicleBase* vehicle = nullptr;
  if (!FindDeviceAndVehicle(alarm, &device, &vehicle)) return;
  DevActionInfo info = {};
  info.nVehicleId = vehicle->GetId();
  info.nAlarmType = alarm->sAlarmInfo;
  const CPluginAlarmEntity* plugin = ServingPlugin(alarm);
  // Without this callback the settings stay zeroed, so the steps guarded by ucSwitches or
  // ucTalkback do not run; the event row is still added.
  if (plugin != nullptr && plugin->PA_GetDevAction != nullptr) plugin->PA_GetDevAction(&info);
  int monitored = 0;
  RunAlarmLinkage(vehicle, 0, alarm, info.Settings, std::vector<int>(), 0, &monitored);
  AddAlarmToEventPane(alarm, monitored);
}

void CTrakonDlg::AddAlarmToEventPane(const _GPSVehicleAlarm* alarm, int monitored) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(IdnoOf(alarm).c_str());
  if (vehicle == nullptr) return;
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (events == nullptr) return;
  events->AddVehiAlarm(alarm, monitored);
  CDlgPaneEvent::PostUpdateVehicle(vehicle);
  // With the map lock switched on, the newest alarm's vehicle also becomes the selected one.
  if (CConfigSelvoINI::GetInstance()->IsLockMapOnAlarm() != 0 && vehicle->GetId() != 0) {
    events->SelectVehicle(vehicle->GetId());
  }
}

// ---- Linkage ---------------------------------------------------------------------------------

void CTrakonDlg::RunAlarmLinkage(CVehicleBase* vehicle, int, const _GPSVehicleAlarm* alarm,
                                 const AlarmLinkSettings& settings, const std::vector<int>& channels, int differs,
                                 int* monitored) {
  *monitored = 0;
  // One device id serves preview, recording, snapshots and talk-back, so they all address the
  // device that raised the alarm where the vehicle owns it.
  const int devId = LinkedDeviceId(vehicle, alarm);
  LinkAlarmPreview(devId, settings, channels, alarm, differs);
  LinkAlarmSound(settings, differs);
  LinkMonitor(vehicle, settings, monitored);
  if ((settings.ucSwitches & AlarmLinkSettings::LINK_ALARM_DEAL) != 0 && CSvrVersion::IsVersion2()) {
    ShowAlarmDealWindow();
  }
  if ((settings.ucSwitches & AlarmLinkSettings::LINK_RECORD) != 0 && HasRight(PRIV_LOCAL_RECORD)) {
    LinkAlarmRecord(devId, settings, channels, differs);
  }
  // Snapshots take their channels from the settings alone; neither the alarm's channel list nor
  // differs has a say here.
  if ((settings.ucSwitches & AlarmLinkSettings::LINK_SNAPSHOT) != 0 && alarm->sAlarmType == SecondAlarmType(alarm)) {
    for (int channel : ChannelsOfMask(settings.uSnapshotChannels)) {
      AddSnapshotRequest(devId, channel, settings.sSnapshotCount, settings.sSnapshotInterval);
    }
  }
  if ((settings.ucTalkback & 1) != 0) RequestLinkedTalkback(devId);
}

// Goes from the device to its owning vehicle and asks for talk-back with that vehicle's last
// device, which can be a different one from devId.
void CTrakonDlg::RequestLinkedTalkback(int devId) {
  CVehicleBase* owner = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  CDevBase* last = owner != nullptr ? owner->GetLastDevice() : nullptr;
  CDlgPaneCam* camera = GetPaneCam();
  if (last != nullptr && camera != nullptr) camera->RequestTalkback(last->GetDevId());
}

void CTrakonDlg::LinkAlarmPreview(int devId, const AlarmLinkSettings& settings, const std::vector<int>& channels,
                                  const _GPSVehicleAlarm* alarm, int differs) {
  // Both the user's video right and the preview switch are needed, for closing views as well as
  // for opening them.
  if (!HasRight(PRIV_VIDEO) || (settings.ucSwitches & AlarmLinkSettings::LINK_PREVIEW) == 0) return;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  int reason = 0;
  if (vehicle == nullptr || !vehicle->CheckVideoAllowed(&reason)) return;
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (preview == nullptr || preview->GetSafeHwnd() == nullptr) return;
  if (channels.empty()) {
    // The limit of 32 keeps the shift below within a 32-bit mask, however many channels the
    // vehicle reports.
    for (int channel = 0; channel < vehicle->GetChannelCount() && channel < 32; ++channel) {
      if (((settings.uPreviewChannels >> channel) & 1u) == 0) continue;
      // Without a channel list, a matching alarm opens the view. A differing one closes it, unless
      // usKeepViews is set, in which case the view is left alone.
      if (differs == 0) {
        preview->OpenLinkageChannel(devId, channel, alarm, &settings);
      } else if (settings.usKeepViews == 0) {
        preview->StopLinkageView(devId, channel, settings.cStopStream != 0);
      }
    }
    return;
  }
  const bool mainStream = CConfigSelvoINI::GetInstance()->GetDragMainStream() != 0;
  // The settings are const and shared with the later linkage steps, so the stream flag from the
  // configuration is put into a copy. On this path it replaces the cStopStream value that came
  // with the settings.
  AlarmLinkSettings link = settings;
  link.cStopStream = mainStream ? 1 : 0;
  for (int channel : channels) {
    // Unlike the path without a list, usKeepViews makes a differing alarm open the view here
    // instead of leaving it as it is.
    if (settings.usKeepViews != 0 || differs == 0) {
      preview->OpenLinkageChannel(devId, channel, alarm, &link);
    } else {
      preview->StopLinkageView(devId, channel, mainStream);
    }
  }
}

void CTrakonDlg::LinkAlarmRecord(int devId, const AlarmLinkSettings& settings, const std::vector<int>& channels,
                                 int differs) {
  if (channels.empty()) {
    // Without a channel list, a differing alarm neither starts nor stops a recording.
    if (differs != 0) return;
    for (int channel : ChannelsOfMask(settings.uRecordChannels)) {
      // The settings hold seconds and the recorder takes milliseconds: 30 becomes 30000.
      LinkRecordChannel(devId, channel, TRUE, settings.sRecordSeconds * 1000);
    }
    return;
  }
  const int stream = CConfigSelvoINI::GetInstance()->GetDragMainStream();
  for (int channel : channels) {
    if (channel == -1) break;
    if (differs != 0) {
      // A recording that the timer manager holds under the same device, channel and stream is left
      // running; only others are stopped.
      if (!CTimerManager::GetInstance()->HasRecord(CTimerManager::MakeKey(devId, channel, stream))) {
        CVideoRecord::GetInstance()->StopRecord(devId, channel);
      }
      continue;
    }
    // Tested before each channel, as earlier ones may have used up the room. At the limit the
    // operator is told once and the remaining channels are dropped.
    if (CVideoRecord::GetInstance()->GetCount() >= kMaxManualRecords) {
      CString text;
      text.Format(LangText(39704), kMaxManualRecords);
      ShowMsgTip(text, CString(), 0);
      break;
    }
    ShowRecordTip(devId, channel, settings.sRecordSeconds, 1);
  }
}

// Posts a row to the event pane, then starts or stops the recording. The row comes from a pool, so
// each path must either hand it over or release it.
void CTrakonDlg::LinkRecordChannel(int devId, int channel, BOOL start, int durationMs) {
  _tagEventInfo* row = CDlgPaneEvent::EventPool().Get();
  if (row == nullptr) return;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  if (vehicle == nullptr) {
    CDlgPaneEvent::EventPool().Release(row);
    return;
  }
  // Channels count from 0 in the code and from 1 in the text: channel 0 is shown as 1.
  row->strText.Format(LangText(start ? 39705 : 39706), vehicle->GetName().GetString(), channel + 1);
  row->nType = 104;
  row->nAlarm = 1;
  GetLocalTime(&row->Time);
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  // After a successful post the row belongs to the pane and must not be touched here. If it cannot
  // be posted it goes back to the pool, and the recording step below still runs.
  if (events == nullptr || !::PostMessageW(events->GetSafeHwnd(), WM_PANE_EVENT_ADD, reinterpret_cast<WPARAM>(row), 0)) {
    CDlgPaneEvent::EventPool().Release(row);
  }
  CVideoRecord* records = CVideoRecord::GetInstance();
  if (!start) {
    records->StopRecord(devId, channel);
  } else if (!records->IsRecording(devId, channel)) {
    // Reached only when the channel is not being recorded, so a repeated alarm does not start a
    // second recording or alter the running one's duration.
    records->StartRecord(devId, channel, CConfigSelvoINI::GetInstance()->GetDragMainStream(), 1, durationMs);
  }
}

void CTrakonDlg::ShowAlarmDealWindow() {
  const HWND deal = GetAlarmDealWnd();
  // Shows the window only if it exists and is hidden; IsWindow guards against a handle whose
  // window has been destroyed.
  if (deal != nullptr && ::IsWindow(deal) && !::IsWindowVisible(deal)) ::ShowWindow(deal, SW_SHOW);
}

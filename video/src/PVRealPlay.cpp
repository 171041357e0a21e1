/*
 * Runs the live video of one cell: it opens a channel's stream, feeds the frames to a decoder,
 * stops the stream and remembers the choice on disk. PreviewVideo is the way in: it stops what was
 * playing, stores device, channel and stream type, and lets StartRealView open the play handle and
 * hand this object to CVideoDataRecv. StopVideo passes the same three fields back to the receiver,
 * so they must still describe the open stream when it runs. The remembered channel lives in a
 * small file per cell, rewritten when a channel is opened or forgotten and read back by
 * LoadLastChannel.
 */
#include "PVRealPlay.h"

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "LogWriter.h"
#include "MenuManager.h"
#include "MgrConfig.h"
#include "PVFrameWnd.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VideoDataRecv.h"
#include "Language.h"
#include "WaitCursor.h"
#include "framix.h"

namespace {

enum : UINT {
  ID_CLOSE_VIEW = 32818,
  ID_SNAPSHOT = 32820,
  ID_OPEN_VEHICLE = 32836,
  ID_CLOSE_DEVICE_VIEWS = 32837,
};

// Reasons 1 and 2 put their own text before the general refusal, so reason 2 gives text 82051, a
// comma and text 82050. Other reasons get the general text alone.
CString RefusalText(int reason) {
  CString text;
  if (reason == 1 || reason == 2) {
    text.Format(L"%s,%s", LangText(reason == 1 ? 82052 : 82051).GetString(), LangText(82050).GetString());
  } else {
    text = LangText(82050);
  }
  return text;
}

}  // namespace

// CVideoDataRecv was given this object as the stream's target, so the stream has to be stopped
// before the object goes.
CPVRealPlay::~CPVRealPlay() { StopVideo(); }

void CPVRealPlay::DoRealData(const char* frame, int length, int frameType, int param4, int param5) {
  FeedDecoder(frame, length, frameType, param4, param5, true);
}

int CPVRealPlay::StopPlay() {
  CLogWriter::GetInstance()->Log(1, L"CPVRealPlay::StopPlay...");
  StopVideo();
  return 1;
}

// StopVideo does not clear these fields, so after a stop this still reports the channel shown
// last.
int CPVRealPlay::GetChannel(int* devId, int* channel) {
  *devId = m_nDevId;
  *channel = m_nChannel;
  return 1;
}

// A request for the device and channel already playing changes nothing and returns 1. The stream
// type is not part of that test, so switching streams on the same channel takes a StopVideo first.
int CPVRealPlay::PreviewVideo(int devId, int channel, int mainStream, int tag) {
  CLogWriter::GetInstance()->Log(1, L"CPVFrameWnd::PreviewVideo step 1");
  if (m_bPlaying && m_nDevId == devId && m_nChannel == channel) return 1;
  // Must come before the fields below are overwritten, because the old stream is given back under
  // its old device, channel and stream type.
  StopVideo();
  CLogWriter::GetInstance()->Log(1, L"CPVFrameWnd::PreviewVideo step 2");
  m_nDevId = devId;
  m_nChannel = channel;
  m_nStreamType = mainStream ? 0 : 1;
  CWaitCursor wait;
  m_bPlaying = StartRealView(devId, channel, m_nStreamType);
  m_nOpenTag = tag;
  SaveLastChannel();
  m_dwOpenTick = GetTickCount();
  return m_bPlaying;
}

// Returns 0 only when no vehicle is found for the device. An unknown channel or a refused video
// still gives 1, so the cell then counts as playing although no stream was started; StopVideo
// allows for that by testing the decoder.
int CPVRealPlay::StartRealView(int devId, int channel, int streamType) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  if (vehicle == nullptr) return 0;
  CDevBase* device = vehicle->FindDeviceByChannel(channel);
  if (device == nullptr) return 1;
  int reason = 0;
  if (!device->CheckVideoAllowed(&reason)) {
    SetStateText(RefusalText(reason));
    return 1;
  }
  if (HasDecoder()) return 1;
  m_bDrawn = 0;
  // The play handle is opened first, since StartReal hands this object to the receiver and frames
  // may follow at once.
  OpenPlayHandle(streamType, devId);
  SetStateText(LangText(16001));
  CVideoDataRecv::GetInstance()->StartReal(devId, channel, streamType, this);
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  SetStreamMode(config->GetViewMode() == 0 ? 2 : 3);
  // The limits are configured in seconds and passed on in thousandths, so 2 becomes 2000.
  SetDelayTime(config->GetDelayMinSec() * 1000, config->GetDelayMaxSec() * 1000);
  return 1;
}

// A second call returns at the playing flag. After a refused preview there is no decoder, so the
// receiver is left alone, but the cell, the sound flag and the state text are still reset.
void CPVRealPlay::StopVideo() {
  CLogWriter::GetInstance()->Log(1, L"CPVRealPlay::StopVideo...");
  if (!m_bPlaying) return;
  CLogWriter::GetInstance()->Log(1, L"CPVRealPlay::StopRealView start");
  if (HasDecoder()) {
    CloseDecoder();
    CVideoDataRecv::GetInstance()->StopReal(m_nDevId, m_nChannel, m_nStreamType, this);
    PostVideoState();
  }
  CLogWriter::GetInstance()->Log(1, L"CPVRealPlay::StopRealView end");
  // Cleared before the cell is told, so that a StopVideo reached from there returns at once.
  m_bPlaying = 0;
  m_bSound = 0;
  if (m_pCell != nullptr) m_pCell->SetPVModeNone();
  SetStateText(CString());
  PostVideoState();
}

// Builds the path from pane number and one-based cell index: pane 1, index 0 gives real_1_1. The
// folder is joined without a separator and so has to end in one. False means nothing is to be
// remembered, as for a view kind other than 0.
bool CPVRealPlay::MakeLastChannelPath() {
  if (m_pCell == nullptr || m_pCell->GetViewKind() != 0) return false;
  // Before a login there is no user folder; the remembered channel would land in the working folder.
  const CString folder = CMgrConfig::GetInstance()->GetPreviewFolder();
  if (folder.IsEmpty()) return false;
  m_strLastPath.Format(L"%sreal_%d_%d", folder.GetString(),
                       m_pCell->GetPaneNumber(), m_pCell->GetIndex() + 1);
  return true;
}

// Restores the fields only and opens no stream. Unless the whole record was read and its device
// still exists, the fields keep their values.
void CPVRealPlay::LoadLastChannel() {
  if (!MakeLastChannelPath()) return;
  HANDLE file = CreateFileW(m_strLastPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LastChannel record{};
  DWORD read = 0;
  const BOOL ok = ReadFile(file, &record, sizeof(record), &read, nullptr);
  CloseHandle(file);
  if (!ok || read != sizeof(record) || CVMgrDevice::GetInstance()->FindById(record.devId) == nullptr) return;
  m_nDevId = record.devId;
  m_nChannel = record.channel;
  // The file holds a main stream flag, the reverse of the stream type: 1 in the file becomes type
  // 0, and 0 becomes type 1. SaveLastChannel turns it the other way, so both must change together.
  m_nStreamType = record.mainStream == 0 ? 1 : 0;
}

void CPVRealPlay::SaveLastChannel() {
  if (!MakeLastChannelPath()) return;
  HANDLE file = CreateFileW(m_strLastPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const LastChannel record{m_nDevId, m_nChannel, m_nStreamType == 0 ? 1 : 0};
  DWORD written = 0;
  WriteFile(file, &record, sizeof(record), &written, nullptr);
  CloseHandle(file);
}

// The file is overwritten with device 0 rather than deleted. Stop a running stream before calling
// this, as StopVideo needs the old values.
void CPVRealPlay::ForgetChannel() {
  m_nDevId = 0;
  m_nChannel = 0;
  m_nStreamType = 1;
  SaveLastChannel();
}

// The decoder library's 0 for success is turned into 1. The path is narrowed to the ANSI code
// page, so its characters must exist there.
int CPVRealPlay::CaptureBMP(const wchar_t* path) {
  return FRAMIX_CaptureBMP(m_hDecoder, CStringA(path)) == 0 ? 1 : 0;
}

int CPVRealPlay::CaptureJPEG(const wchar_t* path) {
  return FRAMIX_CaptureJPEG(m_hDecoder, CStringA(path)) == 0 ? 1 : 0;
}

void CPVRealPlay::AddMenuItems(CMenu* menu, int* position) {
  if (!m_bPlaying) return;
  // An alias, so that the helpers below work on the caller's own position and not on a copy.
  int& pos = *position;
  CMenuManager::InsertItem(menu, pos, ID_CLOSE_VIEW, LangText(16008));
  CMenuManager::InsertItem(menu, pos, ID_CLOSE_DEVICE_VIEWS, LangText(84602));
  CMenuManager::InsertItem(menu, pos, ID_OPEN_VEHICLE, LangText(84601));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId);
  CMenuManager* items = CMenuManager::GetInstance();
  if (vehicle != nullptr) {
    CDevBase* mainDevice = vehicle->GetMainDevice();
    if (vehicle->HasVideoDevice()) items->AddChannelSubMenu(menu, pos, mainDevice, m_nChannel);
    AddSoundMenuItem(menu, &pos);
    if (mainDevice != nullptr) {
      if (vehicle->HasModule8()) items->AddTalkbackItem(menu, pos, mainDevice);
      if (vehicle->HasModule6()) items->AddMonitorItem(menu, pos, mainDevice, m_nChannel);
      if (vehicle->HasVideoDevice()) items->AddRecordItem(menu, pos, m_nChannel, mainDevice);
    }
    if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu()) {
      items->AddColorItem(menu, pos, mainDevice);
      items->AddSubtitleItem(menu, pos, mainDevice);
      items->AddPlayCtrl1078Menu(menu, pos, mainDevice, m_nLastCtrlCode);
    }
  }
  items->AddSeparator(menu, pos);
  CMenuManager::InsertItem(menu, pos, ID_SNAPSHOT, LangText(16045));
  items->AddSeparator(menu, pos);
}

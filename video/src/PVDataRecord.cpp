#include "PVDataRecord.h"

#include <memory>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DlgPaneDev.h"
#include "DlgPaneEvent.h"
#include "Language.h"
#include "LogWriter.h"
#include "PVDataRecv.h"
#include "TimerManager.h"
#include "TrakonDlg.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VideoDataRecv.h"
#include "tapeli.h"

namespace {

constexpr int kStreamRunning = 0;
// Every other failure ends the stream; a lost one is tried again by the library.
constexpr int kStreamLost = -10;
constexpr int kRecordEventType = 104;
constexpr int kTextRecording = 39751;
constexpr int kTextRecordFailed = 39750;
constexpr int kFileNameChars = 260;

HWND DevPaneWnd() {
  CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
  return pane != nullptr ? pane->GetSafeHwnd() : nullptr;
}

HWND EventPaneWnd() {
  CDlgPaneEvent* pane = CDlgPaneEvent::GetInstance();
  return pane != nullptr ? pane->GetSafeHwnd() : nullptr;
}

HWND MainWnd() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

// The library records until stopped when given 0; a negative length, which
// callers pass for "until stopped", would make it refuse the recording.
int LibraryLength(int length) { return length > 0 ? length : 0; }

}  // namespace

CPVDataRecord::~CPVDataRecord() { StopRecord(); }

void CPVDataRecord::StartRecord(int devId, int channel, int mainStream, int kind, int length) {
  if (m_nRecHandle != 0) return;
  // Known before any callback can run, as the callbacks report with them.
  m_nDevId = devId;
  m_nChannel = channel;
  m_bMainStream = mainStream ? 1 : 0;
  m_nLength = length;
  m_nLastSeconds = 0;
  // The file goes with the device whose stream it takes.
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  CDevBase* device = vehicle != nullptr ? vehicle->FindDeviceByChannel(channel) : nullptr;
  if (device == nullptr) return;
  {
    CAutoLock guard(&m_recLock);
    const int deviceChannel = device->GetChannelMapValue(static_cast<unsigned>(channel + 1)) - 1;
    TAPELI_OpenRecHandle(device->GetIdnoText().GetString(), device->GetDevId(), deviceChannel, kind, &m_nRecHandle,
                         LibraryLength(length));
    TAPELI_SetRecMsgCB(m_nRecHandle, this, &CPVDataRecord::DoRecMsgCBProc);
  }
  if (CConfigSelvoINI::GetInstance()->IsRecordOutputAvi()) TAPELI_SetOutputFormat(m_nRecHandle, ".avi");
  CVideoDataRecv::GetInstance()->StartReal(devId, channel, StreamType(), this);
  // The file carries the channel's sound.
  CVideoDataRecv::GetInstance()->PlaySound(devId, channel, StreamType(), 1);
}

void CPVDataRecord::StopRecord() {
  CLogWriter::GetInstance()->Log(1, L"CPVDataRecord::StopRecord start");
  if (m_nRecHandle != 0) {
    CAutoLock guard(&m_recLock);
    TAPELI_SetRecMsgCB(m_nRecHandle, nullptr, nullptr);
    TAPELI_StopRec(m_nRecHandle);
    TAPELI_CloseRecHandle(m_nRecHandle);
    m_nRecHandle = 0;
  }
  // The library's own closing report no longer reaches us: the main window's
  // timer of the recording would run on to its planned end.
  if (m_bFileOpen.exchange(false)) PostRecordInfo(WM_RECORD_FINISHED, m_nLastSeconds * 1000);
  if (m_pRecv != nullptr) {
    CVideoDataRecv::GetInstance()->StopReal(m_nDevId, m_nChannel, StreamType(), this);
    m_pRecv = nullptr;
  }
  CLogWriter::GetInstance()->Log(1, L"CPVDataRecord::StopRecord end");
}

CString CPVDataRecord::GetFileName() {
  wchar_t buffer[kFileNameChars] = {};
  if (m_nRecHandle != 0) TAPELI_GetFileName(m_nRecHandle, buffer);
  return CString(buffer);
}

// A recording that joins a running stream starts its file with the header
// that the receiver kept.
void CPVDataRecord::FeedHeader() {
  m_pRecv->WithHeader([this](const char* header, int length) {
    CAutoLock guard(&m_recLock);
    if (m_nRecHandle != 0) TAPELI_InputRecData(m_nRecHandle, header, length, CPVDataRecv::kHeaderFrame, 0, 0);
    m_bHeaderFed = 1;
  });
}

void CPVDataRecord::DoRealData(const char* frame, int length, int frameType, int param4, int param5) {
  if (!m_bHeaderFed && m_pRecv != nullptr) FeedHeader();
  CAutoLock guard(&m_recLock);
  if (m_nRecHandle != 0) TAPELI_InputRecData(m_nRecHandle, frame, length, frameType, param4, param5);
}

void CPVDataRecord::DoRealMsg(int code) {
  m_nStreamState = code == kStreamRunning ? 1 : 0;
  const HWND pane = DevPaneWnd();
  if (pane == nullptr) return;
  if (code < 0 && code != kStreamLost) {
    ::PostMessageW(pane, WM_DEV_RECORD_END, reinterpret_cast<WPARAM>(this), code);
  } else {
    ::PostMessageW(pane, WM_DEV_STATUS_CHANGED, static_cast<WPARAM>(m_nDevId), 0);
  }
}

void CPVDataRecord::DoRecMsgCBProc(int code, int param, void* user) {
  static_cast<CPVDataRecord*>(user)->OnRecMsg(code, param);
}

void CPVDataRecord::OnRecMsg(int code, int param) {
  switch (code) {
    case TAPELI_MSG_WRITTEN:
      m_dwLastWriteTick = GetTickCount();
      break;
    case TAPELI_MSG_SECONDS:
      m_nLastSeconds = param;
      break;
    case TAPELI_MSG_FILE_OPEN:
      m_bFileOpen = true;
      PostRecordInfo(WM_RECORD_STARTED, m_nLength > 0 ? m_nLength * 1000 : 0);
      break;
    case TAPELI_MSG_FILE_CLOSED:
      m_bFileOpen = false;
      PostRecordInfo(WM_RECORD_FINISHED, m_nLastSeconds * 1000);
      break;
    case TAPELI_MSG_RECORDING:
      m_nRecordState = 1;
      AddRecordEvent(code);
      break;
    case TAPELI_MSG_FAILED:
      m_nRecordState = 0;
      AddRecordEvent(code);
      break;
    default:
      break;
  }
}

// The main window reads device id, channel and a duration in milliseconds
// from a copy that the handler frees.
void CPVDataRecord::PostRecordInfo(UINT message, int durationMs) {
  const HWND main = MainWnd();
  if (main == nullptr) return;
  auto info = std::make_unique<RecordInfo>(RecordInfo{m_nDevId, m_nChannel, durationMs});
  if (::PostMessageW(main, message, reinterpret_cast<WPARAM>(info.get()), 0)) info.release();
}

void CPVDataRecord::AddRecordEvent(int code) {
  const CString text = LangText(code == TAPELI_MSG_FAILED ? kTextRecordFailed : kTextRecording);
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId);
  if (text.IsEmpty() || vehicle == nullptr) return;
  _tagEventInfo* row = CDlgPaneEvent::EventPool().Get();
  if (row == nullptr) return;
  row->nType = kRecordEventType;
  row->nAlarm = code == TAPELI_MSG_FAILED ? 1 : 0;
  row->strText.Format(L"%s(%s):%s", vehicle->GetName().GetString(), vehicle->GetChannelName(m_nChannel).GetString(),
                      text.GetString());
  GetLocalTime(&row->Time);
  if (const HWND pane = DevPaneWnd()) ::PostMessageW(pane, WM_DEV_STATUS_CHANGED, static_cast<WPARAM>(m_nDevId), 0);
  const HWND events = EventPaneWnd();
  if (events == nullptr || !::PostMessageW(events, WM_PANE_EVENT_ADD, reinterpret_cast<WPARAM>(row), 0)) {
    CDlgPaneEvent::EventPool().Release(row);
  }
}

/*
 * Receives one live stream from the library and hands its frames and messages to a list of
 * consumers. The first consumer opens the stream in StartRealProc and later ones join it;
 * RemoveConsumer reports when nobody is left, and StopRecv closes the stream. Library callbacks
 * come in through static functions that pass on to OnData and OnMessage, which deliver under
 * m_listLock. A timer watches for silence across all receivers and has the preview close its
 * video.
 */
#include "PVDataRecv.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "ConfigSelvoINI.h"
#include "DlgPanePreview.h"
#include "DevBase.h"
#include "LogWriter.h"
#include "PVDataProc.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "strell.h"

namespace {

// Spare room for later headers: one of 100 bytes allocates 132, so one of 120 fits without a new
// buffer.
constexpr int kHeaderSlack = 32;
constexpr UINT kWatchdogPeriodMs = 1000;

// Shared by every receiver: frames of any stream keep all video alive, and
// the limit read at the last stream open applies to all.
std::atomic<DWORD> g_dwLastFrameTick{0};
// In seconds; the timer is armed only for a value above 0.
std::atomic<int> g_nSilenceLimit{0};
// Window thread only.
std::unordered_map<UINT_PTR, CPVDataRecv*> g_mapWatchdogs;

}  // namespace

CPVDataRecv::~CPVDataRecv() {
  {
    // With the list emptied first, a frame that arrives while the stream closes reaches no
    // consumer.
    CAutoLock guard(&m_listLock);
    m_consumers.clear();
  }
  StopRecv();
}

void CPVDataRecv::StartRealProc(CPVDataProc* consumer, int devId, int channel, int streamType) {
  bool first = false;
  {
    CAutoLock guard(&m_listLock);
    first = m_consumers.empty();
    m_consumers.push_back(consumer);
  }
  // Opened outside the lock, because the callbacks take the same lock to deliver.
  if (first) StartRecv(devId, channel, streamType);
  // A consumer that joins late learns the current state from the last message instead of waiting
  // for the next one.
  const int last = m_nLastMsg.load();
  if (last != kNoMessage) consumer->DoRealMsg(last);
}

void CPVDataRecv::StartRecv(int devId, int channel, int streamType) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  CDevBase* device = vehicle != nullptr ? vehicle->FindDeviceByChannel(channel) : nullptr;
  if (device == nullptr) return;
  int reason = 0;
  if (!device->CheckVideoAllowed(&reason)) return;
  if (m_nHandle != 0) return;
  DisarmWatchdog();
  // Silence from before this stream must not count against it.
  g_dwLastFrameTick = GetTickCount();
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // The channel map counts from 1 and the library from 0: channel 0 looks up entry 1, and a value
  // of 3 there opens channel 2.
  const int deviceChannel = device->GetChannelMapValue(static_cast<unsigned>(channel + 1)) - 1;
  if (config->IsOpenDbMenu()) {
    STRELL_OpenRealPlay1078(device->GetIdno(), deviceChannel, streamType, config->GetCntMode(), 0, 1, &m_nHandle);
  } else {
    STRELL_OpenRealPlay(device->GetIdno(), deviceChannel, streamType, config->GetCntMode(), 1, &m_nHandle);
  }
  // Both callbacks are in place before the start, so the first message and header are not missed.
  STRELL_SetRealMsgCallBack(m_nHandle, this, &CPVDataRecv::DoRealMsgCBProc);
  STRELL_SetRealDataCallBack(m_nHandle, this, &CPVDataRecv::DoReallDataCBProc);
  STRELL_StartRealPlay(m_nHandle, 0, config->GetDDrawRGB16());
  g_nSilenceLimit = config->GetVideoAutoCloseTcpDisconnect();
  if (g_nSilenceLimit.load() > 0) {
    // A timer without a window fires in the message loop of the calling thread, which therefore
    // has to pump messages.
    m_uTimer = ::SetTimer(nullptr, 0, kWatchdogPeriodMs, &CPVDataRecv::TcpDisconnectTimerProc);
    if (m_uTimer != 0) g_mapWatchdogs[m_uTimer] = this;
  }
}

void CPVDataRecv::DisarmWatchdog() {
  if (m_uTimer == 0) return;
  ::KillTimer(nullptr, m_uTimer);
  g_mapWatchdogs.erase(m_uTimer);
  m_uTimer = 0;
}

void CALLBACK CPVDataRecv::TcpDisconnectTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  const DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps. A limit of 30 acts after more
  // than 30000 ms.
  if (now - g_dwLastFrameTick.load() <= static_cast<DWORD>(g_nSilenceLimit.load()) * 1000) return;
  // Restarts the clock so that the timers of other receivers do not close everything again at
  // once.
  g_dwLastFrameTick = now;
  if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) preview->CloseAllForSilence();
}

bool CPVDataRecv::RemoveConsumer(CPVDataProc* consumer) {
  CAutoLock guard(&m_listLock);
  const auto found = std::find(m_consumers.begin(), m_consumers.end(), consumer);
  if (found != m_consumers.end()) m_consumers.erase(found);
  return m_consumers.empty();
}

void CPVDataRecv::StopRecv() {
  CLogWriter::GetInstance()->Log(1, L"CPVDataRecv::StopRecv enter");
  // A consumer that joins after a restart must not be told the state of the closed stream.
  m_nLastMsg = kNoMessage;
  DisarmWatchdog();
  if (m_nHandle != 0) {
    // Callbacks are detached before the stream is stopped and closed, as they carry a pointer to
    // this object.
    STRELL_SetRealMsgCallBack(m_nHandle, nullptr, nullptr);
    STRELL_SetRealDataCallBack(m_nHandle, nullptr, nullptr);
    STRELL_StopRealPlay(m_nHandle);
    STRELL_CloseRealPlay(m_nHandle);
    m_nHandle = 0;
  }
  CLogWriter::GetInstance()->Log(1, L"CPVDataRecv::StopRecv leave");
}

void CPVDataRecv::DoReallDataCBProc(const char* frame, int length, int frameType, int param4, int param5,
                                    void* user) {
  static_cast<CPVDataRecv*>(user)->OnData(frame, length, frameType, param4, param5);
}

void CPVDataRecv::DoRealMsgCBProc(int code, void* user) { static_cast<CPVDataRecv*>(user)->OnMessage(code); }

void CPVDataRecv::OnData(const char* frame, int length, int frameType, int param4, int param5) {
  CLogWriter::GetInstance()->Log(1, L"CPVDataRecv::DoReallDataCBProc   nFrameType =%x,nFrameLen = %d", frameType,
                                 length);
  g_dwLastFrameTick = GetTickCount();
  if (frameType == kHeaderFrame) {
    // Headers are kept for consumers to fetch, not delivered as frames.
    KeepHeader(frame, length);
    return;
  }
  CAutoLock guard(&m_listLock);
  for (CPVDataProc* consumer : m_consumers) consumer->DoRealData(frame, length, frameType, param4, param5);
}

// The buffer is replaced only by a larger header.
void CPVDataRecv::KeepHeader(const char* frame, int length) {
  if (frame == nullptr || length <= 0) return;
  CAutoLock guard(&m_headerLock);
  if (m_nHeaderCapacity < length) {
    m_nHeaderCapacity = length + kHeaderSlack;
    m_pHeader = std::make_unique<char[]>(static_cast<size_t>(m_nHeaderCapacity));
  }
  memcpy(m_pHeader.get(), frame, static_cast<size_t>(length));
  m_nHeaderLen = length;
}

void CPVDataRecv::OnMessage(int code) {
  // Stored before delivery: a consumer that joins meanwhile gets the code from the list or from
  // m_nLastMsg.
  m_nLastMsg = code;
  CAutoLock guard(&m_listLock);
  for (CPVDataProc* consumer : m_consumers) consumer->DoRealMsg(code);
}

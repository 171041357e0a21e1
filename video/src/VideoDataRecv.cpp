/*
 * Shares one receiver per device, channel and stream type among several consumers. StartReal
 * creates the receiver on first use and StopReal deletes it once its last consumer has gone. The
 * map owns the receivers, and m_lock covers both the map and their lifetime. It has to be
 * re-entrant, because StartReal and WithOpenStream call FindRecv while holding it.
 */
#include "VideoDataRecv.h"

#include "LogWriter.h"
#include "PVDataProc.h"
#include "PVDataRecv.h"
#include "UnitText.h"
#include "strell.h"

namespace {

void Log(const wchar_t* text) { CLogWriter::GetInstance()->Log(1, L"%s", text); }

}  // namespace

CVideoDataRecv::~CVideoDataRecv() {
  CAutoLock guard(&m_lock);
  for (auto& entry : m_mapRecv) delete entry.second;
  m_mapRecv.clear();
}

CString CVideoDataRecv::MakeKey(int devId, int channel, int streamType) {
  // A date formatter is borrowed to join the three numbers; lookups and inserts both come through
  // here, so their keys agree.
  return FormatDashedDate(devId, channel, streamType);
}

// The pointer stays good only while the caller holds m_lock, since StopReal may delete the
// receiver afterwards.
CPVDataRecv* CVideoDataRecv::FindRecv(int devId, int channel, int streamType) {
  CAutoLock guard(&m_lock);
  const auto found = m_mapRecv.find(MakeKey(devId, channel, streamType));
  return found != m_mapRecv.end() ? found->second : nullptr;
}

// The manager lock is held from the lookup to the registration, so that a
// polling thread's StopReal cannot take the receiver away meanwhile.
void CVideoDataRecv::StartReal(int devId, int channel, int streamType, CPVDataProc* consumer) {
  CAutoLock guard(&m_lock);
  CPVDataRecv* recv = FindRecv(devId, channel, streamType);
  if (recv == nullptr) recv = new CPVDataRecv;
  consumer->SetRecv(recv);
  recv->StartRealProc(consumer, devId, channel, streamType);
  // For a receiver that is already registered, emplace leaves the existing entry as it is.
  m_mapRecv.emplace(MakeKey(devId, channel, streamType), recv);
}

void CVideoDataRecv::StopReal(int devId, int channel, int streamType, CPVDataProc* consumer) {
  Log(L"CVideoDataRecv::StopReal enter");
  {
    CAutoLock guard(&m_lock);
    const auto found = m_mapRecv.find(MakeKey(devId, channel, streamType));
    if (found != m_mapRecv.end()) {
      // A receiver left without consumers goes, also when this consumer was not in it.
      if (StopRealProc(found->second, consumer)) {
        delete found->second;
        m_mapRecv.erase(found);
      }
    }
  }
  Log(L"CVideoDataRecv::StopReal leave");
}

bool CVideoDataRecv::StopRealProc(CPVDataRecv* recv, CPVDataProc* consumer) {
  Log(L"CVideoDataRecv::StopRealProc enter");
  const bool empty = recv->RemoveConsumer(consumer);
  // Receiving stops before the caller deletes the receiver.
  if (empty) recv->StopRecv();
  Log(L"CVideoDataRecv::StopRealProc leave");
  return empty;
}

// Returns 1 when a receiver exists, even if its handle is still 0 and the call was skipped; 0
// means no receiver. The lock is held during the call so that StopReal cannot delete the receiver
// under it.
template <class Call>
int CVideoDataRecv::WithOpenStream(int devId, int channel, int streamType, Call call) {
  CAutoLock guard(&m_lock);
  CPVDataRecv* recv = FindRecv(devId, channel, streamType);
  if (recv == nullptr) return 0;
  if (recv->GetHandle() != 0) call(recv->GetHandle());
  return 1;
}

int CVideoDataRecv::PlaySound(int devId, int channel, int streamType, int on) {
  return WithOpenStream(devId, channel, streamType, [on](int handle) { STRELL_PlaySound(handle, on); });
}

int CVideoDataRecv::AVPlayCtrl1078(int devId, int channel, int streamType, int code) {
  return WithOpenStream(devId, channel, streamType, [code](int handle) { STRELL_AVPlayCtrl1078(handle, code); });
}

int CVideoDataRecv::GetFlowRate(int devId, int channel, int streamType, int* rate) {
  return WithOpenStream(devId, channel, streamType, [rate](int handle) { STRELL_GetFlowRate(handle, rate); });
}

// CVideoDataRecv: the process-wide register of live-stream receivers, one per
// (device id, channel, stream type), keyed "%d-%d-%d". Consumers attach and
// detach here; the stream is opened with the first and closed with the last.
#pragma once

#include <atlstr.h>
#include <mmsystem.h>  // renames PlaySound alike in every includer

#include <map>

#include "AutoLock.h"
#include "StaticObject.h"

class CPVDataProc;
class CPVDataRecv;

class CVideoDataRecv : public CStaticObject<CVideoDataRecv> {
 public:
  ~CVideoDataRecv() override;

  void StartReal(int devId, int channel, int streamType, CPVDataProc* consumer);
  void StopReal(int devId, int channel, int streamType, CPVDataProc* consumer);
  // A caller that goes on to use the receiver's stream handle holds GetLock()
  // from before the lookup until it is done, so the receiver stays alive.
  CPVDataRecv* FindRecv(int devId, int channel, int streamType);
  CMutexLock* GetLock() { return &m_lock; }

  // 1 when the receiver exists (the call is skipped while its stream is
  // closed), else 0.
  int PlaySound(int devId, int channel, int streamType, int on);
  int AVPlayCtrl1078(int devId, int channel, int streamType, int code);
  int GetFlowRate(int devId, int channel, int streamType, int* rate);

 private:
  friend class CStaticObject<CVideoDataRecv>;
  CVideoDataRecv() = default;
  static CString MakeKey(int devId, int channel, int streamType);
  // True when the receiver has no consumer left (its stream is then closed).
  bool StopRealProc(CPVDataRecv* recv, CPVDataProc* consumer);
  template <class Call>
  int WithOpenStream(int devId, int channel, int streamType, Call call);

  CMutexLock m_lock;
  std::map<CString, CPVDataRecv*> m_mapRecv;
};

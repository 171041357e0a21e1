// CPVDataProc: a consumer of a live stream (a player, a polling player, a
// local recording). It attaches to the one receiver of its stream through
// CVideoDataRecv and is handed the stream's frames and messages there, on the
// media library's threads with the receiver's list lock held.
#pragma once

class CPVDataRecv;

class CPVDataProc {
 public:
  CPVDataProc() = default;
  virtual ~CPVDataProc() = default;
  CPVDataProc(const CPVDataProc&) = delete;
  CPVDataProc& operator=(const CPVDataProc&) = delete;

  virtual void DoRealMsg(int code);
  virtual void DoRealData(const char* frame, int length, int frameType, int param4, int param5);

  // The receiver the consumer was last attached to; detaching leaves it.
  CPVDataRecv* GetRecv() const { return m_pRecv; }
  void SetRecv(CPVDataRecv* recv) { m_pRecv = recv; }

 protected:
  CPVDataRecv* m_pRecv = nullptr;
  // Set once the receiver's stream header went to the consumer's sink;
  // cleared whenever the sink is opened again.
  int m_bHeaderFed = 0;
};

// CPVDataRecv: the one receiver of a live stream (device, channel, stream
// type). It opens the stream on the media library when its first consumer
// attaches, keeps the stream header that comes first, and hands every other
// frame and every stream message to its consumers in order of attachment.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "AutoLock.h"

class CPVDataProc;

class CPVDataRecv {
 public:
  static constexpr int kNoMessage = 0xFFFF;
  static constexpr int kHeaderFrame = 1;

  CPVDataRecv() = default;
  virtual ~CPVDataRecv();
  CPVDataRecv(const CPVDataRecv&) = delete;
  CPVDataRecv& operator=(const CPVDataRecv&) = delete;

  // Appends the consumer; the first one opens the stream. A consumer that
  // joins a stream that has reported a message is told it at once.
  void StartRealProc(CPVDataProc* consumer, int devId, int channel, int streamType);
  // Removes the first entry of the consumer; true when none is left.
  bool RemoveConsumer(CPVDataProc* consumer);
  void StopRecv();

  // 0 while the stream is closed. Read under the manager's lock.
  int GetHandle() const { return m_nHandle; }

  // Runs sink(header, length) under the header lock when a header arrived;
  // false when none has.
  template <class Sink>
  bool WithHeader(Sink sink) {
    CAutoLock guard(&m_headerLock);
    if (m_nHeaderLen == 0) return false;
    sink(m_pHeader.get(), m_nHeaderLen);
    return true;
  }

  static void DoReallDataCBProc(const char* frame, int length, int frameType, int param4, int param5, void* user);
  static void DoRealMsgCBProc(int code, void* user);
  // The silence watchdog: every second, for each armed receiver; closes all
  // live video when no stream has had a frame for the configured seconds.
  static void CALLBACK TcpDisconnectTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
  UINT_PTR GetTimerId() const { return m_uTimer; }

 private:
  void StartRecv(int devId, int channel, int streamType);
  void KeepHeader(const char* frame, int length);
  void OnData(const char* frame, int length, int frameType, int param4, int param5);
  void OnMessage(int code);
  void DisarmWatchdog();

  UINT_PTR m_uTimer = 0;
  int m_nHandle = 0;
  CMutexLock m_listLock;
  std::vector<CPVDataProc*> m_consumers;
  std::atomic<int> m_nLastMsg{kNoMessage};
  CMutexLock m_headerLock;
  std::unique_ptr<char[]> m_pHeader;
  int m_nHeaderCapacity = 0;
  int m_nHeaderLen = 0;
};

// CPVDataRecord: a local recording of one live channel. It is a consumer of
// the channel's stream and feeds the stream header, then every frame, into
// the recording library, which writes the files; the library's and the
// stream's messages go to the device tree, the event pane and the main window.
#pragma once

#include <atlstr.h>
#include <windows.h>

#include <atomic>

#include "AutoLock.h"
#include "PVDataProc.h"

class CPVDataRecord : public CPVDataProc {
 public:
  CPVDataRecord() = default;
  ~CPVDataRecord() override;

  // mainStream 1 records the main stream, 0 the sub stream; kind and length
  // (seconds, -1 or 0 until stopped) go to the recording library.
  void StartRecord(int devId, int channel, int mainStream, int kind, int length);
  void StopRecord();
  // The file being written, empty without one.
  CString GetFileName();

  int GetDevId() const { return m_nDevId; }
  int GetChannel() const { return m_nChannel; }
  int GetRecordState() const { return m_nRecordState; }
  int GetStreamState() const { return m_nStreamState; }
  // Seconds recorded so far, as the recording library last told.
  int GetRecordSeconds() const { return m_nLastSeconds.load(); }

  void DoRealMsg(int code) override;
  void DoRealData(const char* frame, int length, int frameType, int param4, int param5) override;

  static void DoRecMsgCBProc(int code, int param, void* user);

 private:
  void OnRecMsg(int code, int param);
  void AddRecordEvent(int code);
  void PostRecordInfo(UINT message, int durationMs);
  void FeedHeader();
  int StreamType() const { return m_bMainStream ? 0 : 1; }

  int m_nRecHandle = 0;
  CMutexLock m_recLock;  // the handle and every library call made with it
  int m_nDevId = 0;
  int m_nChannel = 0;
  int m_bMainStream = 0;
  int m_nLength = 0;
  std::atomic<int> m_nStreamState{0};
  std::atomic<int> m_nRecordState{1};
  std::atomic<DWORD> m_dwLastWriteTick{0};
  std::atomic<int> m_nLastSeconds{0};  // the library's seconds recorded so far
  std::atomic<bool> m_bFileOpen{false};  // a file was reported open and not yet closed
};

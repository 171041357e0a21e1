// A duplex request channel over two shared-memory mailboxes: sends commands,
// waits for numbered replies, hands received events to callbacks on its
// receive thread, keeps the link alive and reports its loss.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "ChanSyncCondition.h"
#include "MappingReader.h"
#include "MappingWriter.h"

class CMappingChannel {
 public:
  typedef void (*ValueCallback)(uint32_t value, void* user);
  // `data` holds `length` bytes after the four values.
  typedef void (*RecordCallback)(const BYTE* data, uint32_t length, uint32_t value1, uint32_t value2,
                                 uint32_t value3, uint32_t value4, void* user);
  typedef void (*LinkLostCallback)(void* user);

  enum Command : uint32_t {
    kKeepAlive = 0,
    kKeepAliveAnswer = 1,
    kCloseFirst = 6,
    kCloseFirstAnswer = 7,
    kCloseSecond = 8,
    kCloseSecondAnswer = 9,
    kValueEvent = 11,
    kRecordEvent = 13,
  };
  static constexpr DWORD kHeaderBytes = 12;

  CMappingChannel();
  // Asks the peer twice to close, then stops.
  ~CMappingChannel();
  CMappingChannel(const CMappingChannel&) = delete;
  CMappingChannel& operator=(const CMappingChannel&) = delete;

  // Opens the outgoing and incoming mailboxes (messages of `bufferSize` bytes)
  // and starts the receive thread.
  bool Open(const wchar_t* outgoing, const wchar_t* incoming, DWORD bufferSize, bool global);
  void Stop();
  bool IsRunning() const;

  bool SendCommand(uint32_t command, uint32_t* sequence);
  bool SendKeepAlive() { return SendCommand(kKeepAlive, nullptr); }
  // Sends `command` and waits up to `milliseconds` for `answer` with the same sequence.
  bool Request(uint32_t command, uint32_t answer, DWORD milliseconds, std::vector<BYTE>* reply);

  // Callbacks run on the receive thread; set them before Open.
  void SetValueCallback(ValueCallback callback, void* user);
  void SetRecordCallback(RecordCallback callback, void* user);
  void SetLinkLostCallback(LinkLostCallback callback, void* user);

 private:
  struct Waiter {
    std::vector<BYTE>* reply;
    chansync::CCondition* condition;
  };
  typedef std::pair<uint32_t, uint32_t> ReplyKey;

  uint32_t NextSequence();
  bool Send(uint32_t command, uint32_t sequence, DWORD milliseconds);
  void SendFromReceiver(uint32_t command);
  static DWORD WINAPI ReceiveThread(LPVOID channel);
  void ReceiveLoop();
  void Dispatch(const std::vector<BYTE>& message, DWORD length);
  void CompleteReply(uint32_t command, uint32_t sequence, const BYTE* payload, DWORD length);
  void Forget(const ReplyKey& key);

  HANDLE m_hStop = nullptr;
  HANDLE m_hThread = nullptr;
  DWORD m_dwLastActivity = 0;
  CMappingWriter m_outgoing;
  CMappingReader m_incoming;
  std::map<ReplyKey, Waiter> m_pending;
  chansync::CSLock m_pendingLock;
  volatile LONG m_lSequence = 0;
  DWORD m_dwBufferSize = 0;
  ValueCallback m_pfnValue = nullptr;
  void* m_pValueUser = nullptr;
  RecordCallback m_pfnRecord = nullptr;
  void* m_pRecordUser = nullptr;
  LinkLostCallback m_pfnLinkLost = nullptr;
  void* m_pLinkLostUser = nullptr;
};

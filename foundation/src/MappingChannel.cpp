/*
 * Runs a two-way command link with another process over a pair of shared-memory mailboxes. Open
 * starts a receive thread that reads the incoming mailbox, hands events to the callbacks and
 * completes pending requests, while callers write to the outgoing mailbox from their own threads.
 * A request meets its answer in a table of waiters that m_pendingLock guards. Stop, a failed read
 * or more than 30 seconds of silence ends the thread, and a new Open needs a Stop first.
 */
#include "MappingChannel.h"

#include <cstring>

#include "LogWriter.h"

namespace {

constexpr DWORD kReadWaitMs = 100;
// After 10000 ms of silence a keep-alive goes out, and again after another 10000 ms, so a silent
// peer gets two before the 30000 ms limit ends the link.
constexpr DWORD kKeepAliveAfterMs = 10000;
constexpr DWORD kLinkLostAfterMs = 30000;
constexpr DWORD kCloseReplyMs = 3000;
constexpr DWORD kStopWaitMs = 3000;

// Copying with memcpy lets a word be read at an offset that is not aligned for uint32_t. The byte
// order is that of the machine.
uint32_t ReadWord(const BYTE* data) {
  uint32_t value;
  std::memcpy(&value, data, sizeof(value));
  return value;
}

void WriteWord(BYTE* data, uint32_t value) { std::memcpy(data, &value, sizeof(value)); }

}  // namespace

// The event is manual-reset, so once set it stays set for the receive loop, IsRunning and waiting
// requests alike, until Open resets it.
CMappingChannel::CMappingChannel() { m_hStop = CreateEventW(nullptr, TRUE, FALSE, nullptr); }

// The close handshake runs before Stop because the receive thread has to deliver both answers.
// IsRunning is asked again before the second request, since the link may have ended during the
// first.
CMappingChannel::~CMappingChannel() {
  if (IsRunning()) Request(kCloseFirst, kCloseFirstAnswer, kCloseReplyMs, nullptr);
  if (IsRunning()) Request(kCloseSecond, kCloseSecondAnswer, kCloseReplyMs, nullptr);
  Stop();
  CloseHandle(m_hStop);
}

bool CMappingChannel::Open(const wchar_t* outgoing, const wchar_t* incoming, DWORD bufferSize, bool global) {
  // The handle stays set after the thread has ended by itself, so reopening after a lost link
  // fails until Stop has cleared it.
  if (m_hThread || bufferSize < kHeaderBytes) return false;
  if (!m_outgoing.Open(outgoing, bufferSize, global) || !m_incoming.Open(incoming, bufferSize, global)) {
    m_outgoing.Close();
    m_incoming.Close();
    return false;
  }
  // The size is stored and the stop event reset before the thread starts: ReceiveLoop sizes its
  // buffer from the one and would leave at once on the other.
  m_dwBufferSize = bufferSize;
  ResetEvent(m_hStop);
  m_hThread = CreateThread(nullptr, 0, ReceiveThread, this, 0, nullptr);
  return m_hThread != nullptr;
}

// A thread handle is signalled when its thread ends, so a timeout on a zero wait means that it
// still runs.
bool CMappingChannel::IsRunning() const {
  return m_hThread && WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT &&
         WaitForSingleObject(m_hStop, 0) == WAIT_TIMEOUT;
}

// A receive thread cannot be killed safely here: one that misses the wait is
// logged and waited for, since it still uses the mailboxes.
void CMappingChannel::Stop() {
  m_outgoing.SignalTerminate();
  m_incoming.SignalTerminate();
  SetEvent(m_hStop);
  SwitchToThread();
  if (m_hThread) {
    if (WaitForSingleObject(m_hThread, kStopWaitMs) != WAIT_OBJECT_0) {
      CLogWriter::GetInstance()->Log(2, L"CMappingChannel::Stop receive thread did not end within %u ms",
                                     kStopWaitMs);
      WaitForSingleObject(m_hThread, INFINITE);
    }
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  m_outgoing.Close();
  m_incoming.Close();
}

// Waits without limit for room in the mailbox but not for an answer. The sequence number is handed
// out even when the send fails.
bool CMappingChannel::SendCommand(uint32_t command, uint32_t* sequence) {
  const uint32_t number = NextSequence();
  if (sequence) *sequence = number;
  return Send(command, number, INFINITE);
}

uint32_t CMappingChannel::NextSequence() { return static_cast<uint32_t>(InterlockedIncrement(&m_lSequence)); }

// Each message fills the whole buffer: command at offset 0, sequence at 4, kHeaderBytes at 8, and
// zeros after the header.
bool CMappingChannel::Send(uint32_t command, uint32_t sequence, DWORD milliseconds) {
  std::vector<BYTE> message(m_dwBufferSize, 0);
  WriteWord(message.data(), command);
  WriteWord(message.data() + 4, sequence);
  WriteWord(message.data() + 8, kHeaderBytes);
  return m_outgoing.Write(message.data(), m_dwBufferSize, milliseconds) == chansync::ICondition::kSignalled;
}

// Only an answer from the peer counts as activity; the receive thread never
// blocks on a peer that has stopped reading, so a dead link is noticed.
void CMappingChannel::SendFromReceiver(uint32_t command) { Send(command, NextSequence(), kReadWaitMs); }

// The waiter is entered before the command goes out, so that a fast reply
// finds it.
bool CMappingChannel::Request(uint32_t command, uint32_t answer, DWORD milliseconds, std::vector<BYTE>* reply) {
  chansync::CEventCondition condition;
  if (!condition.Create(true, false, nullptr)) return false;
  condition.AddInterrupt(m_hStop);
  if (m_hThread) condition.AddInterrupt(m_hThread);
  // The peer has to send the answer command with the same sequence number. A request numbered 7 is
  // not completed by the right command carrying 8.
  const ReplyKey key(answer, NextSequence());
  {
    chansync::CScopedLock guard(m_pendingLock);
    m_pending[key] = Waiter{reply, &condition};
  }
  if (!Send(command, key.second, INFINITE)) {
    Forget(key);
    return false;
  }
  const bool answered = condition.Wait(milliseconds) == chansync::ICondition::kSignalled;
  // The table points to the condition on this stack, so the entry has to go before returning. An
  // answer that arrives just before this call may fill the reply although the result is false.
  if (!answered) Forget(key);
  return answered;
}

// Callbacks run on the receive thread. Set them before Open, since pointer and user value are
// stored separately and without a lock.
void CMappingChannel::SetValueCallback(ValueCallback callback, void* user) {
  m_pfnValue = callback;
  m_pValueUser = user;
}

void CMappingChannel::SetRecordCallback(RecordCallback callback, void* user) {
  m_pfnRecord = callback;
  m_pRecordUser = user;
}

void CMappingChannel::SetLinkLostCallback(LinkLostCallback callback, void* user) {
  m_pfnLinkLost = callback;
  m_pLinkLostUser = user;
}

DWORD WINAPI CMappingChannel::ReceiveThread(LPVOID channel) {
  static_cast<CMappingChannel*>(channel)->ReceiveLoop();
  return 0;
}

void CMappingChannel::ReceiveLoop() {
  std::vector<BYTE> message(m_dwBufferSize);
  m_dwLastActivity = GetTickCount();
  DWORD lastKeepAlive = m_dwLastActivity;
  while (WaitForSingleObject(m_hStop, 0) == WAIT_TIMEOUT) {
    DWORD length = 0;
    const int code = m_incoming.Read(message.data(), m_dwBufferSize, &length, kReadWaitMs);
    if (code == chansync::ICondition::kSignalled) {
      m_dwLastActivity = GetTickCount();
      Dispatch(message, length);
      std::fill(message.begin(), message.end(), 0);
    } else if (code != chansync::ICondition::kTimedOut) {
      break;
    }
    // Unsigned subtraction stays right when the tick count wraps: 5 minus 0xFFFFFFFB gives 10.
    const DWORD now = GetTickCount();
    if (now - m_dwLastActivity > kLinkLostAfterMs) break;
    if (now - m_dwLastActivity > kKeepAliveAfterMs && now - lastKeepAlive > kKeepAliveAfterMs) {
      SendFromReceiver(kKeepAlive);
      lastKeepAlive = now;
    }
  }
  // The callback is told only of an end that Stop did not ask for.
  if (WaitForSingleObject(m_hStop, 0) != WAIT_OBJECT_0 && m_pfnLinkLost) m_pfnLinkLost(m_pLinkLostUser);
}

// A message shorter than its header, or an event shorter than its values, is
// dropped.
void CMappingChannel::Dispatch(const std::vector<BYTE>& message, DWORD length) {
  if (length < kHeaderBytes) return;
  const uint32_t command = ReadWord(message.data());
  const uint32_t sequence = ReadWord(message.data() + 4);
  const BYTE* payload = message.data() + kHeaderBytes;
  const DWORD payloadLength = length - kHeaderBytes;
  if (command == kValueEvent && payloadLength >= 4 && m_pfnValue) {
    m_pfnValue(ReadWord(payload), m_pValueUser);
  } else if (command == kRecordEvent && payloadLength >= 16 && m_pfnRecord) {
    // Four words precede the record data, so a payload of 20 bytes carries 4 bytes of data. The
    // pointer holds only during the call, because the receive loop clears the buffer afterwards.
    m_pfnRecord(payload + 16, payloadLength - 16, ReadWord(payload), ReadWord(payload + 4), ReadWord(payload + 8),
                ReadWord(payload + 12), m_pRecordUser);
  }
  CompleteReply(command, sequence, payload, payloadLength);
}

// Done under the table lock, so that a waiter that gives up at the same moment
// cannot go away while its buffer is filled.
void CMappingChannel::CompleteReply(uint32_t command, uint32_t sequence, const BYTE* payload, DWORD length) {
  chansync::CScopedLock guard(m_pendingLock);
  auto it = m_pending.find(ReplyKey(command, sequence));
  // A late answer whose request has given up finds no entry and is ignored.
  if (it == m_pending.end()) return;
  const Waiter waiter = it->second;
  m_pending.erase(it);
  // The reply is filled before the signal, so the woken caller finds it complete.
  if (waiter.reply) waiter.reply->assign(payload, payload + length);
  waiter.condition->Signal();
}

void CMappingChannel::Forget(const ReplyKey& key) {
  chansync::CScopedLock guard(m_pendingLock);
  m_pending.erase(key);
}

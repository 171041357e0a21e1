// Requests to the superior platform (JT/T 809) through the server: one 580-byte
// record per request; the reply's message handle is posted back to the owner
// window as WM_JT809_REPLY, with the request's token as WPARAM.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

constexpr UINT WM_JT809_REPLY = 5686;

#pragma pack(push, 1)
struct JT809RequestRecord {
  int32_t nKind;
  char szDevIDNO[32];
  SYSTEMTIME Start;
  SYSTEMTIME End;
  uint8_t ucReserve[512];
};
#pragma pack(pop)
static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(sizeof(JT809RequestRecord) == 580);
static_assert(offsetof(JT809RequestRecord, Start) == 36);
static_assert(offsetof(JT809RequestRecord, ucReserve) == 68);

class CJT809Request {
 public:
  enum {
    KIND_RESEND_POSITION = 1,
    KIND_APPLY_EXCHANGE = 2,
    KIND_CANCEL_EXCHANGE = 3,
    KIND_RESEND_DYNAMIC = 4,
    KIND_LOGIN = 6,
    KIND_LOGOUT = 7,
    KIND_LINK_STATE = 8,
  };
  // Asks the operator for a period; false when cancelled.
  using PeriodPrompt = std::function<bool(SYSTEMTIME* start, SYSTEMTIME* end)>;

  CJT809Request();
  ~CJT809Request();
  CJT809Request(const CJT809Request&) = delete;
  CJT809Request& operator=(const CJT809Request&) = delete;

  void SetNotify(HWND wnd);
  void SetPeriodPrompt(PeriodPrompt prompt) { m_fnPeriod = std::move(prompt); }
  // Kinds 1, 2 and 4 ask a period first; kind 3 sends at once.
  void Send(int kind, const char* devIdno);
  // Kinds 6, 7 and 8 of the top bar: the kind alone.
  void SendKind(int kind);
  // Releases the handles of every request still waiting for its reply.
  void ReleaseHandle();
  // UI thread, for a posted reply: the request is answered (or timed out),
  // its handle is released.
  void EndRequest(WPARAM token);
  size_t GetPendingCount() const { return m_vecPending.size(); }
  const JT809RequestRecord& GetRecord() const { return m_Request; }

  static void CALLBACK OnReply(void* message, void* user);
  // UI thread: the result code of a posted reply (0 success, -1 without a
  // message); the message is released in any case.
  static int TakeReply(LPARAM message);

 private:
  void ClearBody();
  void Business();

  std::atomic<HWND> m_hNotifyWnd{nullptr};
  std::atomic<UINT> m_uReplyMsg{WM_JT809_REPLY};
  JT809RequestRecord m_Request;
  // One per request on its way, the user pointer of its reply.
  struct Pending {
    CJT809Request* owner;
    void* handle;
  };
  std::vector<std::unique_ptr<Pending>> m_vecPending;
  PeriodPrompt m_fnPeriod;
};

// Builds the event-pane line of a superior-platform alarm record (sub-types
// 22 to 32) and adds it to the event pane.
struct _GPSVehicleAlarm;
void AddJT809ReplyEvent(int subType, const _GPSVehicleAlarm* alarm);

// CTimerManager: the process-wide recording timer. Its thread wakes once a
// second, ends the local recordings whose time is up and tells the main
// window when the operator has been idle long enough to close the video or
// to be logged out. The callbacks run on the timer's thread.
#pragma once

#include <afxwin.h>
#include <atlstr.h>

#include <map>
#include <mutex>

#include "ThreadBase.h"

// Device channel and length of a local recording, in milliseconds.
struct RecordInfo {
  int nDevId;
  int nChannel;
  int nDuration;
};

class CTimerManager : public CThreadBase {
 public:
  typedef int (*RecordLimitCB)(void* user, const char* key, const int* durationMs);
  typedef int (*IdleCB)(void* user);
  typedef DWORD (*LastInputTickFn)();

  // Idle limits in seconds; 0 turns the action off.
  struct IdleLimits {
    int nVideoAutoClose;
    int nLogout;
  };

  static CTimerManager* GetInstance();

  // "%d-%d-%d" of device id, channel and stream kind.
  static CStringA MakeKey(int devId, int channel, int stream);

  void SetRecordLimitCB(RecordLimitCB callback, void* user);
  void SetVideoAutoCloseCB(IdleCB callback, void* user);
  void SetIdleLogoutCB(IdleCB callback, void* user);
  // Where the tick of the operator's last input is read (0: none yet).
  void SetLastInputTickFn(LastInputTickFn lastInput) { m_pfnLastInput = lastInput; }

  // The recording ends `durationMs` from now; a recording already timed is
  // extended to that point and its total grows by as much. 1 when the key
  // was new.
  int AddRecord(const CStringA& key, int durationMs);
  // The recording ended: it is reported at the next tick with `totalMs`, or
  // with its total less the time that was left when `totalMs` is 0. 0 for an
  // unknown key.
  int FinishRecord(const CStringA& key, int totalMs);
  BOOL HasRecord(const CStringA& key);

  BOOL Start();
  void Stop();
  // One pass of the thread at tick `now`.
  void OnTick(DWORD now, const IdleLimits& limits, DWORD lastInputTick);

  unsigned Run() override;

 private:
  struct Record {
    DWORD dwDeadline;
    int nDuration;
  };
  struct Slot {
    void* pfn = nullptr;
    void* user = nullptr;
  };

  void ReportEndedRecords(DWORD now);
  static bool IdleFor(DWORD now, DWORD lastInputTick, int seconds);

  std::mutex m_lock;
  std::map<CStringA, Record> m_records;
  Slot m_recordLimit;
  Slot m_videoAutoClose;
  Slot m_idleLogout;
  LastInputTickFn m_pfnLastInput = nullptr;
};

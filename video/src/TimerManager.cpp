/*
 * Runs a thread that wakes about once a second, reports records whose deadline has passed and
 * calls back when the user has been idle too long. Other threads add or finish records and set
 * callbacks; m_lock guards both the map and the callback slots. OnTick copies what it needs under
 * the lock and calls back on the timer thread after releasing it.
 */
#include "TimerManager.h"

#include <vector>

#include "ConfigSelvoINI.h"

namespace {

constexpr DWORD kTickPeriod = 1000;

// Ticks wrap after 49 days: a deadline counts as reached once it lies at most
// half the range behind.
bool Reached(DWORD now, DWORD deadline) { return static_cast<LONG>(now - deadline) >= 0; }

}  // namespace

CTimerManager* CTimerManager::GetInstance() {
  static CTimerManager instance;
  return &instance;
}

CStringA CTimerManager::MakeKey(int devId, int channel, int stream) {
  CStringA key;
  key.Format("%d-%d-%d", devId, channel, stream);
  return key;
}

void CTimerManager::SetRecordLimitCB(RecordLimitCB callback, void* user) {
  std::lock_guard lock(m_lock);
  // Function and user pointer change together under the lock, so a tick cannot pair a new function
  // with an old user.
  m_recordLimit = {reinterpret_cast<void*>(callback), user};
}

void CTimerManager::SetVideoAutoCloseCB(IdleCB callback, void* user) {
  std::lock_guard lock(m_lock);
  m_videoAutoClose = {reinterpret_cast<void*>(callback), user};
}

void CTimerManager::SetIdleLogoutCB(IdleCB callback, void* user) {
  std::lock_guard lock(m_lock);
  m_idleLogout = {reinterpret_cast<void*>(callback), user};
}

int CTimerManager::AddRecord(const CStringA& key, int durationMs) {
  std::lock_guard lock(m_lock);
  const DWORD deadline = GetTickCount() + static_cast<DWORD>(durationMs);
  auto it = m_records.find(key);
  if (it == m_records.end()) {
    m_records[key] = Record{deadline, durationMs};
    return 1;
  }
  // The duration grows by the deadline's shift. A record added at tick 1000 for 5000 ms ends at
  // 6000; added again at 4000 it ends at 9000, and 5000 + 3000 = 8000.
  it->second.nDuration += static_cast<int>(deadline - it->second.dwDeadline);
  it->second.dwDeadline = deadline;
  return 0;
}

int CTimerManager::FinishRecord(const CStringA& key, int totalMs) {
  std::lock_guard lock(m_lock);
  auto it = m_records.find(key);
  if (it == m_records.end()) return 0;
  const DWORD now = GetTickCount();
  // A total of 0 means work out the elapsed time: finishing the record above at tick 7000 gives
  // 8000 - (9000 - 7000) = 6000.
  it->second.nDuration = totalMs != 0 ? totalMs : it->second.nDuration - static_cast<int>(it->second.dwDeadline - now);
  // The record stays in the map but is due now, so the next tick reports and removes it.
  it->second.dwDeadline = now;
  return 1;
}

BOOL CTimerManager::HasRecord(const CStringA& key) {
  std::lock_guard lock(m_lock);
  return m_records.count(key) != 0;
}

BOOL CTimerManager::Start() {
  if (IsRunning()) return TRUE;
  return StartThread(nullptr, nullptr);
}

void CTimerManager::Stop() {
  if (IsRunning()) StopThread(5000);
}

unsigned CTimerManager::Run() {
  // The stop event also serves as the delay, so a stop request ends the loop without waiting out
  // the period.
  while (WaitForSingleObject(GetStopEvent(), kTickPeriod) == WAIT_TIMEOUT) {
    CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
    const IdleLimits limits{config->GetVideoAutoClose(), config->GetTimeLogout()};
    OnTick(GetTickCount(), limits, m_pfnLastInput ? m_pfnLastInput() : 0);
  }
  return 0;
}

bool CTimerManager::IdleFor(DWORD now, DWORD lastInputTick, int seconds) {
  // A limit of zero or less switches the check off. The unsigned subtraction stays right when the
  // tick count wraps.
  return seconds > 0 && now - lastInputTick >= static_cast<DWORD>(seconds) * 1000u;
}

void CTimerManager::OnTick(DWORD now, const IdleLimits& limits, DWORD lastInputTick) {
  ReportEndedRecords(now);
  Slot autoClose;
  Slot logout;
  {
    std::lock_guard lock(m_lock);
    autoClose = m_videoAutoClose;
    logout = m_idleLogout;
  }
  if (autoClose.pfn && IdleFor(now, lastInputTick, limits.nVideoAutoClose)) {
    reinterpret_cast<IdleCB>(autoClose.pfn)(autoClose.user);
  }
  // Run passes 0 when no input source is set, and that must not log anybody out.
  if (logout.pfn && lastInputTick != 0 && IdleFor(now, lastInputTick, limits.nLogout)) {
    reinterpret_cast<IdleCB>(logout.pfn)(logout.user);
  }
}

// The callback runs without the lock, so it may register keys itself.
void CTimerManager::ReportEndedRecords(DWORD now) {
  std::vector<std::pair<CStringA, int>> ended;
  Slot slot;
  {
    std::lock_guard lock(m_lock);
    slot = m_recordLimit;
    for (auto it = m_records.begin(); it != m_records.end();) {
      if (Reached(now, it->second.dwDeadline)) {
        ended.emplace_back(it->first, it->second.nDuration);
        it = m_records.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Without a callback the ended records are still removed, just not reported.
  if (!slot.pfn) return;
  for (const auto& [key, duration] : ended) {
    reinterpret_cast<RecordLimitCB>(slot.pfn)(slot.user, key.GetString(), &duration);
  }
}

/*
 * Subscribes to vehicle alarms through the WIROX library and routes each incoming record by its
 * type. The library calls AlarmInfoCB, which passes the raw bytes to OnAlarmInfo; from there they
 * go to the ADAS pane, the alarm cache, the event pane or the main dialog, or are posted as a heap
 * copy. The record belongs to the library, so whatever outlives the callback is copied. Start
 * opens the channel that SetDevices and Stop then work on.
 */
#include "SubVehiAlarm.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "AlarmInfoCache.h"
#include "ConfigSelvoINI.h"
#include "DlgPaneAdas.h"
#include "DlgPaneEvent.h"
#include "GpsRecords.h"
#include "MyTask.h"
#include "SentMessageWait.h"
#include "TrakonDlg.h"
#include "jobhive.h"
#include "wirox.h"

namespace {

enum AlarmType : int16_t {
  ALARM_ADAS = 49,
  ALARM_DEVICE_NOTICE = 113,
  ALARM_ADAS_ATTACHMENT = 130,
  ALARM_DEVICE_EVENT = 116,
  ALARM_VEHICLE_INFO = 131,
  ALARM_DEV_TRAN = 132,
  ALARM_STORAGE_WARNING = 231,
};

constexpr size_t kTypeOffset = 144;
constexpr size_t kInfoOffset = 146;
constexpr size_t kDataKindOffset = 148;
constexpr size_t kDataTextOffset = 156;
constexpr size_t kDriveTextOffset = 164;

template <class T>
T ReadAt(const char* record, size_t offset) {
  // Copied bytewise because a raw record offset need not be aligned for T.
  T value;
  memcpy(&value, record + offset, sizeof(value));
  return value;
}

// The narrow text at `offset`, ending at its NUL or at `end`.
std::string TextAt(const char* record, size_t offset, size_t end) {
  const char* text = record + offset;
  return std::string(text, strnlen(text, end - offset));
}

bool IsNoticeInfo(int16_t info) { return info == 15 || info == 17 || info == 18 || info == 20; }

// The ADAS alarms that the ADAS pane lists.
bool IsAdasListInfo(int16_t info) {
  static constexpr int16_t kListed[] = {1, 2, 3, 5, 6, 7, 8, 80, 81, 82, 170};
  return std::find(std::begin(kListed), std::end(kListed), info) != std::end(kListed);
}

// A system event handed to the event pane on the UI thread; a row the pane
// never gets goes back to the pool.
class EventRowTask : public TMyTask<EventRowTask, 10, 1000> {
 public:
  void Run() override {
    CDlgPaneEvent* pane = CDlgPaneEvent::GetInstance();
    if (pane == nullptr || m_pRow == nullptr) return;
    pane->AddEventInfo(m_pRow);
    // The pane now owns the row; clearing the pointer keeps Release from also returning it to the
    // pool.
    m_pRow = nullptr;
  }
  void Release() override {
    if (m_pRow != nullptr) CDlgPaneEvent::EventPool().Release(m_pRow);
    m_pRow = nullptr;
    TMyTask::Release();
  }
  _tagEventInfo* m_pRow = nullptr;
};

void CloseAlarmChannel(void* handle) {
  WIROX_VAStopVAChan(handle);
  WIROX_VACloseVehiAlarm(handle);
}

}  // namespace

CSubVehiAlarm* CSubVehiAlarm::GetInstance() {
  static CSubVehiAlarm subscription;
  return &subscription;
}

CSubVehiAlarm::~CSubVehiAlarm() {
  if (m_hSubscribe != nullptr) CloseAlarmChannel(m_hSubscribe);
}

void CSubVehiAlarm::Start() {
  // With the JSON subscription in use no channel is opened here, and Stop then finds no handle to
  // close.
  if (CConfigSelvoINI::GetInstance()->IsUseJsonSubsGps() != 0) return;
  WIROX_VAOpenVehiAlarm(&m_hSubscribe);
  // Set before the channel starts, so the first alarm already has a receiver.
  WIROX_VASetAlarmInfoCB(m_hSubscribe, this, &CSubVehiAlarm::AlarmInfoCB);
  WIROX_VAStartVAChan(m_hSubscribe);
}

// Closing waits for an alarm being handed over on the library's thread, and a
// hand-off may wait for this (the UI) thread to run a task: the wait answers it.
void CSubVehiAlarm::Stop() {
  void* handle = m_hSubscribe;
  if (handle == nullptr) return;
  // Cleared before the wait: a Stop that arrives while sent messages are being served returns at
  // once instead of closing the handle twice.
  m_hSubscribe = nullptr;
  CallServingSentMessages([handle] { CloseAlarmChannel(handle); });
}

// The numbers lie end to end in slots of 32 bytes, so the third one starts at byte 64.
void CSubVehiAlarm::SetDevices(const char (*idnos)[32], int count) {
  WIROX_VASetAlarmDevice(m_hSubscribe, reinterpret_cast<const char*>(idnos), count);
}

void CSubVehiAlarm::AlarmInfoCB(const void* record, int length, void* user) {
  if (user != nullptr) static_cast<CSubVehiAlarm*>(user)->OnAlarmInfo(static_cast<const char*>(record), length);
}

void CSubVehiAlarm::OnAlarmInfo(const char* record, int length) {
  // This minimum covers the fixed offsets read below; the branches that need more bytes check the
  // length again.
  if (record == nullptr || length < static_cast<int>(kAlarmSize)) return;
  const int16_t type = ReadAt<int16_t>(record, kTypeOffset);
  const int16_t info = ReadAt<int16_t>(record, kInfoOffset);
  switch (type) {
    case ALARM_VEHICLE_INFO:
      // A record without the whole change is not read past its end.
      if (length >= static_cast<int>(kAlarmSize + kInfoChangeCarried)) {
        // The change follows directly after the alarm record; the block is zero beyond the bytes
        // carried.
        PostCopy(VASUB_VEHICLE_INFO, record + kAlarmSize, kInfoChangeCarried, kInfoChangeSize);
      }
      return;
    case ALARM_STORAGE_WARNING:
      return AddStorageWarning(record);
    case ALARM_DEV_TRAN:
      return OnDevTran(record, length);
    default:
      break;
  }
  // There is no return here: type 49 with info 3 goes to the ADAS pane when the setting is on, and
  // still reaches AddAlarm.
  if (CConfigSelvoINI::GetInstance()->IsShowAdasAlarm() != 0 &&
      (type == ALARM_ADAS_ATTACHMENT || (type == ALARM_ADAS && IsAdasListInfo(info)))) {
    CDlgPaneAdas::HandOff(reinterpret_cast<const _GPSVehicleAlarm*>(record));
  }
  // For type 113, info 15 is posted as a notice, 41 is dropped below, and 51 goes on to AddAlarm.
  // Type 116 is posted whatever its info.
  if ((type == ALARM_DEVICE_NOTICE && IsNoticeInfo(info)) || type == ALARM_DEVICE_EVENT) {
    PostCopy(VASUB_EVENT_NOTICE, record, kAlarmSize, kAlarmSize);
    return;
  }
  if (type == ALARM_DEVICE_NOTICE && info == 41) return;
  AddAlarm(reinterpret_cast<const _GPSVehicleAlarm*>(record));
}

void CSubVehiAlarm::AddAlarm(const _GPSVehicleAlarm* alarm) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main != nullptr) main->AddAlarm(alarm);
}

// Posting returns before the block is read, so ownership passes to the receiver, which must free
// it with delete[]; if the post fails it is freed here. The size must not exceed blockSize.
void CSubVehiAlarm::PostCopy(WPARAM code, const char* from, size_t size, size_t blockSize) {
  char* block = new char[blockSize]();
  memcpy(block, from, size);
  if (!PostNotify(code, reinterpret_cast<LPARAM>(block))) delete[] block;
}

void CSubVehiAlarm::OnDevTran(const char* record, int length) {
  if (length < static_cast<int>(kDevTranSize)) return;
  const int32_t kind = ReadAt<int32_t>(record, kDataKindOffset);
  // These two kinds just update the cache under the device number; other kinds are posted on.
  if (kind == CAlarmInfoCache::KIND_35 || kind == CAlarmInfoCache::KIND_39) {
    const CString idno(TextAt(record, 0, 32).c_str());
    CAlarmInfoCache::GetInstance()->Update(idno, TextAt(record, kDataTextOffset, kDevTranSize), kind);
    return;
  }
  PostCopy(VASUB_DEV_TRAN, record, kDevTranSize, kDevTranSize);
}

void CSubVehiAlarm::AddStorageWarning(const char* record) {
  const std::string text = TextAt(record, kDriveTextOffset, kAlarmSize);
  // UTF-8 never yields more UTF-16 units than it has bytes, so the byte count plus one for the NUL
  // is enough: 3 bytes need at most 4 characters.
  std::wstring drives(text.size() + 1, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, drives.data(), static_cast<int>(drives.size()));
  // Drops the unused tail and caps the text at 255 characters.
  drives.resize(std::min<size_t>(wcslen(drives.c_str()), 255));
  _tagEventInfo* row = CDlgPaneEvent::EventPool().Get();
  if (row == nullptr) return;
  row->nType = 104;
  row->nAlarm = 1;
  row->strText.Format(L"中心存储存储空间容量预警:(当前剩余空间:%dMB,保留空间:%dMB,配置的盘符:%s)",
                      ReadAt<int32_t>(record, 148), ReadAt<int32_t>(record, 152), drives.c_str());
  GetLocalTime(&row->Time);
  EventRowTask* task = EventRowTask::Pool()->Get();
  if (task == nullptr) {
    CDlgPaneEvent::EventPool().Release(row);
    return;
  }
  task->m_pRow = row;
  // A result of 0 means the task was not taken, so it is released here, which also returns its row
  // to the event pool.
  if (JOBHIVE_AddMainThreadTask(task, 127) == 0) task->Release();
}

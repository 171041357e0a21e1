#include "MgrVehicleStatus.h"

#include <cstring>
#include <memory>
#include <vector>

#include "GpsConvert.h"
#include "ITask.h"
#include "JsonRepair.h"
#include "JsonVehicleState.h"
#include "LoginInfo.h"
#include "MyTask.h"
#include "UnitText.h"
#include "VMgrVehicle.h"
#include "jobhive.h"
#include "wirox.h"

namespace {

constexpr int kTaskPriority = 127;
constexpr int kJsonDownKind = 2;
constexpr int kJsonDownRequest = 96;
constexpr int kJsonDownReply = 97;
constexpr uint32_t kOnlineBit = 1u;

struct StatusCopy {
  std::vector<_GPSVehicleState> states;
  std::vector<uint16_t> online;
};

class StatusTask : public ITask {
 public:
  explicit StatusTask(std::unique_ptr<StatusCopy> copy) : m_pCopy(std::move(copy)) {}
  void Run() override {
    for (size_t n = 0; n < m_pCopy->states.size(); ++n) {
      CMgrVehicleStatus::GetInstance()->ApplyStatus(m_pCopy->states[n], m_pCopy->online[n]);
    }
  }

 private:
  std::unique_ptr<StatusCopy> m_pCopy;
};

class OnlineAlarmTask : public TMyTask<OnlineAlarmTask> {
 public:
  void Set(_GPSVehicleAlarm* record, HWND target) {
    m_pRecord = record;
    m_hTarget = target;
  }
  void Run() override {
    if (m_hTarget != nullptr) {
      SendMessageW(m_hTarget, CMgrVehicleStatus::WM_DEVICE_ONLINE_ALARM, 0, reinterpret_cast<LPARAM>(m_pRecord));
    }
    delete m_pRecord;
    m_pRecord = nullptr;
  }

 private:
  _GPSVehicleAlarm* m_pRecord = nullptr;
  HWND m_hTarget = nullptr;
};

const rapidjson::Value* StatusList(const rapidjson::Document& document) {
  if (!document.IsObject()) return nullptr;
  auto result = document.FindMember("result");
  if (result == document.MemberEnd() || !result->value.IsInt() || result->value.GetInt() != 0) return nullptr;
  auto data = document.FindMember("data");
  if (data == document.MemberEnd() || !data->value.IsArray()) return nullptr;
  return &data->value;
}

// Each element fills a record of its own, so a short element never carries
// the IDNO or state of the element before it.
bool ReadStatusElement(const rapidjson::Value& element, _GPSVehicleState& state) {
  memset(&state, 0, sizeof(state));
  if (!element.IsObject()) return false;
  auto idno = element.FindMember("devIDNO");
  if (idno == element.MemberEnd() || !idno->value.IsString()) return false;
  if (!ReadJsonVehicleStates(element, &state.Gps)) return false;
  strncpy(state.szDevIDNO, idno->value.GetString(), sizeof(state.szDevIDNO) - 1);
  auto online = element.FindMember("online");
  if (online != element.MemberEnd() && online->value.IsInt64()) {
    state.Gps.uLinkWord = (state.Gps.uLinkWord & ~kOnlineBit) | (online->value.GetInt64() & kOnlineBit);
  }
  return true;
}

}  // namespace

CMgrVehicleStatus* CMgrVehicleStatus::GetInstance() {
  static CMgrVehicleStatus instance;
  return &instance;
}

CMgrVehicleStatus::~CMgrVehicleStatus() { Stop(); }

void CMgrVehicleStatus::SetNotifyWindow(HWND hwnd) { m_hNotify.store(hwnd); }

bool CMgrVehicleStatus::IsJsonMode() {
  return CLoginInfo::GetInstance()->GetAppInfo()->nSvrBuild >= BUILD_JSON_STATUS;
}

void CMgrVehicleStatus::Start() {
  if (IsJsonMode()) {
    // The schedule starts now, not when the thread first runs.
    m_nextPollTick.store(GetTickCount64() + STATUS_ELAPSE_MS);
    m_Thread.StartThread(PollThread, this);
    return;
  }
  WIROX_VSOpenVehiStatus(&m_hHandle);
  WIROX_VSSetStatusCB(m_hHandle, this, StatusCB);
  WIROX_VSSetUpdateVehiStatusElapse(m_hHandle, STATUS_ELAPSE_MS);
  WIROX_VSStartVSChan(m_hHandle);
}

void CMgrVehicleStatus::Stop() {
  if (!IsJsonMode()) {
    if (m_hHandle == nullptr) return;
    WIROX_VSStopVSChan(m_hHandle);
    WIROX_VSCloseVehiStatus(m_hHandle);
    m_hHandle = nullptr;
    return;
  }
  if (m_Thread.IsRunning()) m_Thread.StopThread(INFINITE);
}

void CMgrVehicleStatus::SetStatusDevices(const IdnoEntry* entries, int count) {
  if (IsJsonMode()) return;
  WIROX_VSSetStatusDevice(m_hHandle, reinterpret_cast<const char*>(entries), count);
}

void CMgrVehicleStatus::StatusCB(const void* states, const uint8_t* online, int count, void* user) {
  if (user == nullptr) return;
  static_cast<CMgrVehicleStatus*>(user)->DoVehiStatus(static_cast<const _GPSVehicleState*>(states), online, count);
}

void CMgrVehicleStatus::DoVehiStatus(const _GPSVehicleState* states, const uint8_t* online, int count) {
  if (states == nullptr || online == nullptr || count <= 0) return;
  auto copy = std::make_unique<StatusCopy>();
  copy->states.assign(states, states + count);
  copy->online.assign(online, online + count);
  JOBHIVE_AddWorkThreadTask(new StatusTask(std::move(copy)), kTaskPriority);
}

void CMgrVehicleStatus::ApplyStatus(_GPSVehicleState& state, int online) {
  char idno[sizeof(state.szDevIDNO) + 1] = {};
  memcpy(idno, state.szDevIDNO, sizeof(state.szDevIDNO));
  CGpsConvert::ConvertDevStatusGps(idno, &state);
  int wasOnline = 0;
  if (CVMgrVehicle::GetInstance()->UpdateStatusByIdno(state, 1, &wasOnline) == nullptr) return;
  if ((online != 0) != (wasOnline != 0)) MakeOnlineAlarm(state, online);
}

unsigned CMgrVehicleStatus::PollThread(void* user) {
  auto* self = static_cast<CMgrVehicleStatus*>(user);
  while (WaitForSingleObject(self->m_Thread.GetStopEvent(), self->MillisecondsToNextPoll()) == WAIT_TIMEOUT) {
    self->m_nextPollTick.fetch_add(STATUS_ELAPSE_MS);
    self->RestartDownload();
  }
  self->CloseDownload();
  return 0;
}

DWORD CMgrVehicleStatus::MillisecondsToNextPoll() const {
  const ULONGLONG now = GetTickCount64();
  const ULONGLONG next = m_nextPollTick.load();
  return next > now ? static_cast<DWORD>(next - now) : 0;
}

void CMgrVehicleStatus::CloseDownload() {
  if (m_hHandle == nullptr) return;
  WIROX_JsonStopDown(m_hHandle);
  WIROX_JsonCloseDown(m_hHandle);
  m_hHandle = nullptr;
}

void CMgrVehicleStatus::RestartDownload() {
  CloseDownload();
  WIROX_JsonOpenDown(&m_hHandle, kJsonDownKind, kJsonDownRequest, kJsonDownReply);
  WIROX_JsonRegDownExCB(m_hHandle, this, JsonDownCB);
  WIROX_JsonStartDown(m_hHandle);
}

void CMgrVehicleStatus::JsonDownCB(int type, const char* json, int length, void* user) {
  if (user == nullptr) return;
  static_cast<CMgrVehicleStatus*>(user)->OnJsonDown(type, json, length);
}

void CMgrVehicleStatus::OnJsonDown(int type, const char* json, int length) {
  if (type != WIROX_JSON_DOWN_DATA || length < 0) return;
  rapidjson::Document document;
  if (!ParseJsonWithRepair(json, static_cast<size_t>(length), document)) return;
  const rapidjson::Value* list = StatusList(document);
  if (list == nullptr) return;
  _GPSVehicleState state;
  for (const rapidjson::Value& element : list->GetArray()) {
    if (ReadStatusElement(element, state)) ApplyStatus(state, static_cast<int>(state.Gps.uLinkWord & kOnlineBit));
  }
}

void CMgrVehicleStatus::MakeOnlineAlarm(const _GPSVehicleState& state, int online) {
  auto* record = new _GPSVehicleAlarm;
  memset(record, 0, sizeof(*record));
  SYSTEMTIME now;
  GetLocalTime(&now);
  SystemTimeToPacked(now, record->AlarmTime);
  record->Gps = state.Gps;
  memcpy(record->szDevIDNO, state.szDevIDNO, sizeof(record->szDevIDNO) - 1);
  record->sAlarmType = online != 0 ? ALARM_DEVICE_ONLINE : ALARM_DEVICE_OFFLINE;

  OnlineAlarmTask* task = OnlineAlarmTask::Pool()->Get();
  if (task == nullptr) {
    delete record;
    return;
  }
  task->Set(record, m_hNotify.load());
  if (JOBHIVE_AddMainThreadTask(task, kTaskPriority) != 1) {
    delete record;
    task->Release();
  }
}

#include "MgrJsonSubscribe.h"

#include <algorithm>
#include <cstring>

#include "ConfigSelvoINI.h"
#include "DlgPaneEvent.h"
#include "FieldText.h"
#include "GpsJsonReaders.h"
#include "MyTask.h"
#include "SentMessageWait.h"
#include "TextHelpers.h"
#include "TrakonDlg.h"
#include "VMgrVehicle.h"
#include "VehicleSubscribeInfo.h"
#include "VehicleTextKey.h"
#include "jobhive.h"
#include "wirox.h"

namespace {

constexpr uint32_t kOnlineBit = 1u;

// A device-information change waiting for the UI thread.
class DeviceInfoChangedTask : public TMyTask<DeviceInfoChangedTask, 10, 10000> {
 public:
  void Run() override {
    if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->OnVehicleInfoChanged(&m_Change);
  }
  _GPSVehicleInfoChange m_Change;
};

CVehicleBase* FindVehicle(const std::string& idno) {
  return CVMgrVehicle::GetInstance()->FindByIdno(idno.c_str());
}

void StoreIccid(CVehicleBase* vehicle, const char (&field)[32]) {
  vehicle->SetTextById(VEHICLE_TEXT_ICCID, AnsiFieldText(field, sizeof(field)));
}

// The callback is detached before the subscription stops.
void CloseSubscription(void* handle) {
  WIROX_JsonRegSubscribeCB(handle, nullptr, nullptr);
  WIROX_JsonStopSubscribe(handle);
  WIROX_JsonCloseSubscribe(handle);
}

}  // namespace

CMgrJsonSubscribe::CMgrJsonSubscribe(int kind, int dataType) : m_nKind(kind), m_nDataType(dataType) {}

// At process exit no window waits: the subscription closes directly.
CMgrJsonSubscribe::~CMgrJsonSubscribe() {
  if (m_hSubscribe != nullptr) CloseSubscription(m_hSubscribe);
}

void CMgrJsonSubscribe::Open() {
  WIROX_JsonOpenSubscribeEx(&m_hSubscribe, m_nKind);
  WIROX_JsonRegSubscribeCB(m_hSubscribe, this, SubscribeCB);
  WIROX_JsonSetDataType(m_hSubscribe, m_nDataType);
  WIROX_JsonStartSubscribe(m_hSubscribe);
}

// A push being handed to the UI thread may wait for it while closing waits for
// the push: the wait answers the UI thread's sent messages.
void CMgrJsonSubscribe::Close() {
  if (m_hSubscribe == nullptr) return;
  void* handle = m_hSubscribe;
  m_hSubscribe = nullptr;
  CallServingSentMessages([handle] { CloseSubscription(handle); });
}

void CMgrJsonSubscribe::SetDevices(const void* idnos, int count) {
  if (m_hSubscribe != nullptr) WIROX_JsonSetSubscribeDevices(m_hSubscribe, static_cast<const char*>(idnos), count);
}

void CMgrJsonSubscribe::UpdateDeviceList() {
  if (m_hSubscribe != nullptr) WIROX_JsonUpdateSubscribeDeviceList(m_hSubscribe);
}

void CALLBACK CMgrJsonSubscribe::SubscribeCB(const char* data, int length, void* user) {
  if (user != nullptr) static_cast<CMgrJsonSubscribe*>(user)->OnSubscribeData(data, length);
}

void CMgrJsonSubscribe::OnSubscribeData(const char* data, int length) {
  if (data == nullptr || length < 0) return;
  if (m_nDataType == DATA_RECORD) {
    if (m_nKind == KIND_GPS && length == static_cast<int>(sizeof(VehicleStateEx))) {
      VehicleStateEx record;
      memcpy(&record, data, sizeof(record));
      OnGpsRecord(&record);
    } else if (m_nKind == KIND_ALARM && length == static_cast<int>(sizeof(_GPSVehicleAlarm))) {
      _GPSVehicleAlarm alarm;
      memcpy(&alarm, data, sizeof(alarm));
      if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->AddAlarm(&alarm);
    }
  } else if (m_nDataType == DATA_JSON) {
    OnJson(data, length);
  }
}

void CMgrJsonSubscribe::OnGpsRecord(const VehicleStateEx* record) {
  char idno[sizeof(record->State.szDevIDNO) + 1] = {};
  memcpy(idno, record->State.szDevIDNO, sizeof(record->State.szDevIDNO));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno(idno);
  if (vehicle == nullptr) return;
  StoreIccid(vehicle, record->szICCID);
  CVehicleSubscribeInfo* info = CVehicleSubscribeInfo::GetInstance();
  info->SetSatelliteCount(vehicle, record->nSatelliteCount);
  info->SetHdop(vehicle, record->dHdop);
  vehicle->UpdateStatus(&record->State, 1);
  CDlgPaneEvent::PostUpdateVehicle(vehicle);
}

void CMgrJsonSubscribe::OnJson(const char* data, int length) {
  rapidjson::Document document;
  if (!ParseJsonWithRepair(data, static_cast<size_t>(length), document) || !document.IsObject()) return;
  if (!document.HasMember("data") || !document.HasMember("type") || !document.HasMember("idno")) return;
  const std::string type = gpsjson::Text(document, "type");
  const std::string idno = gpsjson::Text(document, "idno");
  const rapidjson::Value& d = document["data"];
  if (type == "gps") {
    OnSubscribeGps(idno, d);
  } else if (type == "alarm") {
    OnSubscribeAlarm(idno, d);
  } else if (type == "gps-extra") {
    OnSubscribeGpsExtra(idno, d);
  } else if (type == "alarm-confirm") {
    OnSubscribeAlarmConfirm(idno, d);
  } else if (type == "device-info-changed") {
    OnSubscribeDeviceInfoChanged(d);
  }
}

void CMgrJsonSubscribe::OnSubscribeGps(const std::string& idno, const rapidjson::Value& data) {
  if (data.IsObject() && data.HasMember("stateEx") && data["stateEx"].IsObject()) {
    if (CVehicleBase* vehicle = FindVehicle(idno)) {
      const rapidjson::Value& stateEx = data["stateEx"];
      CVehicleSubscribeInfo* info = CVehicleSubscribeInfo::GetInstance();
      if (stateEx.HasMember("nGPSSatelliteCount")) {
        info->SetSatelliteCount(vehicle, gpsjson::Int(stateEx, "nGPSSatelliteCount"));
      }
      if (stateEx.HasMember("GpsHDOP")) info->SetHdop(vehicle, gpsjson::Real(stateEx, "GpsHDOP"));
      const std::string iccid = gpsjson::Text(stateEx, "ICCID");
      if (!iccid.empty()) vehicle->SetTextById(VEHICLE_TEXT_ICCID, Utf8ToCString(iccid.c_str()));
    }
  }
  if (CConfigSelvoINI::GetInstance()->IsUseJsonSubsGps() == 0) return;
  _GPSVehicleState state;
  memset(&state, 0, sizeof(state));
  if (!ReadJsonVehicleStates(data, &state)) return;
  state.Gps.uLinkWord |= kOnlineBit;
  gpsjson::CopyText(state.szDevIDNO, sizeof(state.szDevIDNO), idno.c_str(), 31);
  if (CVehicleBase* vehicle = FindVehicle(idno)) {
    vehicle->UpdateStatus(&state, 1);
    CDlgPaneEvent::PostUpdateVehicle(vehicle);
  }
}

void CMgrJsonSubscribe::OnSubscribeAlarm(const std::string& idno, const rapidjson::Value& data) {
  _GPSVehicleAlarm alarm;
  memset(&alarm, 0, sizeof(alarm));
  // The alarm's device field holds 32 bytes without a terminating zero.
  memcpy(alarm.szDevIDNO, idno.c_str(), std::min(idno.size(), sizeof(alarm.szDevIDNO)));
  if (!ReadJsonVehicleAlarm(data, &alarm)) return;
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->AddAlarm(&alarm);
}

void CMgrJsonSubscribe::OnSubscribeGpsExtra(const std::string& idno, const rapidjson::Value& data) {
  CVehicleBase* vehicle = FindVehicle(idno);
  if (vehicle == nullptr) return;
  CVehicleSubscribeInfo* info = CVehicleSubscribeInfo::GetInstance();
  info->SetPassengerCount(vehicle, gpsjson::Int(data, "PassengerCount"));
  info->SetSatelliteCount(vehicle, gpsjson::Int(data, "GPSSatelliteCount"));
}

void CMgrJsonSubscribe::OnSubscribeAlarmConfirm(const std::string& idno, const rapidjson::Value& data) {
  if (!data.IsObject() || (!data.HasMember("guid") && !data.HasMember("type"))) return;
  auto* confirm = new AlarmConfirmInfo;
  memset(confirm, 0, sizeof(*confirm));
  gpsjson::CopyText(confirm->szDevIDNO, sizeof(confirm->szDevIDNO), idno.c_str(), 31);
  confirm->nType = gpsjson::Int(data, "type");
  gpsjson::ReadText(data, "guid", confirm->szGuid, sizeof(confirm->szGuid), 35);
  gpsjson::ReadText(data, "userid", confirm->szUserId, sizeof(confirm->szUserId), 63);
  gpsjson::ReadText(data, "username", confirm->szUserName, sizeof(confirm->szUserName), 63);
  gpsjson::ReadText(data, "armTime", confirm->szArmTime, sizeof(confirm->szArmTime), 31);
  gpsjson::ReadText(data, "HandleTime", confirm->szHandleTime, sizeof(confirm->szHandleTime), 31);
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  const HWND target = main != nullptr ? main->GetAlarmDealWnd() : nullptr;
  // The receiver frees the record; one that cannot be posted is freed here.
  if (target == nullptr ||
      !PostMessageW(target, WM_ALARM_SHIELD_REPLY, reinterpret_cast<WPARAM>(confirm), 0)) {
    delete confirm;
  }
}

void CMgrJsonSubscribe::OnSubscribeDeviceInfoChanged(const rapidjson::Value& data) {
  DeviceInfoChangedTask* task = DeviceInfoChangedTask::Pool()->Get();
  if (task == nullptr) return;
  memset(&task->m_Change, 0, sizeof(task->m_Change));
  if (!ReadJsonVehicleInfoChange(data, &task->m_Change) || JOBHIVE_AddMainThreadTask(task, 127) == 0) {
    task->Release();
  }
}

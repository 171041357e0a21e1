#include "VehicleRunning.h"

#include <cstring>

#include "AutoLock.h"
#include "ConfigSelvoINI.h"
#include "DlgPaneDev.h"
#include "DlgPaneEvent.h"
#include "GpsConvert.h"
#include "LogWriter.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "wirox.h"

namespace {

std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

CVehicleRunning::~CVehicleRunning() {
  RemoveAll();
  Stop();
}

int CVehicleRunning::Start() {
  CAutoLock guard(&m_Lock);
  if (m_hChannel != nullptr) return 1;
  WIROX_VROpenVehiRun(&m_hChannel);
  WIROX_VRSetRunningCB(m_hChannel, this, OnRunning);
  if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu() != 0) WIROX_VRSetStateExDataCB(m_hChannel, this, OnStateExData);
  const int result = WIROX_VRStartVRChan(m_hChannel);
  if (result != 0) {
    WIROX_VRCloseVehiRun(m_hChannel);
    m_hChannel = nullptr;
  }
  return result;
}

int CVehicleRunning::Stop() {
  CAutoLock guard(&m_Lock);
  if (m_hChannel == nullptr) return 1;
  WIROX_VRSetRunningCB(m_hChannel, nullptr, nullptr);
  WIROX_VRSetStateExDataCB(m_hChannel, nullptr, nullptr);
  WIROX_VRStopVRChan(m_hChannel);
  WIROX_VRCloseVehiRun(m_hChannel);
  m_hChannel = nullptr;
  return 0;
}

bool CVehicleRunning::IsOpen() {
  CAutoLock guard(&m_Lock);
  return m_hChannel != nullptr;
}

int CVehicleRunning::AddDevice(int devId, const char* devIdno) {
  CAutoLock guard(&m_Lock);
  if (m_hChannel == nullptr || m_mapDevice.count(devId) != 0 || devIdno == nullptr) return 1;
  WIROX_VRAddDevice(m_hChannel, devId, devIdno);
  m_mapDevice[devId] = devIdno;
  return 0;
}

void CVehicleRunning::AddDevices(const std::map<int, CDevBase*>& devices) {
  for (const auto& [id, device] : devices) {
    if (device != nullptr) AddDevice(device->GetDevId(), device->GetIdno());
  }
}

void CVehicleRunning::RemoveAll() {
  CAutoLock guard(&m_Lock);
  for (const auto& entry : m_mapDevice) WIROX_VRDelDevice(m_hChannel, entry.first);
  m_mapDevice.clear();
}

void CVehicleRunning::UpdateDeviceList() {
  CAutoLock guard(&m_Lock);
  if (m_hChannel != nullptr) WIROX_VRUpdateDeviceList(m_hChannel);
}

bool CVehicleRunning::HasDevice(int devId) {
  CAutoLock guard(&m_Lock);
  return m_mapDevice.count(devId) != 0;
}

void CALLBACK CVehicleRunning::OnRunning(const void* record, void* user) {
  if (record != nullptr && user != nullptr) {
    static_cast<CVehicleRunning*>(user)->DoRunning(static_cast<const _GPSVehicleState*>(record));
  }
}

void CALLBACK CVehicleRunning::OnStateExData(const void* record, void* user) {
  if (record != nullptr && user != nullptr) {
    static_cast<CVehicleRunning*>(user)->DoStateExData(static_cast<const ExtStateRecord*>(record));
  }
}

void CVehicleRunning::DoRunning(const _GPSVehicleState* record) {
  _GPSVehicleState state;
  memcpy(&state, record, sizeof(state));
  const std::string idno = FieldText(state.szDevIDNO, sizeof(state.szDevIDNO));
  CGpsConvert::ConvertDevStatusGps(idno.c_str(), &state);
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(idno.c_str());
  if (device == nullptr) return;
  device->UpdateStatus(&state, 1);
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
  if (vehicle == nullptr) return;
  if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu() != 0 && vehicle->IsOnline() == 0) {
    vehicle->SetOnline(1);
    if (CDlgPaneDev* pane = CDlgPaneDev::GetInstance()) pane->OnVehicleStatusChanged(vehicle);
  }
  vehicle->UpdateStatus(&state, 1);
  CDlgPaneEvent::PostUpdateVehicle(vehicle);
}

void CVehicleRunning::DoStateExData(const ExtStateRecord* record) {
  if (record->nType < EXT_INFO_260 || record->nType > EXT_DRIVER_INFO) return;
  const std::string idno = FieldText(record->szDevIDNO, sizeof(record->szDevIDNO));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
  if (vehicle == nullptr) return;
  CLogWriter* log = CLogWriter::GetInstance();
  switch (record->nType) {
    case EXT_INFO_260: {
      CVehicleBase::ExtInfo260 info;
      memcpy(&info, record->ucPayload, sizeof(info));
      vehicle->SetExtInfo260(info);
      break;
    }
    case EXT_1078_ALARM: {
      CVehicleBase::ExtInfo24 info;
      memcpy(&info, record->ucPayload, sizeof(info));
      uint64_t value = 0;
      memcpy(&value, record->ucPayload, sizeof(value));
      log->Log(2, L"CVehicleRunning::DoStateExData GPS_EXDATA_TYPE_1078_ALARM -------%llu",
               static_cast<unsigned long long>(value));
      vehicle->SetExtInfo24(info);
      break;
    }
    case EXT_ELECTRONIC_TICKET: {
      char ticket[CVehicleBase::EXT_512 + 1] = {};
      memcpy(ticket, record->ucPayload, CVehicleBase::EXT_512);
      log->LogA(2, "CVehicleRunning::DoStateExData GPS_EXDATA_TYPE_ELECTRONIC_TICKET_ALARM -------%s", ticket);
      vehicle->SetExtInfo512(ticket);
      break;
    }
    case EXT_DRIVER_INFO: {
      CVehicleBase::ExtInfo276 info;
      memcpy(&info, record->ucPayload, sizeof(info));
      char text[sizeof(info.data) + 1] = {};
      memcpy(text, info.data, sizeof(info.data));
      log->LogA(2, "CVehicleRunning::DoStateExData GPS_EXDATA_TYPE_DRIVER_INFO_ALARM -------%s", text);
      vehicle->SetExtInfo276(info);
      break;
    }
    default:
      break;
  }
}

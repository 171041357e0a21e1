// The loader's device-list and status callbacks and the routines they share.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "DevGroup.h"
#include "DevListElementReader.h"
#include "DevListPieces.h"
#include "FactoryDevice.h"
#include "FactoryGroup.h"
#include "FactoryVehicle.h"
#include "FleetRecordHelpers.h"
#include "GpsConvert.h"
#include "GpsJsonReaders.h"
#include "LoadThread.h"
#include "LogWriter.h"
#include "SvrVersion.h"
#include "VMgrDevice.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"

namespace {

enum { CB_DATA = 1, CB_FAILED = 2, CB_FINISHED = 3, CB_PIECE = 4 };
enum { DEV_VEHICLE = 0, DEV_GROUP = 1, DEV_FAILED = 2, DEV_FINISHED = 3, DEV_DEVICE = 4 };

// A 32-byte IDNO field as a terminated text.
struct IdnoText {
  explicit IdnoText(const char (&field)[32]) { memcpy(text, field, sizeof(field)); }
  char text[33] = {};
};

// A device whose id is already known is dropped, as a second vehicle with a
// known IDNO is: the registry owns the devices, and one it refuses would be
// attached to the vehicle and never freed.
void AttachDevice(CVehicleBase* vehicle, const _GPSDeviceInfo* record) {
  CDevBase* device = CFactoryDevice::Create(record->nDevType);
  if (device == nullptr) return;
  device->SetDevInfo(*record);
  if (CVMgrDevice::GetInstance()->AddDevice(device) == 0) {
    CFactoryDevice::Destroy(device);
    return;
  }
  vehicle->AddDevice(device);
}

CDevBase* DeviceOfVehicle(const _GPSVehicleInfo* vehicle) {
  _GPSDeviceInfo record;
  memset(&record, 0, sizeof(record));
  VehicleToDeviceRecord(&record, vehicle);
  CDevBase* device = CFactoryDevice::Create(record.nDevType);
  if (device != nullptr) device->SetDevInfo(record);
  return device;
}

// The indexes grow once for the whole list, not step by step while the
// building threads wait on their locks; each vehicle brings one device unless
// the server sends devices apart.
void SizeRegistriesFor(int listed) {
  CVMgrVehicle* vehicles = CVMgrVehicle::GetInstance();
  vehicles->Reserve(vehicles->GetCount() + listed);
  if (!CSvrVersion::IsNotVersion2()) return;
  CVMgrDevice* devices = CVMgrDevice::GetInstance();
  devices->Reserve(devices->GetCount() + listed);
}

void ReadGroups(const char* text, const std::vector<CDevListScan::Span>& groups) {
  auto reader = std::make_unique<CDevListElementReader>();
  _GPSGroupInfo record;
  for (const CDevListScan::Span& span : groups) {
    const rapidjson::Value* element = reader->Read(text, span);
    memset(&record, 0, sizeof(record));
    if (element != nullptr && ReadJsonGroupInfo(*element, &record)) CLoadThread::AddGroupRecord(&record);
  }
}

int BuildingThreadCount() {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  return std::max(4, static_cast<int>(info.dwNumberOfProcessors));
}

// A list read whole: what was built is registered when its root passed,
// and its groups are read.
void UseReadList(CDevListPieces& list) {
  SizeRegistriesFor(static_cast<int>(list.Scan().DeviceObjects()));
  list.RegisterBuilt();
  ReadGroups(list.Text(), list.Scan().Groups());
}

// False, with nothing loaded, when the text does not parse.
bool ReadDevList(const char* text, size_t length) {
  CDevListPieces list(BuildingThreadCount());
  if (!list.ReadWhole(text, length)) return false;
  UseReadList(list);
  return true;
}

void SkipByteOrderMark(const char*& text, size_t& length) {
  if (length < 3 || memcmp(text, "\xEF\xBB\xBF", 3) != 0) return;
  text += 3;
  length -= 3;
}

// A device list that does not parse as it came gets one repair of its first
// device name.
void LoadRepairedDevList(const char* text, size_t length) {
  SkipByteOrderMark(text, length);
  std::string repaired;
  try {
    repaired.assign(text, length);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (RepairJsonDevName(repaired)) ReadDevList(repaired.data(), repaired.size());
}

void LoadDevList(const char* text, size_t length) {
  SkipByteOrderMark(text, length);
  if (!ReadDevList(text, length)) LoadRepairedDevList(text, length);
}

}  // namespace

// The vehicle and the device it brings are registered in one call, so the
// parsing threads meet on the registry lock once a vehicle.
void CLoadThread::AddVehicleRecord(const _GPSVehicleInfo* record) { RegisterVehicle(BuildVehicle(record)); }

CLoadThread::BuiltVehicle CLoadThread::BuildVehicle(const _GPSVehicleInfo* record) {
  CVehicleBase* vehicle = CFactoryVehicle::Create(record->nDevType);
  if (vehicle == nullptr) return {nullptr, nullptr};
  vehicle->SetVehicleInfo(record);
  vehicle->SetIdno(IdnoText(record->szIDNO).text);
  return {vehicle, CSvrVersion::IsNotVersion2() ? DeviceOfVehicle(record) : nullptr};
}

// A second vehicle with a known IDNO is dropped with its device.
void CLoadThread::RegisterVehicle(const BuiltVehicle& built) {
  if (built.vehicle == nullptr) return;
  bool deviceTaken = false;
  if (CVMgrVehicle::GetInstance()->AddVehicleWithDevice(built.vehicle, built.device, &deviceTaken) == 0) {
    CFactoryVehicle::Destroy(built.vehicle);
  }
  if (!deviceTaken) CFactoryDevice::Destroy(built.device);
}

void CLoadThread::RegisterVehicles(std::vector<BuiltVehicle>& built) {
  CVMgrVehicle::GetInstance()->AddVehiclesWithDevices(built);
  for (const BuiltVehicle& refused : built) DestroyVehicle(refused);
  built.clear();
}

void CLoadThread::DestroyVehicle(const BuiltVehicle& built) {
  CFactoryVehicle::Destroy(built.vehicle);
  CFactoryDevice::Destroy(built.device);
}

void CLoadThread::AddDeviceRecord(const _GPSDeviceInfo* record) {
  CVMgrVehicle* vehicles = CVMgrVehicle::GetInstance();
  CVehicleBase* vehicle = vehicles->FindByIdno(IdnoText(record->szVehiIDNO).text);
  if (vehicle == nullptr) vehicle = vehicles->FindByIdno(IdnoText(record->szDevIDNO).text);
  if (vehicle != nullptr) AttachDevice(vehicle, record);
}

int CLoadThread::AddGroupRecord(const _GPSGroupInfo* record) {
  CDevGroup* group = CFactoryGroup::Create();
  if (group == nullptr) return 0;
  group->SetInfo(record);
  if (!CVMgrGroup::GetInstance()->AddGroup(group)) {
    CFactoryGroup::Destroy(group);
    return 0;
  }
  return 1;
}

int CLoadThread::ApplyDevStatus(const _GPSVehicleState* record) {
  _GPSVehicleState state;
  memcpy(&state, record, sizeof(state));
  const IdnoText idno(state.szDevIDNO);
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(idno.text);
  if (device == nullptr) return 0;
  CGpsConvert::ConvertStatusGps(device->GetDevType(), &state);
  device->UpdateStatus(&state, 1);
  CVMgrVehicle* vehicles = CVMgrVehicle::GetInstance();
  CVehicleBase* vehicle = nullptr;
  if (CSvrVersion::IsVersion2()) {
    char vehicleIdno[33] = {};
    const char* owner = device->GetVehicleIdno();
    if (owner != nullptr) memcpy(vehicleIdno, owner, strnlen(owner, 32));
    vehicle = vehicles->FindByIdno(vehicleIdno);
  } else {
    vehicle = vehicles->FindByIdno(idno.text);
  }
  if (vehicle != nullptr) vehicle->UpdateStatus(&state, 1);
  return 1;
}

void CLoadThread::DoDownDevice(int type, const void* record) {
  switch (type) {
    case DEV_VEHICLE:
      if (record != nullptr) AddVehicleRecord(static_cast<const _GPSVehicleInfo*>(record));
      break;
    case DEV_GROUP:
      if (record != nullptr) AddGroupRecord(static_cast<const _GPSGroupInfo*>(record));
      break;
    case DEV_FAILED:
      PostStage(LOAD_FAILED);
      break;
    case DEV_FINISHED:
      PostStage(LOAD_DOWN_DEV_SUC);
      CLogWriter::GetInstance()->Log(2, L"StartDeviceLoad End");
      break;
    case DEV_DEVICE:
      if (record != nullptr) AddDeviceRecord(static_cast<const _GPSDeviceInfo*>(record));
      break;
    default:
      break;
  }
}

void CLoadThread::DoDownDevJson(int type, const char* text, int length) {
  if (type == CB_FAILED) {
    m_pDevListPieces.reset();
    PostStage(LOAD_FAILED);
    return;
  }
  if (type == CB_FINISHED) {
    if (m_pDevListPieces != nullptr) LoadDevListPieces();
    PostStage(LOAD_DOWN_DEV_SUC);
    return;
  }
  if (text == nullptr || length < 0) return;
  if (type == CB_PIECE) {
    if (m_pDevListPieces == nullptr) m_pDevListPieces = std::make_unique<CDevListPieces>(BuildingThreadCount());
    m_pDevListPieces->Add(text, static_cast<size_t>(length));
  } else if (type == CB_DATA) {
    LoadDevList(text, static_cast<size_t>(length));
  }
}

// A text that does not parse as it came is read again whole, for its repair.
void CLoadThread::LoadDevListPieces() {
  const std::unique_ptr<CDevListPieces> pieces = std::move(m_pDevListPieces);
  const bool read = pieces->End();
  if (!read || pieces->Abandoned()) pieces->Discard();
  if (pieces->Abandoned()) return;
  if (!read) return LoadRepairedDevList(pieces->Text(), pieces->Length());
  UseReadList(*pieces);
}

void CLoadThread::DoDownStatus(int type, const void* record) {
  if (type == CB_DATA) {
    if (record != nullptr) ApplyDevStatus(static_cast<const _GPSVehicleState*>(record));
  } else if (type == CB_FAILED) {
    CLogWriter::GetInstance()->Log(2, L"CLoadThread::DoDownStatus failed");
    PostStage(LOAD_FAILED);
  } else if (type == CB_FINISHED) {
    m_DevAttrTexts.Finish();
    PostStage(LOAD_DOWN_STATUS_SUC);
  }
}

void CLoadThread::DoDownDevStatusJsonCB(int type, const char* text, int length) {
  if (type == CB_FAILED) {
    CLogWriter::GetInstance()->Log(2, L"CLoadThread::DoDownDevStatusJsonCB failed");
    PostStage(LOAD_FAILED);
    return;
  }
  if (type == CB_FINISHED) {
    m_DevAttrTexts.Finish();
    PostStage(LOAD_DOWN_STATUS_SUC);
    return;
  }
  if (type != CB_DATA || text == nullptr || length < 0) return;
  rapidjson::Document document;
  if (!ParseJsonWithRepair(text, static_cast<size_t>(length), document) || !document.IsObject()) return;
  const rapidjson::Value& reply = document;
  auto result = reply.FindMember("result");
  auto data = reply.FindMember("data");
  if (result == reply.MemberEnd() || !result->value.IsInt() || result->value.GetInt() != 0) return;
  if (data == reply.MemberEnd() || !data->value.IsArray()) return;
  _GPSVehicleState state;
  for (const rapidjson::Value& element : data->value.GetArray()) {
    if (!element.IsObject()) continue;
    memset(&state, 0, sizeof(state));
    gpsjson::ReadText(element, "devIDNO", state.szDevIDNO, sizeof(state.szDevIDNO), 31);
    state.Gps.uLinkWord = static_cast<uint32_t>(gpsjson::Int(element, "online")) & 1u;
    if (ReadJsonVehicleStates(element, &state)) ApplyDevStatus(&state);
  }
}

void CLoadThread::DoDevAttrJson(int type, const char* text, int length) {
  if (type != CB_DATA || text == nullptr || length < 0) return;
  m_DevAttrTexts.Apply(text, static_cast<size_t>(length));
}

#include "VMgrVehicle.h"

#include <algorithm>
#include <cstring>
#include <list>

#include "AutoLock.h"
#include "DevStatusText.h"
#include "FactoryVehicle.h"
#include "StorageStateText.h"
#include "VMgrGroup.h"

namespace {

constexpr DWORD kStatisticsYieldMs = 30;

bool PassesVehicleTypeMask(int devType, int typeMask) {
  switch (devType) {
    case 2: return (typeMask & FILTER_TYPE_2) != 0;
    case 3: return (typeMask & FILTER_TYPE_3) != 0;
    case 4: return (typeMask & FILTER_TYPE_4) != 0;
    default: return devType > 0 && (typeMask & FILTER_TYPE_1) != 0;
  }
}

bool HoldsText(CString text, const CString& lowerNeedle) {
  if (lowerNeedle.IsEmpty()) return false;
  text.MakeLower();
  return text.Find(lowerNeedle) >= 0;
}

void SetOwnerLink(int devId, CVehicleBase* vehicle) { CVMgrVehicle::GetInstance()->SetOwner(devId, vehicle); }

int CheckStateAlarmsLink(const _GPSVehicleGps* state, CVehicleBase* vehicle, int alarm, CString* text, int flags) {
  CString discarded;
  return CheckStorageAlarm(state, vehicle, alarm != 0, text != nullptr ? *text : discarded, flags != 0);
}

int ChannelAlarmLink(CVehicleBase* vehicle, int status1, int status3, CString* out, int checkShield,
                     int needStorage) {
  CString discarded;
  return AppendChannelAlarmText(vehicle, static_cast<unsigned>(status1), static_cast<unsigned>(status3),
                                out != nullptr ? *out : discarded, checkShield != 0, needStorage != 0) ? 1 : 0;
}

}  // namespace

CVMgrVehicle* CVMgrVehicle::GetInstance() {
  static CVMgrVehicle instance;
  return &instance;
}

void CVMgrVehicle::InstallVehicleLinks() {
  CVehicleModelLinks links;
  links.FormatVehicleStatus = FormatVehicleStatus;
  links.CheckStateAlarms = CheckStateAlarmsLink;
  links.FormatChannelAlarmText = ChannelAlarmLink;
  links.SetOwner = SetOwnerLink;
  CVehicleBase::SetModelLinks(links);
}

CVMgrVehicle::CVMgrVehicle() { InstallVehicleLinks(); }

CVMgrVehicle::~CVMgrVehicle() {
  CAutoLock lock(&m_Lock);
  CAutoLock ownerLock(&m_OwnerLock);
  for (auto& entry : m_mapVehicle) CFactoryVehicle::Destroy(entry.second);
  m_mapVehicle.clear();
  m_mapOwner.clear();
  CAutoLock indexLock(&m_IndexLock);
  m_mapByDevIdno.clear();
  m_mapByDevId.clear();
  m_mapByName.clear();
}

int CVMgrVehicle::AddVehicle(CVehicleBase* vehicle) {
  if (vehicle == nullptr) return 0;
  CAutoLock lock(&m_Lock);
  return m_mapVehicle.emplace(vehicle->GetIdno(), vehicle).second ? 1 : 0;
}

void CVMgrVehicle::SetOwner(int devId, CVehicleBase* vehicle) {
  CAutoLock lock(&m_OwnerLock);
  m_mapOwner[devId] = vehicle;
  IndexVehicle(vehicle);
}

void CVMgrVehicle::IndexVehicle(CVehicleBase* vehicle) {
  CVehicleBase::DeviceList devices;
  vehicle->CopyDeviceList(devices);
  const CString name = vehicle->GetName();
  std::vector<std::pair<int, std::string>> keys;
  for (CDevBase* device : devices) keys.emplace_back(device->GetDevId(), device->GetIdno());

  CAutoLock indexLock(&m_IndexLock);
  m_mapByName[name] = vehicle;
  for (auto& [devId, devIdno] : keys) {
    m_mapByDevId[devId] = vehicle;
    m_mapByDevIdno[devIdno] = vehicle;
  }
}

template <class Key, class Index>
CVehicleBase* CVMgrVehicle::FindInIndex(const Index& index, const Key& key) {
  CAutoLock indexLock(&m_IndexLock);
  auto found = index.find(key);
  return found != index.end() ? found->second : nullptr;
}

CVehicleBase* CVMgrVehicle::FindByDevId(int devId) {
  CAutoLock lock(&m_Lock);
  return FindInIndex(m_mapByDevId, devId);
}

CVehicleBase* CVMgrVehicle::FindOwner(const int* devId) {
  if (devId == nullptr) return nullptr;
  {
    CAutoLock ownerLock(&m_OwnerLock);
    auto found = m_mapOwner.find(*devId);
    if (found != m_mapOwner.end()) return found->second;
  }
  CAutoLock lock(&m_Lock);
  for (auto& entry : m_mapVehicle) {
    if (entry.second->FindDevice(devId) != nullptr) return entry.second;
  }
  return nullptr;
}

CVehicleBase* CVMgrVehicle::FindByIdno(const char* idno) {
  if (idno == nullptr) return nullptr;
  CAutoLock lock(&m_Lock);
  auto found = m_mapVehicle.find(std::string_view(idno));
  return found != m_mapVehicle.end() ? found->second : nullptr;
}

CVehicleBase* CVMgrVehicle::FindByDevIdno(const char* devIdno) {
  if (devIdno == nullptr) return nullptr;
  CAutoLock lock(&m_Lock);
  if (CVehicleBase* vehicle = FindInIndex(m_mapByDevIdno, std::string_view(devIdno))) return vehicle;
  for (auto& entry : m_mapVehicle) {
    if (entry.second->FindDeviceByIdno(devIdno) != nullptr) return entry.second;
  }
  return nullptr;
}

CVehicleBase* CVMgrVehicle::FindByName(const CString& name) {
  CAutoLock lock(&m_Lock);
  if (CVehicleBase* vehicle = FindInIndex(m_mapByName, name)) return vehicle;
  for (auto& entry : m_mapVehicle) {
    if (entry.second->GetName() == name) return entry.second;
  }
  return nullptr;
}

CDevBase* CVMgrVehicle::GetMainDeviceByDevId(int devId) {
  CVehicleBase* vehicle = FindByDevId(devId);
  return vehicle != nullptr ? vehicle->GetMainDevice() : nullptr;
}

CDevBase* CVMgrVehicle::GetMainDeviceByIdno(const char* idno) {
  CVehicleBase* vehicle = FindByIdno(idno);
  return vehicle != nullptr ? vehicle->GetMainDevice() : nullptr;
}

bool CVMgrVehicle::Passes(CVehicleBase* vehicle, int stateMask, int typeMask, int feeMask) {
  return PassesStateMask(vehicle->IsOnline(), stateMask) && PassesVehicleTypeMask(vehicle->GetDevType(), typeMask) &&
         PassesFeeMask(vehicle->GetPayState(), feeMask);
}

int CVMgrVehicle::CopyFiltered(VehicleMap& out, int stateMask, int typeMask, int feeMask) {
  CAutoLock lock(&m_Lock);
  for (auto& [idno, vehicle] : m_mapVehicle) {
    if (Passes(vehicle, stateMask, typeMask, feeMask)) out.emplace(idno, vehicle);
  }
  return static_cast<int>(out.size());
}

int CVMgrVehicle::CopyFilteredInGroups(int groupId, const std::map<int, _GPSGroupInfo>& groups, VehicleMap& out,
                                       int stateMask, int typeMask, int feeMask) {
  CAutoLock lock(&m_Lock);
  for (auto& [idno, vehicle] : m_mapVehicle) {
    const int vehicleGroup = vehicle->GetGroupId();
    if (vehicleGroup != groupId && groups.count(vehicleGroup) == 0) continue;
    if (Passes(vehicle, stateMask, typeMask, feeMask)) out.emplace(idno, vehicle);
  }
  return static_cast<int>(out.size());
}

int CVMgrVehicle::GetCount() {
  CAutoLock lock(&m_Lock);
  return static_cast<int>(m_mapVehicle.size());
}

void CVMgrVehicle::ListIdnos(std::vector<IdnoEntry>& out) {
  std::vector<const std::string*> idnos;
  CAutoLock lock(&m_Lock);
  idnos.reserve(m_mapVehicle.size());
  for (auto& entry : m_mapVehicle) idnos.push_back(&entry.first);
  std::sort(idnos.begin(), idnos.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  for (const std::string* text : idnos) {
    IdnoEntry idno = {};
    strncpy(idno.szIdno, text->c_str(), sizeof(idno.szIdno) - 1);
    out.push_back(idno);
  }
}

void CVMgrVehicle::GetStatistics(int* total, int* online, int* offlineTooLong, int* alarmed, int alarm) {
  std::list<CVehicleBase*> vehicles;
  {
    CAutoLock lock(&m_Lock);
    for (auto& entry : m_mapVehicle) vehicles.push_back(entry.second);
  }
  *total = *online = *offlineTooLong = *alarmed = 0;
  DWORD started = GetTickCount();
  for (CVehicleBase* vehicle : vehicles) {
    ++*total;
    if (vehicle->HasDeviceOfflineTooLong()) ++*offlineTooLong;
    if (vehicle->IsOnline()) ++*online;
    CString text;
    if (vehicle->CheckStateAlarms(alarm, &text, 0) && !text.IsEmpty()) ++*alarmed;
    if (GetTickCount() - started > kStatisticsYieldMs) {
      SwitchToThread();
      started = GetTickCount();
    }
  }
}

CString CVMgrVehicle::GroupNameOf(CVehicleBase* vehicle) {
  CDevGroup* group = CVMgrGroup::GetInstance()->FindGroup(vehicle->GetGroupId());
  return group != nullptr ? group->GetName() : CString();
}

bool CVMgrVehicle::MatchesSearch(CVehicleBase* vehicle, const CString (&texts)[5]) {
  const CString& sim = texts[0];
  const CString& driver = texts[1];
  const CString& company = texts[2];
  const CString& number = texts[3];
  const CString& fleet = texts[4];
  if (HoldsText(vehicle->GetMainDevSimText(), sim)) return true;
  if (HoldsText(vehicle->GetDriverName(), driver)) return true;
  if (!company.IsEmpty() || !fleet.IsEmpty()) {
    const CString vehicleCompany = vehicle->GetVehicleCompany();
    const CString groupName = GroupNameOf(vehicle);
    if (HoldsText(vehicleCompany, company) || HoldsText(groupName, company)) return true;
    if (HoldsText(vehicleCompany, fleet) || HoldsText(groupName, fleet)) return true;
  }
  if (HoldsText(vehicle->GetMainDevIdnoText(), number)) return true;
  return HoldsText(vehicle->GetName(), number);
}

void CVMgrVehicle::Search(const CString& sim, const CString& driver, const CString& company, const CString& number,
                          const CString& fleet, VehicleMap& out) {
  CString texts[5] = {sim, driver, company, number, fleet};
  for (CString& text : texts) text.MakeLower();
  CAutoLock lock(&m_Lock);
  for (auto& [idno, vehicle] : m_mapVehicle) {
    if (MatchesSearch(vehicle, texts)) out.emplace(idno, vehicle);
  }
}

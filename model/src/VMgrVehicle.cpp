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

// An IDNO's hash: its bytes (at most a field's 32) as four 8-byte words, each
// folded in by a 64x64->128-bit multiply. A few instructions for a fleet's
// short IDNOs, where std::hash walks the bytes in an out-of-line call.
size_t IdnoHash(std::string_view idno) {
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  constexpr uint64_t kSeed = 0xA0761D6478BD642Full;
  uint64_t words[4] = {};
  memcpy(words, idno.data(), std::min(idno.size(), sizeof(words)));
  uint64_t hash = idno.size();
  for (uint64_t word : words) {
    const unsigned __int128 product = static_cast<unsigned __int128>(hash ^ word ^ kSeed) * kMix;
    hash = static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
  }
  return hash;
}

// A batch is registered in runs this long: look-ups wait on the registry's
// locks no longer than a run takes.
constexpr size_t kRegisterRun = 1024;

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

// A vehicle of a run with the keys it is indexed by. Once the run is in the
// registries: the vehicle if it was taken, and the device if that was too.
struct CVMgrVehicle::Arrival {
  static Arrival Of(CVehicleBase* vehicle) {
    Arrival arrival;
    arrival.vehicle = vehicle;
    if (vehicle == nullptr) return arrival;
    vehicle->CopyIdno(arrival.idno);
    arrival.idnoHash = IdnoHash(IdnoField(arrival.idno));
    arrival.nameHash = vehicle->GetNameHash();
    return arrival;
  }

  char idno[sizeof(_GPSVehicleInfo::szIDNO)] = {};
  size_t idnoHash = 0;
  size_t nameHash = 0;
  CVehicleBase* vehicle = nullptr;
  CDevBase* device = nullptr;
};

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
  links.IdnoChanged = IdnoChangedLink;
  CVehicleBase::SetModelLinks(links);
}

CVMgrVehicle::CVMgrVehicle() { InstallVehicleLinks(); }

CVMgrVehicle::~CVMgrVehicle() {
  CAutoLock lock(&m_Lock);
  CAutoLock ownerLock(&m_OwnerLock);
  for (const auto& entry : m_mapVehicle) CFactoryVehicle::Destroy(entry.second);
  m_mapVehicle.clear();
  m_mapById.clear();
  m_mapOwner.clear();
  CAutoLock indexLock(&m_IndexLock);
  m_mapByName.clear();
}

void CVMgrVehicle::Reserve(int vehicles) {
  if (vehicles <= 0) return;
  const size_t count = static_cast<size_t>(vehicles);
  {
    CAutoLock lock(&m_Lock);
    m_mapVehicle.Reserve(count);
    m_mapById.Reserve(count);
  }
  {
    CAutoLock ownerLock(&m_OwnerLock);
    m_mapOwner.Reserve(count);
  }
  CAutoLock indexLock(&m_IndexLock);
  m_mapByName.Reserve(count);
}

int CVMgrVehicle::AddVehicle(CVehicleBase* vehicle) {
  if (vehicle == nullptr) return 0;
  CAutoLock lock(&m_Lock);
  return InsertVehicle(vehicle) ? 1 : 0;
}

int CVMgrVehicle::AddVehicleWithDevice(CVehicleBase* vehicle, CDevBase* device, bool* deviceTaken) {
  VehicleWithDevice entry{vehicle, device};
  AddVehiclesWithDevices({&entry, 1});
  *deviceTaken = device != nullptr && entry.device == nullptr;
  return vehicle != nullptr && entry.vehicle == nullptr ? 1 : 0;
}

void CVMgrVehicle::AddVehiclesWithDevices(std::span<VehicleWithDevice> batch) {
  std::vector<Arrival> arrivals;
  for (size_t start = 0; start < batch.size(); start += kRegisterRun) {
    AddRun(batch.subspan(start, std::min(kRegisterRun, batch.size() - start)), arrivals);
  }
}

// The keys are read, and the display name built, before any registry lock.
// The owner and name indexes have locks of their own: parsing threads that
// register meet on the registry lock only for the two registrations.
void CVMgrVehicle::AddRun(std::span<VehicleWithDevice> run, std::vector<Arrival>& arrivals) {
  arrivals.resize(run.size());
  for (size_t n = 0; n < run.size(); ++n) arrivals[n] = Arrival::Of(run[n].vehicle);
  {
    CAutoLock lock(&m_Lock);
    InsertRun(run, arrivals);
  }
  for (const Arrival& arrival : arrivals) {
    if (arrival.device != nullptr) arrival.vehicle->FitDevice(arrival.device);
  }
  IndexOwners(arrivals);
}

// Registry lock held: the vehicles, then the devices of those taken.
void CVMgrVehicle::InsertRun(std::span<VehicleWithDevice> run, std::vector<Arrival>& arrivals) {
  std::vector<CDevBase*> devices(run.size(), nullptr);
  for (size_t n = 0; n < run.size(); ++n) {
    Arrival& arrival = arrivals[n];
    if (arrival.vehicle == nullptr) continue;
    if (!InsertVehicle(arrival.vehicle, IdnoField(arrival.idno), arrival.idnoHash)) {
      arrival.vehicle = nullptr;
      continue;
    }
    run[n].vehicle = nullptr;
    devices[n] = run[n].device;
  }
  CVMgrDevice::GetInstance()->AddDevices(devices);
  for (size_t n = 0; n < run.size(); ++n) {
    if (arrivals[n].vehicle == nullptr || run[n].device == nullptr || devices[n] != nullptr) continue;
    arrivals[n].device = run[n].device;
    run[n].device = nullptr;
  }
}

void CVMgrVehicle::IndexOwners(const std::vector<Arrival>& arrivals) {
  CAutoLock ownerLock(&m_OwnerLock);
  CAutoLock indexLock(&m_IndexLock);
  for (const Arrival& arrival : arrivals) {
    if (arrival.device == nullptr) continue;
    m_mapOwner.Assign(arrival.device->GetDevId(), arrival.vehicle);
    m_mapByName.Assign(arrival.nameHash, arrival.vehicle);
  }
}

// Registry lock held. A second vehicle with a known IDNO is refused.
bool CVMgrVehicle::InsertVehicle(CVehicleBase* vehicle) {
  char idno[sizeof(_GPSVehicleInfo::szIDNO)];
  vehicle->CopyIdno(idno);
  const std::string_view key = IdnoField(idno);
  return InsertVehicle(vehicle, key, IdnoHash(key));
}

bool CVMgrVehicle::InsertVehicle(CVehicleBase* vehicle, std::string_view idno, size_t idnoHash) {
  const bool inserted =
      m_mapVehicle.InsertUnless(idnoHash, vehicle, [&](CVehicleBase* known) { return known->HasIdno(idno); });
  if (inserted) {
    vehicle->SetIndexed();
    m_mapById.Assign(vehicle->GetId(), vehicle);
  }
  return inserted;
}

void CVMgrVehicle::IdnoChangedLink(CVehicleBase* vehicle) { GetInstance()->Rekey(vehicle); }

// Moves the vehicle to the hash of the IDNO it holds now. A change of IDNO is
// rare, so its one entry is found by a walk. The vehicle stays registered
// even when another one holds the new IDNO: the index owns it.
void CVMgrVehicle::Rekey(CVehicleBase* vehicle) {
  CAutoLock lock(&m_Lock);
  const std::string idno = vehicle->CopyIdno();
  const size_t hash = IdnoHash(idno);
  if (m_mapVehicle.FindIf(hash, [&](CVehicleBase* known) { return known == vehicle; }) != nullptr) return;
  for (const auto& [stale, known] : m_mapVehicle) {
    if (known != vehicle) continue;
    m_mapVehicle.Erase(stale, vehicle);
    m_mapVehicle.InsertUnless(hash, vehicle, [](CVehicleBase*) { return false; });
    return;
  }
}

void CVMgrVehicle::SetOwner(int devId, CVehicleBase* vehicle) {
  CAutoLock lock(&m_OwnerLock);
  m_mapOwner.Assign(devId, vehicle);
  IndexVehicle(vehicle);
}

// Runs inside CVehicleBase::AddDevice, whose vehicle lock is held.
void CVMgrVehicle::IndexVehicle(CVehicleBase* vehicle) {
  const size_t nameHash = vehicle->GetNameHash();
  CAutoLock indexLock(&m_IndexLock);
  m_mapByName.Assign(nameHash, vehicle);
}

// The vehicle the registered device of that IDNO is fitted to, while it
// still holds the device; registry lock held.
CVehicleBase* CVMgrVehicle::OwnerOfDevice(const char* devIdno) {
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(devIdno);
  CVehicleBase* owner = device != nullptr ? device->GetOwner() : nullptr;
  return owner != nullptr && owner->FindDeviceByIdno(devIdno) != nullptr ? owner : nullptr;
}

// The candidate's name is read after the index lock is released (the lock is a leaf).
CVehicleBase* CVMgrVehicle::FindByNameInIndex(const CString& name) {
  CVehicleBase* candidate = nullptr;
  {
    CAutoLock indexLock(&m_IndexLock);
    candidate = m_mapByName.Find(CStringKeyHash{}(name));
  }
  return candidate != nullptr && candidate->GetName() == name ? candidate : nullptr;
}

CVehicleBase* CVMgrVehicle::FindByDevId(int devId) {
  CAutoLock ownerLock(&m_OwnerLock);
  return m_mapOwner.Find(devId);
}

// From the id index only, as the id a vehicle was registered with.
CVehicleBase* CVMgrVehicle::FindById(int vehicleId) {
  CAutoLock lock(&m_Lock);
  return m_mapById.Find(vehicleId);
}

CVehicleBase* CVMgrVehicle::FindOwner(const int* devId) {
  if (devId == nullptr) return nullptr;
  {
    CAutoLock ownerLock(&m_OwnerLock);
    if (CVehicleBase* owner = m_mapOwner.Find(*devId)) return owner;
  }
  CAutoLock lock(&m_Lock);
  for (const auto& entry : m_mapVehicle) {
    if (entry.second->FindDevice(devId) != nullptr) return entry.second;
  }
  return nullptr;
}

CVehicleBase* CVMgrVehicle::FindByIdno(const char* idno) {
  if (idno == nullptr) return nullptr;
  const std::string_view key(idno);
  if (!TextKey::Fits(key)) return nullptr;
  CAutoLock lock(&m_Lock);
  return m_mapVehicle.FindIf(IdnoHash(key), [&](CVehicleBase* vehicle) { return vehicle->HasIdno(key); });
}

CVehicleBase* CVMgrVehicle::UpdateStatusByIdno(const _GPSVehicleState& state, int checkNewer, int* wasOnline) {
  const std::string_view key = IdnoField(state.szDevIDNO);
  CAutoLock lock(&m_Lock);
  return m_mapVehicle.FindIf(IdnoHash(key), [&](CVehicleBase* vehicle) {
    return vehicle->UpdateStatusIfIdno(key, state, checkNewer, wasOnline);
  });
}

CVehicleBase* CVMgrVehicle::FindByDevIdno(const char* devIdno) {
  if (devIdno == nullptr) return nullptr;
  CAutoLock lock(&m_Lock);
  if (CVehicleBase* vehicle = OwnerOfDevice(devIdno)) return vehicle;
  for (const auto& entry : m_mapVehicle) {
    if (entry.second->FindDeviceByIdno(devIdno) != nullptr) return entry.second;
  }
  return nullptr;
}

CVehicleBase* CVMgrVehicle::FindByName(const CString& name) {
  CAutoLock lock(&m_Lock);
  if (CVehicleBase* vehicle = FindByNameInIndex(name)) return vehicle;
  for (const auto& entry : m_mapVehicle) {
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
  for (const auto& entry : m_mapVehicle) {
    CVehicleBase* vehicle = entry.second;
    if (Passes(vehicle, stateMask, typeMask, feeMask)) out.emplace(vehicle->CopyIdno(), vehicle);
  }
  return static_cast<int>(out.size());
}

int CVMgrVehicle::CopyFiltered(std::vector<CVehicleBase*>& out, int stateMask, int typeMask, int feeMask) {
  CAutoLock lock(&m_Lock);
  const size_t before = out.size();
  for (const auto& entry : m_mapVehicle) {
    if (Passes(entry.second, stateMask, typeMask, feeMask)) out.push_back(entry.second);
  }
  return static_cast<int>(out.size() - before);
}

int CVMgrVehicle::CopyFilteredInGroups(int groupId, const std::map<int, _GPSGroupInfo>& groups, VehicleMap& out,
                                       int stateMask, int typeMask, int feeMask) {
  CAutoLock lock(&m_Lock);
  for (const auto& entry : m_mapVehicle) {
    CVehicleBase* vehicle = entry.second;
    const int vehicleGroup = vehicle->GetGroupId();
    if (vehicleGroup != groupId && groups.count(vehicleGroup) == 0) continue;
    if (Passes(vehicle, stateMask, typeMask, feeMask)) out.emplace(vehicle->CopyIdno(), vehicle);
  }
  return static_cast<int>(out.size());
}

int CVMgrVehicle::GetCount() {
  CAutoLock lock(&m_Lock);
  return static_cast<int>(m_mapVehicle.size());
}

void CVMgrVehicle::RebuildStatusTexts() {
  CAutoLock lock(&m_Lock);
  for (const auto& entry : m_mapVehicle) entry.second->SetChangeFlag(CVehicleBase::CHANGE_RECOMPUTE_ICON, 1);
}

void CVMgrVehicle::ListIdnos(std::vector<IdnoEntry>& out) {
  const size_t first = out.size();
  {
    CAutoLock lock(&m_Lock);
    out.reserve(first + m_mapVehicle.size());
    for (const auto& entry : m_mapVehicle) {
      char field[sizeof(_GPSVehicleInfo::szIDNO)];
      entry.second->CopyIdno(field);
      IdnoEntry idno = {};
      memcpy(idno.szIdno, field, strnlen(field, sizeof(idno.szIdno) - 1));
      out.push_back(idno);
    }
  }
  // Zero-padded entries compare byte by byte as their texts do.
  std::sort(out.begin() + static_cast<ptrdiff_t>(first), out.end(), [](const IdnoEntry& a, const IdnoEntry& b) {
    return memcmp(a.szIdno, b.szIdno, sizeof(a.szIdno)) < 0;
  });
}

void CVMgrVehicle::GetStatistics(int* total, int* online, int* offlineTooLong, int* alarmed, int alarm) {
  std::list<CVehicleBase*> vehicles;
  {
    CAutoLock lock(&m_Lock);
    for (const auto& entry : m_mapVehicle) vehicles.push_back(entry.second);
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
  for (const auto& entry : m_mapVehicle) {
    if (MatchesSearch(entry.second, texts)) out.emplace(entry.second->CopyIdno(), entry.second);
  }
}

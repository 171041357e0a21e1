#include "VMgrDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "AutoLock.h"
#include "FactoryDevice.h"

namespace {

bool PassesDeviceTypeMask(int devType, int typeMask) {
  switch (devType) {
    case 1: return (typeMask & FILTER_TYPE_1) != 0;
    case 2: return (typeMask & FILTER_TYPE_2) != 0;
    case 3: return (typeMask & FILTER_TYPE_3) != 0;
    case 4: return (typeMask & FILTER_TYPE_4) != 0;
    default: return devType > 4 && (typeMask & FILTER_TYPE_ABOVE_4) != 0;
  }
}

}  // namespace

bool PassesStateMask(int online, int stateMask) {
  return (stateMask & (online ? FILTER_ONLINE : FILTER_OFFLINE)) != 0;
}

bool PassesFeeMask(int payState, int feeMask) { return (payState & feeMask) != 0; }

CVMgrDevice::~CVMgrDevice() {
  CAutoLock lock(&m_Lock);
  for (const auto& entry : m_mapById) CFactoryDevice::Destroy(entry.second);
  m_mapById.clear();
  m_mapByIdno.clear();
}

void CVMgrDevice::Reserve(int devices) {
  if (devices <= 0) return;
  CAutoLock lock(&m_Lock);
  m_mapById.Reserve(static_cast<size_t>(devices));
  m_mapByIdno.Reserve(static_cast<size_t>(devices));
}

int CVMgrDevice::AddDevice(CDevBase* device) {
  if (device == nullptr) return 0;
  CAutoLock lock(&m_Lock);
  return InsertDevice(device) ? 1 : 0;
}

void CVMgrDevice::AddDevices(std::span<CDevBase*> devices) {
  CAutoLock lock(&m_Lock);
  for (CDevBase*& device : devices) {
    if (device != nullptr && InsertDevice(device)) device = nullptr;
  }
}

// Lock held. A device whose id is known is refused.
bool CVMgrDevice::InsertDevice(CDevBase* device) {
  if (!m_mapById.Insert(device->GetDevId(), device)) return false;
  InsertByIdno(device);
  device->SetIndexed();
  return true;
}

// Lock held. A device whose IDNO an earlier one has is found by id only.
bool CVMgrDevice::InsertByIdno(CDevBase* device) {
  const std::string_view idno = IdnoField(device->GetIdno());
  return m_mapByIdno.InsertUnless(TextKey::Hash(idno), device, [&](CDevBase* known) {
    return TextKey::Matches(known->GetIdno(), idno);
  });
}

// A change of IDNO is rare, so the device's old entry is found by a walk.
void CVMgrDevice::Rekey(CDevBase* device) {
  CAutoLock lock(&m_Lock);
  for (const auto& [stale, known] : m_mapByIdno) {
    if (known != device) continue;
    m_mapByIdno.Erase(stale, device);
    break;
  }
  InsertByIdno(device);
}

CDevBase* CVMgrDevice::FindById(int devId) {
  CAutoLock lock(&m_Lock);
  return m_mapById.Find(devId);
}

CDevBase* CVMgrDevice::FindByIdno(const char* idno) {
  if (idno == nullptr) return nullptr;
  const std::string_view key(idno);
  if (!TextKey::Fits(key)) return nullptr;
  CAutoLock lock(&m_Lock);
  return m_mapByIdno.FindIf(TextKey::Hash(key),
                            [&](CDevBase* device) { return TextKey::Matches(device->GetIdno(), key); });
}

CDevBase* CVMgrDevice::FindByIdnoW(const wchar_t* idno) {
  if (idno == nullptr) return nullptr;
  const int length = static_cast<int>(wcslen(idno));
  std::vector<char> ansi(length * 2 + 2, 0);
  const int written = WideCharToMultiByte(CP_THREAD_ACP, 0, idno, -1, ansi.data(), static_cast<int>(ansi.size()),
                                          nullptr, nullptr);
  if (written == 0) return nullptr;
  return FindByIdno(ansi.data());
}

void CVMgrDevice::ListIdnos(IdnoEntry*& entries, int& count) {
  CAutoLock lock(&m_Lock);
  count = static_cast<int>(m_mapById.size());
  if (count == 0) return;
  entries = new IdnoEntry[count]();
  int n = 0;
  for (const auto& [id, device] : SortedById()) {
    strncpy(entries[n++].szIdno, device->GetIdno(), sizeof(IdnoEntry::szIdno) - 1);
  }
}

// The devices in id order, for lists that callers see; lock held.
std::vector<std::pair<int, CDevBase*>> CVMgrDevice::SortedById() {
  std::vector<std::pair<int, CDevBase*>> sorted;
  sorted.reserve(m_mapById.size());
  for (const auto& entry : m_mapById) sorted.push_back(entry);
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

int CVMgrDevice::CopyFiltered(std::map<int, CDevBase*>& out, int stateMask, int typeMask, int feeMask) {
  CAutoLock lock(&m_Lock);
  for (const auto& [id, device] : m_mapById) {
    if (PassesFilter(device, stateMask, typeMask, feeMask)) out.emplace(id, device);
  }
  return static_cast<int>(out.size());
}

bool CVMgrDevice::PassesFilter(CDevBase* device, int stateMask, int typeMask, int feeMask) {
  return PassesStateMask(device->IsOnline(), stateMask) && PassesDeviceTypeMask(device->GetDevType(), typeMask) &&
         PassesFeeMask(device->GetPayState(), feeMask);
}

void CVMgrDevice::MapGpsStates(std::map<int, _GPSVehicleState*>& out) {
  CAutoLock lock(&m_Lock);
  for (const auto& [id, device] : m_mapById) out.emplace(id, device->GetGpsState());
}

int CVMgrDevice::GetCount() {
  CAutoLock lock(&m_Lock);
  return static_cast<int>(m_mapById.size());
}

int CVMgrDevice::CountOnline() {
  CAutoLock lock(&m_Lock);
  int online = 0;
  for (const auto& entry : m_mapById) online += entry.second->IsOnline() ? 1 : 0;
  return online;
}

/*
 * Keeps one pooled record per monitored vehicle, indexed by vehicle id and by name, plus a row
 * vector for display. Adding and removing mark the rows dirty, and the row-based calls rebuild
 * them from the name map on demand, unless automatic ordering is off. Methods call one another
 * while holding m_Lock, so the same thread must be able to take it again.
 */
#include "MonitoringInfoStore.h"

#include "AutoLock.h"
#include "VehicleBase.h"

void MonitoringInfo::Reset() {
  nRow = -1;
  dwTick = GetTickCount();
  pVehicle = nullptr;
  nMapKey = 0;
  nReserved = 0;
  nListImage = -1;
  bOnMap = 0;
  memset(ucFlags, 0, sizeof(ucFlags));
}

// One pool serves every store, as it is a function-local static.
CObjPool<MonitoringInfo>& CMonitoringInfoStore::Pool() {
  static CObjPool<MonitoringInfo> pool(10, 4096);
  return pool;
}

MonitoringInfo* CMonitoringInfoStore::Add(CVehicleBase* vehicle) {
  if (vehicle == nullptr) return nullptr;
  CAutoLock guard(&m_Lock);
  // An earlier record of this vehicle goes back to the pool, so pointers to it must not be kept
  // across Add.
  RemoveById(vehicle->GetId());
  MonitoringInfo* info = Pool().Get();
  if (info == nullptr) return nullptr;
  info->Reset();
  info->pVehicle = vehicle;
  m_mapById[vehicle->GetId()] = info;
  m_mapByName.emplace(vehicle->GetName(), info);
  m_bDirty = true;
  return info;
}

void CMonitoringInfoStore::Remove(MonitoringInfo* info) {
  if (info == nullptr || info->pVehicle == nullptr) return;
  CAutoLock guard(&m_Lock);
  // The name may have changed since the vehicle was added: look it up by
  // the record when the name does not find it.
  auto named = m_mapByName.lower_bound(info->pVehicle->GetName());
  while (named != m_mapByName.end() && named->second != info) ++named;
  if (named == m_mapByName.end()) {
    for (named = m_mapByName.begin(); named != m_mapByName.end() && named->second != info; ++named) {
    }
  }
  if (named != m_mapByName.end()) m_mapByName.erase(named);
  const auto byId = m_mapById.find(info->pVehicle->GetId());
  // The id may by now belong to another record, which must stay.
  if (byId != m_mapById.end() && byId->second == info) m_mapById.erase(byId);
  // The slot is blanked, not erased, so other rows keep their index until the next rebuild; GetAt
  // can return null meanwhile.
  for (MonitoringInfo*& row : m_vecRows) {
    if (row == info) row = nullptr;
  }
  info->Reset();
  Pool().Release(info);
  m_bDirty = true;
}

void CMonitoringInfoStore::RemoveById(int vehicleId) {
  CAutoLock guard(&m_Lock);
  const auto found = m_mapById.find(vehicleId);
  if (found != m_mapById.end()) Remove(found->second);
}

void CMonitoringInfoStore::RemoveAt(unsigned row) {
  CAutoLock guard(&m_Lock);
  Rebuild();
  if (row >= m_vecRows.size()) return;
  MonitoringInfo* info = m_vecRows[row];
  // Erasing the slot first closes the gap at once, even with automatic ordering off. A slot
  // already blank is simply dropped, as Remove ignores null.
  m_vecRows.erase(m_vecRows.begin() + row);
  Remove(info);
}

MonitoringInfo* CMonitoringInfoStore::FindById(int vehicleId) {
  CAutoLock guard(&m_Lock);
  const auto found = m_mapById.find(vehicleId);
  return found != m_mapById.end() ? found->second : nullptr;
}

// Returns -1 and leaves the output untouched for an unknown vehicle. A record added while ordering
// is off also has row -1, but its pointer is set.
int CMonitoringInfoStore::FindIndexById(int vehicleId, MonitoringInfo** out) {
  CAutoLock guard(&m_Lock);
  Rebuild();
  MonitoringInfo* info = FindById(vehicleId);
  if (info == nullptr) return -1;
  if (out != nullptr) *out = info;
  return info->nRow;
}

MonitoringInfo* CMonitoringInfoStore::GetAt(unsigned row) {
  CAutoLock guard(&m_Lock);
  Rebuild();
  return row < m_vecRows.size() ? m_vecRows[row] : nullptr;
}

int CMonitoringInfoStore::GetCount() {
  CAutoLock guard(&m_Lock);
  return static_cast<int>(m_mapByName.size());
}

void CMonitoringInfoStore::SetAutoOrder(bool on) {
  CAutoLock guard(&m_Lock);
  m_bAutoOrder = on;
  if (on) Rebuild();
}

void CMonitoringInfoStore::Rebuild() {
  CAutoLock guard(&m_Lock);
  // With ordering off the dirty flag stays set, so SetAutoOrder(true) catches up on the changes
  // made meanwhile.
  if (!m_bDirty || !m_bAutoOrder) return;
  m_bDirty = false;
  m_vecRows.assign(m_mapByName.size(), nullptr);
  int row = 0;
  for (const auto& [name, info] : m_mapByName) {
    info->nRow = row;
    m_vecRows[static_cast<size_t>(row++)] = info;
  }
}

// Copies pointers, not records: the vector stays valid after the lock is released, but a later
// Remove recycles the record behind an entry.
std::vector<MonitoringInfo*> CMonitoringInfoStore::Snapshot() {
  CAutoLock guard(&m_Lock);
  std::vector<MonitoringInfo*> records;
  records.reserve(m_mapByName.size());
  for (const auto& entry : m_mapByName) records.push_back(entry.second);
  return records;
}

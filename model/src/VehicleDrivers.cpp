/*
 * Keeps one process-wide driver table keyed by idno, replaced whole and searched under the same
 * lock, so a lookup sees either the old table or the new.
 */
#include "VehicleDrivers.h"

CVehicleDrivers* CVehicleDrivers::GetInstance() {
  static CVehicleDrivers instance;
  return &instance;
}

void CVehicleDrivers::Replace(Table drivers) {
  std::lock_guard lock(m_lock);
  m_drivers = std::move(drivers);
}

bool CVehicleDrivers::Find(const std::wstring& idno, std::wstring* name, std::wstring* telephone) const {
  std::lock_guard lock(m_lock);
  const auto it = m_drivers.find(idno);
  if (it == m_drivers.end()) return false;
  if (name) *name = it->second.first;
  if (telephone) *telephone = it->second.second;
  return true;
}

#include "VehicleSubscribeInfo.h"

#include "AutoLock.h"

CVehicleSubscribeInfo* CVehicleSubscribeInfo::GetInstance() {
  static CVehicleSubscribeInfo instance;
  return &instance;
}

void CVehicleSubscribeInfo::SetPassengerCount(CVehicleBase* vehicle, int count) {
  CAutoLock guard(&m_Lock);
  m_mapValues[vehicle].nPassengerCount = count;
}

void CVehicleSubscribeInfo::SetSatelliteCount(CVehicleBase* vehicle, int count) {
  CAutoLock guard(&m_Lock);
  m_mapValues[vehicle].nSatelliteCount = count;
}

void CVehicleSubscribeInfo::SetHdop(CVehicleBase* vehicle, double hdop) {
  CAutoLock guard(&m_Lock);
  m_mapValues[vehicle].dHdop = hdop;
}

VehicleSubscribeValues CVehicleSubscribeInfo::Get(CVehicleBase* vehicle) {
  CAutoLock guard(&m_Lock);
  auto found = m_mapValues.find(vehicle);
  return found == m_mapValues.end() ? VehicleSubscribeValues{} : found->second;
}

// The vehicles the event pane monitors: one pooled record per vehicle,
// indexed by vehicle id and by name, with a row vector in name order that is
// rebuilt lazily before the next access by row.
#pragma once

#include <windows.h>
#include <atlstr.h>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "MutexLock.h"
#include "ObjPool.h"

class CVehicleBase;

struct MonitoringInfo {
  int nRow = -1;
  DWORD dwTick = 0;
  CVehicleBase* pVehicle = nullptr;
  int nMapKey = 0;
  int nReserved = 0;
  int nListImage = -1;
  int bOnMap = 0;
  uint8_t ucFlags[7] = {};

  MonitoringInfo() { Reset(); }
  void Reset();
};

class CMonitoringInfoStore {
 public:
  static CObjPool<MonitoringInfo>& Pool();

  CMonitoringInfoStore() = default;
  CMonitoringInfoStore(const CMonitoringInfoStore&) = delete;
  CMonitoringInfoStore& operator=(const CMonitoringInfoStore&) = delete;

  // A vehicle already in the store is replaced by a new record.
  MonitoringInfo* Add(CVehicleBase* vehicle);
  void Remove(MonitoringInfo* info);
  void RemoveById(int vehicleId);
  void RemoveAt(unsigned row);
  MonitoringInfo* FindById(int vehicleId);
  // The row of the vehicle, or -1; `out` is left alone when it is absent.
  int FindIndexById(int vehicleId, MonitoringInfo** out);
  MonitoringInfo* GetAt(unsigned row);
  int GetCount();
  void SetAutoOrder(bool on);
  void Rebuild();
  // The records in name order, under the store's lock.
  std::vector<MonitoringInfo*> Snapshot();

 private:
  CMutexLock m_Lock;
  bool m_bDirty = false;
  bool m_bAutoOrder = true;
  std::vector<MonitoringInfo*> m_vecRows;
  std::unordered_map<int, MonitoringInfo*> m_mapById;
  std::multimap<CString, MonitoringInfo*> m_mapByName;
};

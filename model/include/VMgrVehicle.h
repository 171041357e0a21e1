// The registry of every vehicle delivered to the user: by vehicle IDNO, by
// the id and IDNO of each attached device and by display name. It owns the
// vehicles and destroys them at exit.
//
// Lock order: vehicle lock, then owner lock (SetOwner runs inside
// CVehicleBase::AddDevice); registry lock, then vehicle lock (fallback walks).
// The index lock is a leaf: nothing else is taken while it is held.
#pragma once

#include <atlstr.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "FlatIndex.h"
#include "MutexLock.h"
#include "RegistryHash.h"
#include "VMgrDevice.h"
#include "VehicleBase.h"

class CVMgrVehicle {
 public:
  using VehicleMap = std::map<std::string, CVehicleBase*>;

  static CVMgrVehicle* GetInstance();
  // Wires the vehicles to this registry's owner index and to the status texts.
  static void InstallVehicleLinks();
  ~CVMgrVehicle();
  CVMgrVehicle(const CVMgrVehicle&) = delete;
  CVMgrVehicle& operator=(const CVMgrVehicle&) = delete;

  // Sizes the indexes for a fleet of this many vehicles (one device each).
  void Reserve(int vehicles);
  int AddVehicle(CVehicleBase* vehicle);
  void SetOwner(int devId, CVehicleBase* vehicle);
  CVehicleBase* FindByDevId(int devId);
  CVehicleBase* FindOwner(const int* devId);
  CVehicleBase* FindByIdno(const char* idno);
  CVehicleBase* FindByDevIdno(const char* devIdno);
  CVehicleBase* FindByName(const CString& name);
  CDevBase* GetMainDeviceByDevId(int devId);
  CDevBase* GetMainDeviceByIdno(const char* idno);
  int CopyFiltered(VehicleMap& out, int stateMask, int typeMask, int feeMask);
  int CopyFilteredInGroups(int groupId, const std::map<int, _GPSGroupInfo>& groups, VehicleMap& out, int stateMask,
                           int typeMask, int feeMask);
  int GetCount();
  void ListIdnos(std::vector<IdnoEntry>& out);
  void GetStatistics(int* total, int* online, int* offlineTooLong, int* alarmed, int alarm);
  void Search(const CString& sim, const CString& driver, const CString& company, const CString& number,
              const CString& fleet, VehicleMap& out);

 private:
  CVMgrVehicle();
  void IndexVehicle(CVehicleBase* vehicle);
  CVehicleBase* FindInIndex(const char* devIdno);
  CVehicleBase* FindByNameInIndex(const CString& name);
  bool Passes(CVehicleBase* vehicle, int stateMask, int typeMask, int feeMask);
  bool MatchesSearch(CVehicleBase* vehicle, const CString (&texts)[5]);
  CString GroupNameOf(CVehicleBase* vehicle);

  using TextIndex = CFlatIndex<TextKey, CVehicleBase>;

  CMutexLock m_Lock;
  // Device id to vehicle: both the owner index and the look-up by device id.
  CFlatIndex<IdKey, CVehicleBase> m_mapOwner;
  CMutexLock m_OwnerLock;
  TextIndex m_mapVehicle;
  TextIndex m_mapByDevIdno;
  // Name hash to the vehicle last indexed under that name; the vehicle holds
  // the name, so a hit counts only while the vehicle still has the name.
  CFlatIndex<HashOnlyKey, CVehicleBase> m_mapByName;
  CMutexLock m_IndexLock;
};

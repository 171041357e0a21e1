// The registry of every vehicle delivered to the user: by vehicle IDNO, by
// the id of each attached device, by display name, and by device IDNO through
// the device registry and the device's owner. It owns the vehicles and
// destroys them at exit.
//
// The indexes keep hashes of the IDNOs and names the vehicles and devices
// hold; a hit is checked against the vehicle. A vehicle whose IDNO changes is
// re-keyed; the name index and the way through the device registry only
// speed look-ups up, and a miss there walks every vehicle.
//
// Lock order: vehicle lock, then owner lock (SetOwner runs inside
// CVehicleBase::AddDevice); registry lock, then vehicle lock (checks of a hit,
// status records applied by IDNO, fallback walks); registry lock, then the device registry's lock
// (registering a vehicle with its device, FindByDevIdno). A batch fits its devices to
// their vehicles under the vehicle locks alone, then indexes the owners and
// names under the owner lock. The index lock is a leaf: nothing else is taken
// while it is held.
#pragma once

#include <atlstr.h>

#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "FlatIndex.h"
#include "MutexLock.h"
#include "RegistryHash.h"
#include "VMgrDevice.h"
#include "VehicleBase.h"

// A vehicle and the device it brings (or null), built and not registered yet.
struct VehicleWithDevice {
  CVehicleBase* vehicle;
  CDevBase* device;
};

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
  // Registers a vehicle, then the device it brings in the device registry,
  // both under one registry lock, and attaches the device. 0: the IDNO is
  // known and nothing was taken; otherwise the vehicle is taken and
  // *deviceTaken tells whether the device was (not when its id is known).
  int AddVehicleWithDevice(CVehicleBase* vehicle, CDevBase* device, bool* deviceTaken);
  // AddVehicleWithDevice for each, in order, taking each lock once for a
  // run of vehicles instead of once a vehicle. What the registries take is
  // set to null in `batch`; what is left (vehicles of known IDNOs with their
  // devices, devices of known ids) stays the caller's.
  void AddVehiclesWithDevices(std::span<VehicleWithDevice> batch);
  void SetOwner(int devId, CVehicleBase* vehicle);
  CVehicleBase* FindByDevId(int devId);
  // By the vehicle's own id (not a device's).
  CVehicleBase* FindById(int vehicleId);
  CVehicleBase* FindOwner(const int* devId);
  CVehicleBase* FindByIdno(const char* idno);
  // Applies a status record to the vehicle of the record's IDNO, found and
  // applied under one hold of the vehicle's lock (see UpdateStatusIfIdno).
  // The vehicle, or null when none holds that IDNO.
  CVehicleBase* UpdateStatusByIdno(const _GPSVehicleState& state, int checkNewer, int* wasOnline = nullptr);
  CVehicleBase* FindByDevIdno(const char* devIdno);
  CVehicleBase* FindByName(const CString& name);
  CDevBase* GetMainDeviceByDevId(int devId);
  CDevBase* GetMainDeviceByIdno(const char* idno);
  int CopyFiltered(VehicleMap& out, int stateMask, int typeMask, int feeMask);
  // The same vehicles in no particular order.
  int CopyFiltered(std::vector<CVehicleBase*>& out, int stateMask, int typeMask, int feeMask);
  int CopyFilteredInGroups(int groupId, const std::map<int, _GPSGroupInfo>& groups, VehicleMap& out, int stateMask,
                           int typeMask, int feeMask);
  int GetCount();
  // Every vehicle's status texts are built again when next read: a unit they
  // show has changed.
  void RebuildStatusTexts();
  void ListIdnos(std::vector<IdnoEntry>& out);
  void GetStatistics(int* total, int* online, int* offlineTooLong, int* alarmed, int alarm);
  void Search(const CString& sim, const CString& driver, const CString& company, const CString& number,
              const CString& fleet, VehicleMap& out);

 private:
  CVMgrVehicle();
  struct Arrival;

  void IndexVehicle(CVehicleBase* vehicle);
  bool InsertVehicle(CVehicleBase* vehicle);
  bool InsertVehicle(CVehicleBase* vehicle, std::string_view idno, size_t idnoHash);
  void AddRun(std::span<VehicleWithDevice> run, std::vector<Arrival>& arrivals);
  void InsertRun(std::span<VehicleWithDevice> run, std::vector<Arrival>& arrivals);
  void IndexOwners(const std::vector<Arrival>& arrivals);
  void Rekey(CVehicleBase* vehicle);
  static void IdnoChangedLink(CVehicleBase* vehicle);
  CVehicleBase* OwnerOfDevice(const char* devIdno);
  CVehicleBase* FindByNameInIndex(const CString& name);
  bool Passes(CVehicleBase* vehicle, int stateMask, int typeMask, int feeMask);
  bool MatchesSearch(CVehicleBase* vehicle, const CString (&texts)[5]);
  CString GroupNameOf(CVehicleBase* vehicle);

  using HashIndex = CFlatIndex<HashOnlyKey, CVehicleBase>;

  CMutexLock m_Lock;
  // Device id to vehicle: both the owner index and the look-up by device id.
  CFlatIndex<IdKey, CVehicleBase> m_mapOwner;
  CMutexLock m_OwnerLock;
  // Vehicle IDNO hash to the vehicles; it owns them.
  HashIndex m_mapVehicle;
  // Vehicle id to the vehicle last registered with it.
  CFlatIndex<IdKey, CVehicleBase> m_mapById;
  // Name hash to the vehicle last indexed under that name; the vehicle holds
  // the name, so a hit counts only while the vehicle still has the name.
  HashIndex m_mapByName;
  CMutexLock m_IndexLock;
};

// The registry of every device delivered to the user: by id and by IDNO. It
// owns the devices and destroys them at exit. The IDNO index keeps hashes of
// the IDNOs the devices hold; a device whose IDNO changes is re-keyed.
#pragma once

#include <atlstr.h>

#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DevBase.h"
#include "FlatIndex.h"
#include "MutexLock.h"
#include "StaticObject.h"

// One IDNO in the lists handed to the status channels: zero-terminated.
struct IdnoEntry {
  char szIdno[32];
};
static_assert(sizeof(IdnoEntry) == 32);

// Filter masks of CopyFiltered: state, device type and service-fee bits.
enum {
  FILTER_ONLINE = 0x1,
  FILTER_OFFLINE = 0x10,
  FILTER_TYPE_1 = 0x1,
  FILTER_TYPE_3 = 0x10,
  FILTER_TYPE_2 = 0x100,
  FILTER_TYPE_4 = 0x1000,
  // Recorders and terminals of the newer kinds (6, 7, 8, 9, 12, ...), which
  // report as type 1 does.
  FILTER_TYPE_ABOVE_4 = 0x10000,
};

bool PassesStateMask(int online, int stateMask);
bool PassesFeeMask(int payState, int feeMask);

class CVMgrDevice : public CStaticObject<CVMgrDevice> {
 public:
  ~CVMgrDevice() override;

  // Sizes the indexes for this many devices.
  void Reserve(int devices);
  int AddDevice(CDevBase* device);
  // AddDevice for each, in order, under one hold of the lock. Each device
  // taken is set to null; those left (nulls, known ids) stay the caller's.
  void AddDevices(std::span<CDevBase*> devices);
  // Moves a registered device to the IDNO its record holds now.
  void Rekey(CDevBase* device);
  CDevBase* FindById(int devId);
  CDevBase* FindByIdno(const char* idno);
  CDevBase* FindByIdnoW(const wchar_t* idno);
  // The caller frees the array with delete[]; untouched when there are no devices.
  void ListIdnos(IdnoEntry*& entries, int& count);
  int CopyFiltered(std::map<int, CDevBase*>& out, int stateMask, int typeMask, int feeMask);
  static bool PassesFilter(CDevBase* device, int stateMask, int typeMask, int feeMask);
  void MapGpsStates(std::map<int, _GPSVehicleState*>& out);
  int GetCount();
  int CountOnline();

 private:
  friend class CStaticObject<CVMgrDevice>;
  CVMgrDevice() = default;
  std::vector<std::pair<int, CDevBase*>> SortedById();
  bool InsertDevice(CDevBase* device);
  bool InsertByIdno(CDevBase* device);

  CMutexLock m_Lock;
  CFlatIndex<IdKey, CDevBase> m_mapById;
  // The first device of each IDNO.
  CFlatIndex<HashOnlyKey, CDevBase> m_mapByIdno;
};

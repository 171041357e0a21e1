#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "FactoryDevice.h"
#include "FactoryGroup.h"
#include "FactoryVehicle.h"
#include "FleetTestSupport.h"
#include "VMgrDevice.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"

using fleettest::AddDevice;
using fleettest::AddVehicle;
using fleettest::UniqueIdno;

namespace {

CVMgrDevice* Devices() { return CVMgrDevice::GetInstance(); }
CVMgrVehicle* Vehicles() { return CVMgrVehicle::GetInstance(); }
CVMgrGroup* Groups() { return CVMgrGroup::GetInstance(); }

CDevBase* LooseDevice(int id, const std::string& idno) {
  _GPSDeviceInfo info = {};
  info.nID = id;
  strncpy(info.szDevIDNO, idno.c_str(), sizeof(info.szDevIDNO) - 1);
  CDevBase* device = CFactoryDevice::Create(1);
  device->SetDevInfo(info);
  return device;
}

int AddGroup(int id, int parent) {
  _GPSGroupInfo info = {};
  info.nID = id;
  info.nParentID = parent;
  snprintf(info.szName, sizeof(info.szName), "Group %d", id);
  CDevGroup* group = CFactoryGroup::Create();
  group->SetInfo(&info);
  if (!Groups()->AddGroup(group)) CFactoryGroup::Destroy(group);
  return id;
}

std::vector<int> Keys(const std::map<int, _GPSGroupInfo>& map) {
  std::vector<int> keys;
  for (auto& entry : map) keys.push_back(entry.first);
  return keys;
}

_GPSVehicleState StatusOf(const std::string& idno, int longitude) {
  _GPSVehicleState state = {};
  memcpy(state.szDevIDNO, idno.data(), std::min(idno.size(), sizeof(state.szDevIDNO)));
  state.Gps.Time.SetYear(2024);
  state.Gps.Time.SetMonth(5);
  state.Gps.Time.SetDay(1);
  state.Gps.nLongitude = longitude;
  return state;
}

void ExitWithEmptyStatistics() {
  int total = -1, online = -1, lost = -1, alarmed = -1;
  CVMgrVehicle::GetInstance()->GetStatistics(&total, &online, &lost, &alarmed, 1);
  const bool zero = total == 0 && online == 0 && lost == 0 && alarmed == 0;
  exit(zero && CVMgrVehicle::GetInstance()->GetCount() == 0 ? 0 : 1);
}

}  // namespace

TEST(VMgrDevice, FirstRegistrationOfAnIdOrIdnoWins) {
  const int id = fleettest::UniqueDevId();
  const std::string idno = UniqueIdno("DEV");
  CDevBase* first = LooseDevice(id, idno);
  CDevBase* sameId = LooseDevice(id, UniqueIdno("NEW"));
  CDevBase* sameIdno = LooseDevice(fleettest::UniqueDevId(), idno);
  EXPECT_EQ(1, Devices()->AddDevice(first));
  EXPECT_EQ(0, Devices()->AddDevice(sameId));
  EXPECT_EQ(nullptr, Devices()->FindByIdno(sameId->GetIdno())) << "a refused device is not indexed";
  EXPECT_EQ(1, Devices()->AddDevice(sameIdno));
  EXPECT_EQ(sameIdno, Devices()->FindById(sameIdno->GetDevId()));
  EXPECT_EQ(first, Devices()->FindByIdno(idno.c_str()));
  EXPECT_EQ(first, Devices()->FindByIdnoW(CString(idno.c_str())));
  EXPECT_EQ(0, Devices()->AddDevice(nullptr));
  CFactoryDevice::Destroy(sameId);
}

TEST(VMgrDevice, ListsEveryIdnoInThirtyTwoByteEntries) {
  const std::string idno = UniqueIdno("LIST");
  AddVehicle(idno);
  IdnoEntry* entries = nullptr;
  int count = 0;
  Devices()->ListIdnos(entries, count);
  ASSERT_EQ(Devices()->GetCount(), count);
  bool found = false;
  for (int n = 0; n < count; ++n) found |= idno == entries[n].szIdno;
  EXPECT_TRUE(found);
  delete[] entries;
}

TEST(VMgrVehicle, DuplicateIdnoIsRefusedAndTheFirstStays) {
  const std::string idno = UniqueIdno("VEH");
  auto first = AddVehicle(idno);
  CVehicleBase* second = CFactoryVehicle::Create(1);
  second->SetIdno(idno.c_str());
  EXPECT_EQ(0, Vehicles()->AddVehicle(second));
  EXPECT_EQ(first.vehicle, Vehicles()->FindByIdno(idno.c_str()));
  EXPECT_EQ(0, Vehicles()->AddVehicle(nullptr));
  CFactoryVehicle::Destroy(second);
}

TEST(VMgrVehicle, FindsByDeviceIdIdnoAndOwner) {
  auto fleet = AddVehicle(UniqueIdno("OWN"));
  CDevBase* second = AddDevice(fleet.vehicle, UniqueIdno("SUB"));
  const int id = second->GetDevId();
  EXPECT_EQ(fleet.vehicle, Vehicles()->FindByDevId(id));
  EXPECT_EQ(fleet.vehicle, Vehicles()->FindOwner(&id));
  EXPECT_EQ(fleet.vehicle, Vehicles()->FindByDevIdno(second->GetIdno()));
  EXPECT_EQ(fleet.device, Vehicles()->GetMainDeviceByIdno(fleet.vehicle->GetIdno()));
  EXPECT_EQ(nullptr, Vehicles()->FindByDevIdno("NOBODY"));
}

// A vehicle's own id and its devices' ids are numbered apart: each look-up
// answers only its own kind of id.
TEST(VMgrVehicle, FindsByVehicleIdApartFromDeviceIds) {
  const int vehicleId = fleettest::UniqueDevId();
  _GPSVehicleInfo info = {};
  info.nID = vehicleId;
  const std::string idno = UniqueIdno("VID");
  strncpy(info.szIDNO, idno.c_str(), sizeof(info.szIDNO) - 1);
  CVehicleBase* vehicle = CFactoryVehicle::Create(1);
  vehicle->SetVehicleInfo(&info);
  vehicle->SetIdno(idno.c_str());
  ASSERT_EQ(1, Vehicles()->AddVehicle(vehicle));
  CDevBase* device = AddDevice(vehicle, UniqueIdno("VDV"));
  ASSERT_NE(vehicleId, device->GetDevId());
  EXPECT_EQ(vehicle, Vehicles()->FindById(vehicleId));
  EXPECT_EQ(nullptr, Vehicles()->FindByDevId(vehicleId));
  EXPECT_EQ(vehicle, Vehicles()->FindByDevId(device->GetDevId()));
  EXPECT_NE(vehicle, Vehicles()->FindById(device->GetDevId()));
  EXPECT_EQ(nullptr, Vehicles()->FindById(fleettest::UniqueDevId()));
}

TEST(VMgrVehicle, DeviceAttachedTwiceBelongsToTheLastVehicle) {
  auto a = AddVehicle(UniqueIdno("TWA"));
  auto b = AddVehicle(UniqueIdno("TWB"));
  b.vehicle->AddDevice(a.device);
  const int id = a.device->GetDevId();
  EXPECT_EQ(b.vehicle, Vehicles()->FindByDevId(id));
  EXPECT_EQ(b.vehicle, Vehicles()->FindOwner(&id));
}

TEST(VMgrVehicle, FindByNameFollowsARenameAndTheLastIndexedOfTwo) {
  const std::string name = UniqueIdno("Bus ");
  auto a = AddVehicle(UniqueIdno("NMA"), 1, 0, name.c_str());
  auto b = AddVehicle(UniqueIdno("NMB"), 1, 0, name.c_str());
  EXPECT_EQ(b.vehicle, Vehicles()->FindByName(CString(name.c_str())));

  _GPSVehicleInfo info = *a.vehicle->GetVehicleInfo();
  const std::string renamed = UniqueIdno("Coach ");
  strncpy(info.szName, renamed.c_str(), sizeof(info.szName) - 1);
  a.vehicle->SetVehicleInfo(&info);
  EXPECT_EQ(a.vehicle, Vehicles()->FindByName(CString(renamed.c_str())));
  EXPECT_EQ(nullptr, Vehicles()->FindByName(CString(renamed.c_str()).MakeUpper())) << "names match exactly";
  EXPECT_EQ(b.vehicle, Vehicles()->FindByName(CString(name.c_str())));

  // The name a vehicle had when it was indexed no longer finds it.
  const std::string lone = UniqueIdno("Van ");
  auto c = AddVehicle(UniqueIdno("NMC"), 1, 0, lone.c_str());
  info = *c.vehicle->GetVehicleInfo();
  strncpy(info.szName, UniqueIdno("Truck ").c_str(), sizeof(info.szName) - 1);
  c.vehicle->SetVehicleInfo(&info);
  EXPECT_EQ(nullptr, Vehicles()->FindByName(CString(lone.c_str())));
}

TEST(VMgrVehicle, SearchIgnoresCaseAndEmptyTextsFindNothing) {
  const std::string idno = UniqueIdno("srch");
  AddVehicle(idno);
  CVMgrVehicle::VehicleMap found;
  Vehicles()->Search(L"", L"", L"", L"", L"", found);
  EXPECT_TRUE(found.empty());
  Vehicles()->Search(L"", L"", L"", CString(idno.c_str()).MakeUpper(), L"", found);
  EXPECT_EQ(1u, found.count(idno));
}

TEST(VMgrVehicle, TypeMasksOfVehiclesAndDevicesDiffer) {
  auto fleet = AddVehicle(UniqueIdno("TYP"), 6, 1);
  CVMgrVehicle::VehicleMap vehicles;
  Vehicles()->CopyFiltered(vehicles, FILTER_ONLINE, FILTER_TYPE_1, 0x11);
  EXPECT_EQ(1u, vehicles.count(fleet.vehicle->GetIdno()));
  std::map<int, CDevBase*> devices;
  Devices()->CopyFiltered(devices, 0x11, 0x1111, 0x111);
  EXPECT_EQ(0u, devices.count(fleet.device->GetDevId()));
  Devices()->CopyFiltered(devices, 0x11, FILTER_TYPE_ABOVE_4, 0x111);
  EXPECT_EQ(1u, devices.count(fleet.device->GetDevId())) << "the newer kinds have a bit of their own";
  vehicles.clear();
  Vehicles()->CopyFiltered(vehicles, FILTER_OFFLINE, 0x1111, 0x11);
  EXPECT_EQ(0u, vehicles.count(fleet.vehicle->GetIdno())) << "the vehicle is online";
}

TEST(VMgrVehicle, StatisticsCountEveryVehicle) {
  int total = -1, online = -1, lost = -1, alarmed = -1;
  Vehicles()->GetStatistics(&total, &online, &lost, &alarmed, 1);
  EXPECT_EQ(Vehicles()->GetCount(), total);
  AddVehicle(UniqueIdno("STA"), 1, 1);
  int total2 = 0, online2 = 0;
  Vehicles()->GetStatistics(&total2, &online2, &lost, &alarmed, 1);
  EXPECT_EQ(total + 1, total2);
  EXPECT_EQ(online + 1, online2);
}

TEST(VMgrVehicle, StatisticsOverNoVehiclesAreZero) {
  // The process-wide registry is never empty once a test registered a
  // vehicle, so the case runs in a fresh run of the test program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWithEmptyStatistics(), ::testing::ExitedWithCode(0), "");
}

TEST(VMgrVehicle, LookupsRaceWithRegistrationFromAWorker) {
  const std::string stem = UniqueIdno("RACE");
  std::thread worker([&] {
    for (int n = 0; n < 200; ++n) AddVehicle(stem + "-" + std::to_string(n));
  });
  for (int n = 0; n < 200; ++n) {
    const std::string idno = stem + "-" + std::to_string(n);
    // A vehicle not yet registered is not found; one that is, is found whole.
    if (CVehicleBase* byIdno = Vehicles()->FindByDevIdno(idno.c_str())) {
      EXPECT_STREQ(idno.c_str(), byIdno->GetIdno());
    }
    if (CVehicleBase* byName = Vehicles()->FindByName(CString(idno.c_str()))) {
      EXPECT_EQ(CString(idno.c_str()), byName->GetName());
    }
    if (CVehicleBase* reached = Vehicles()->UpdateStatusByIdno(StatusOf(idno, n), 1)) {
      EXPECT_STREQ(idno.c_str(), reached->GetIdno());
    }
  }
  worker.join();
  EXPECT_NE(nullptr, Vehicles()->FindByDevIdno((stem + "-199").c_str()));
}

TEST(VMgrGroup, TreeOfAGroupWithParentsAndDescendants) {
  const int base = fleettest::UniqueDevId() * 10;
  const int root = AddGroup(base + 1, 0);
  const int mid = AddGroup(base + 2, root);
  const int leaf = AddGroup(base + 3, mid);
  const int deep = AddGroup(base + 4, leaf);
  _GPSGroupInfo info;
  std::map<int, _GPSGroupInfo> parents, children;
  ASSERT_EQ(1, Groups()->GetGroupTree(mid, info, parents, children));
  EXPECT_EQ(mid, info.nID);
  EXPECT_EQ(std::vector<int>{root}, Keys(parents));
  EXPECT_EQ((std::vector<int>{leaf, deep}), Keys(children));

  parents.clear();
  children.clear();
  ASSERT_EQ(1, Groups()->GetGroupTree(root, info, parents, children));
  EXPECT_TRUE(parents.empty()) << "the root's parent is not registered";
  EXPECT_EQ(0, Groups()->GetGroupTree(base + 9, info, parents, children));
}

TEST(VMgrGroup, AParentCycleEndsTheWalk) {
  const int base = fleettest::UniqueDevId() * 10;
  AddGroup(base + 1, base + 3);
  AddGroup(base + 2, base + 1);
  AddGroup(base + 3, base + 2);
  _GPSGroupInfo info;
  std::map<int, _GPSGroupInfo> parents, children;
  ASSERT_EQ(1, Groups()->GetGroupTree(base + 1, info, parents, children));
  EXPECT_EQ((std::vector<int>{base + 2, base + 3}), Keys(parents));
  EXPECT_EQ(0u, parents.count(base + 1)) << "the asked group stands in neither map";
  EXPECT_EQ(0u, children.count(base + 1));
}

namespace {

int CountListed(const std::string& idno) {
  std::vector<IdnoEntry> idnos;
  Vehicles()->ListIdnos(idnos);
  return static_cast<int>(
      std::count_if(idnos.begin(), idnos.end(), [&](const IdnoEntry& entry) { return idno == entry.szIdno; }));
}

void SetRecordIdno(CVehicleBase* vehicle, const std::string& idno) {
  _GPSVehicleInfo info = *vehicle->GetVehicleInfo();
  memset(info.szIDNO, 0, sizeof(info.szIDNO));
  strncpy(info.szIDNO, idno.c_str(), sizeof(info.szIDNO) - 1);
  vehicle->SetVehicleInfo(&info);
}

void SetIdnoField(CVehicleBase* vehicle, const std::string& idno) { vehicle->SetIdno(idno.c_str()); }

}  // namespace

// A registered vehicle whose IDNO changes is found by the new IDNO only and
// stays registered once, also when another vehicle holds the new IDNO.
TEST(VMgrVehicle, AChangedIdnoReKeysTheVehicle) {
  const struct {
    const char* how;
    void (*change)(CVehicleBase*, const std::string&);
  } cases[] = {{"SetIdno", SetIdnoField}, {"SetVehicleInfo", SetRecordIdno}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string before = UniqueIdno("RKO");
    const std::string after = UniqueIdno("RKN");
    CVehicleBase* vehicle = AddVehicle(before).vehicle;
    const int count = Vehicles()->GetCount();
    for (int round = 0; round < 2; ++round) {
      c.change(vehicle, after);
      EXPECT_EQ(vehicle, Vehicles()->FindByIdno(after.c_str()));
      EXPECT_EQ(nullptr, Vehicles()->FindByIdno(before.c_str()));
      EXPECT_EQ(count, Vehicles()->GetCount());
      EXPECT_EQ(1, CountListed(after));
      EXPECT_EQ(0, CountListed(before));
    }

    CVehicleBase* other = AddVehicle(UniqueIdno("RKT")).vehicle;
    const std::string taken = other->CopyIdno();
    c.change(vehicle, taken);
    EXPECT_EQ(count + 1, Vehicles()->GetCount());
    EXPECT_EQ(2, CountListed(taken));
    EXPECT_TRUE(Vehicles()->FindByIdno(taken.c_str()) == other || Vehicles()->FindByIdno(taken.c_str()) == vehicle);
    const std::string last = UniqueIdno("RKL");
    c.change(vehicle, last);
    EXPECT_EQ(vehicle, Vehicles()->FindByIdno(last.c_str()));
    EXPECT_EQ(other, Vehicles()->FindByIdno(taken.c_str()));
  }
}

// The vehicles' IDNOs follow what the caller's list held, in their texts'
// byte order, each zero-padded; an IDNO filling its whole field is cut to
// the entry's 31 bytes.
TEST(VMgrVehicle, ListsIdnosInTextOrderAfterTheEntriesGiven) {
  const std::string prefix = UniqueIdno("LSO");
  for (const char* tail : {"b", "a", "\xe4", "ab"}) AddVehicle(prefix + tail);
  CVehicleBase* full = AddVehicle(prefix + "f").vehicle;
  _GPSVehicleInfo info = *full->GetVehicleInfo();
  memset(info.szIDNO, 'z', sizeof(info.szIDNO));
  memcpy(info.szIDNO, prefix.data(), prefix.size());
  full->SetVehicleInfo(&info);

  std::vector<IdnoEntry> idnos(1);
  strcpy(idnos[0].szIdno, "given");
  Vehicles()->ListIdnos(idnos);

  EXPECT_STREQ("given", idnos[0].szIdno);
  std::vector<std::string> listed;
  for (const IdnoEntry& entry : idnos) {
    const size_t length = strnlen(entry.szIdno, sizeof(entry.szIdno));
    ASSERT_LT(length, sizeof(entry.szIdno));
    EXPECT_TRUE(std::all_of(entry.szIdno + length, std::end(entry.szIdno), [](char c) { return c == 0; }));
    if (std::string_view(entry.szIdno).starts_with(prefix)) listed.emplace_back(entry.szIdno);
  }
  const std::string cut = prefix + std::string(31 - prefix.size(), 'z');
  EXPECT_EQ((std::vector<std::string>{prefix + "a", prefix + "ab", prefix + "b", cut, prefix + "\xe4"}), listed);
}

// A status record reaches the vehicle that holds its IDNO now, and that
// vehicle's device of the same IDNO; a record of an IDNO no vehicle holds
// reaches none, also when its field is full and begins with a known IDNO.
TEST(VMgrVehicle, AStatusRecordReachesTheVehicleHoldingItsIdno) {
  const fleettest::Fleet online = AddVehicle(UniqueIdno("STO"), 1, 1);
  CVehicleBase* renamed = AddVehicle(UniqueIdno("STR")).vehicle;
  const std::string before = renamed->CopyIdno();
  const std::string after = UniqueIdno("STN");
  renamed->SetIdno(after.c_str());
  std::string overlong = online.vehicle->CopyIdno();
  overlong.resize(sizeof(_GPSVehicleState::szDevIDNO), 'X');

  const struct {
    const char* what;
    std::string idno;
    CVehicleBase* reached;
    int wasOnline;
  } cases[] = {{"its IDNO", online.vehicle->CopyIdno(), online.vehicle, 1},
               {"a changed IDNO", after, renamed, 0},
               {"the IDNO before the change", before, nullptr, -1},
               {"an IDNO nobody holds", UniqueIdno("STU"), nullptr, -1},
               {"a full field", overlong, nullptr, -1}};
  int longitude = 114000000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int wasOnline = -1;
    EXPECT_EQ(c.reached, Vehicles()->UpdateStatusByIdno(StatusOf(c.idno, ++longitude), 1, &wasOnline));
    EXPECT_EQ(c.wasOnline, wasOnline);
  }
  EXPECT_EQ(114000001, online.vehicle->GetStatusRecord()->Gps.nLongitude);
  EXPECT_EQ(114000001, online.device->GetGpsState()->Gps.nLongitude);
  EXPECT_EQ(114000002, renamed->GetStatusRecord()->Gps.nLongitude);
}

// A vehicle not yet registered takes any IDNO without entering the index.
TEST(VMgrVehicle, AnUnregisteredVehicleIsNotIndexedByItsIdno) {
  CVehicleBase* loose = CFactoryVehicle::Create(1);
  const std::string idno = UniqueIdno("LSE");
  loose->SetIdno(idno.c_str());
  EXPECT_EQ(nullptr, Vehicles()->FindByIdno(idno.c_str()));
  CFactoryVehicle::Destroy(loose);
}

// A registered device whose IDNO changes is found by the new IDNO, in the
// device registry and through the vehicle it is fitted to.
TEST(VMgrDevice, AChangedIdnoReKeysTheDevice) {
  auto fleet = AddVehicle(UniqueIdno("DRK"));
  const std::string before = fleet.device->GetIdno();
  const std::string after = UniqueIdno("DRN");
  _GPSDeviceInfo info = *fleet.device->GetDevInfo();
  memset(info.szDevIDNO, 0, sizeof(info.szDevIDNO));
  strncpy(info.szDevIDNO, after.c_str(), sizeof(info.szDevIDNO) - 1);
  fleet.device->SetDevInfo(info);
  EXPECT_EQ(fleet.device, Devices()->FindByIdno(after.c_str()));
  EXPECT_EQ(nullptr, Devices()->FindByIdno(before.c_str()));
  EXPECT_EQ(fleet.vehicle, Vehicles()->FindByDevIdno(after.c_str()));
  EXPECT_EQ(nullptr, Vehicles()->FindByDevIdno(before.c_str()));

  const std::string full(32, 'F');
  memcpy(info.szDevIDNO, full.data(), sizeof(info.szDevIDNO));
  fleet.device->SetDevInfo(info);
  EXPECT_EQ(fleet.device, Devices()->FindByIdno(full.c_str())) << "an IDNO filling its whole field";
  EXPECT_EQ(nullptr, Devices()->FindByIdno((full + "F").c_str()));
}

namespace {

CVehicleBase* LooseVehicle(const std::string& idno) {
  _GPSVehicleInfo info = {};
  strncpy(info.szIDNO, idno.c_str(), sizeof(info.szIDNO) - 1);
  strncpy(info.szName, idno.c_str(), sizeof(info.szName) - 1);
  CVehicleBase* vehicle = CFactoryVehicle::Create(1);
  vehicle->SetVehicleInfo(&info);
  return vehicle;
}

}  // namespace

// A batch is taken as the vehicles one by one would be: a known IDNO, in the
// registry or earlier in the batch (also a run of vehicles before), refuses
// the vehicle with its device; a known device id refuses only the device.
TEST(VMgrVehicle, ABatchRefusesWhatOneByOneRegistrationWould) {
  const std::string known = AddVehicle(UniqueIdno("BKN")).vehicle->CopyIdno();
  const std::string first = UniqueIdno("BFI");
  const std::string second = UniqueIdno("BSE");
  const std::string bare = UniqueIdno("BBA");
  const int deviceId = fleettest::UniqueDevId();
  const struct {
    const char* what;
    std::string idno;  // empty: no vehicle
    int deviceId;      // 0: no device
    bool vehicleTaken;
    bool deviceTaken;
  } cases[] = {
      {"new vehicle and device", first, deviceId, true, true},
      {"IDNO earlier in the batch", first, fleettest::UniqueDevId(), false, false},
      {"IDNO in the registry", known, fleettest::UniqueDevId(), false, false},
      {"device id earlier in the batch", second, deviceId, true, false},
      {"vehicle without a device", bare, 0, true, false},
      {"device without a vehicle", "", fleettest::UniqueDevId(), false, false},
  };
  std::vector<VehicleWithDevice> batch;
  for (const auto& c : cases) {
    batch.push_back({c.idno.empty() ? nullptr : LooseVehicle(c.idno),
                     c.deviceId != 0 ? LooseDevice(c.deviceId, UniqueIdno("BDV")) : nullptr});
  }
  const std::vector<VehicleWithDevice> built = batch;
  const int count = Vehicles()->GetCount();

  Vehicles()->AddVehiclesWithDevices(batch);

  EXPECT_EQ(count + 3, Vehicles()->GetCount());
  for (size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(cases[n].what);
    EXPECT_EQ(cases[n].vehicleTaken ? nullptr : built[n].vehicle, batch[n].vehicle);
    EXPECT_EQ(cases[n].deviceTaken ? nullptr : built[n].device, batch[n].device);
    if (cases[n].deviceTaken) {
      EXPECT_EQ(built[n].vehicle, Vehicles()->FindByDevId(cases[n].deviceId));
      EXPECT_EQ(built[n].vehicle, Vehicles()->FindByDevIdno(built[n].device->GetIdno()));
      EXPECT_EQ(built[n].vehicle, Vehicles()->FindByName(CString(cases[n].idno.c_str())));
      EXPECT_EQ(built[n].device, built[n].vehicle->GetMainDevice());
    } else if (cases[n].vehicleTaken) {
      EXPECT_EQ(built[n].vehicle, Vehicles()->FindByIdno(cases[n].idno.c_str()));
      EXPECT_EQ(0, built[n].vehicle->GetDeviceCount());
    }
    CFactoryVehicle::Destroy(batch[n].vehicle);
    CFactoryDevice::Destroy(batch[n].device);
  }
  EXPECT_EQ(built[0].vehicle, Vehicles()->FindByIdno(first.c_str()));

  // The last of a batch longer than a run repeats the first.
  const std::string stem = UniqueIdno("BRN");
  std::vector<VehicleWithDevice> longBatch;
  for (int n = 0; n < 1500; ++n) longBatch.push_back({LooseVehicle(stem + "-" + std::to_string(n)), nullptr});
  CVehicleBase* repeat = LooseVehicle(stem + "-0");
  longBatch.push_back({repeat, nullptr});
  Vehicles()->AddVehiclesWithDevices(longBatch);
  EXPECT_EQ(repeat, longBatch.back().vehicle);
  EXPECT_EQ(longBatch.size() - 1,
            static_cast<size_t>(std::count_if(longBatch.begin(), longBatch.end(),
                                              [](const VehicleWithDevice& entry) { return entry.vehicle == nullptr; })));
  CFactoryVehicle::Destroy(repeat);
}

// Building the fleet from records and applying status records to it.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <strings.h>

#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "BlockPool.h"
#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "RegistryHash.h"
#include "UnitText.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"

namespace {

constexpr int kVehicles = 100000;

std::string Idno(int n) { return std::string(1, 'B').append(std::to_string(n)); }

_GPSVehicleInfo VehicleRecord(const std::string& idno) {
  _GPSVehicleInfo info = {};
  strncpy(info.szIDNO, idno.c_str(), sizeof(info.szIDNO) - 1);
  strncpy(info.szName, idno.c_str(), sizeof(info.szName) - 1);
  info.nDevType = 1;
  info.ucChnCount = 4;
  return info;
}

_GPSDeviceInfo DeviceRecord(const std::string& idno, int n) {
  _GPSDeviceInfo device = {};
  device.nID = n + 1;
  strncpy(device.szDevIDNO, idno.c_str(), sizeof(device.szDevIDNO) - 1);
  strncpy(device.szChnList, "1,2,3,4", sizeof(device.szChnList) - 1);
  device.nDevType = 1;
  return device;
}

// Small blocks and the large ones malloc maps apart (index arrays), and the
// pools' slabs (vehicles and devices), whole.
size_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd + CBlockPool::GetSlabBytes();
}

double HeapBytesSince(size_t before, int64_t vehicles) {
  return static_cast<double>(HeapBytes() - before) / static_cast<double>(vehicles);
}

// Vehicles B0, B1, ... in the order they were built.
int g_nBuiltVehicles = 0;

void BuildFleet(int count) {
  const int first = g_nBuiltVehicles;
  g_nBuiltVehicles += count;
  for (int n = first; n < first + count; ++n) {
    const std::string idno = Idno(n);
    const _GPSVehicleInfo info = VehicleRecord(idno);
    CVehicleBase* vehicle = CFactoryVehicle::Create(1);
    vehicle->SetVehicleInfo(&info);
    vehicle->SetIdno(idno.c_str());
    CVMgrVehicle::GetInstance()->AddVehicle(vehicle);
    const _GPSDeviceInfo device = DeviceRecord(idno, n);
    CDevBase* dev = CFactoryDevice::Create(1);
    dev->SetDevInfo(device);
    vehicle->AddDevice(dev);
    CVMgrDevice::GetInstance()->AddDevice(dev);
  }
}

void BM_BuildAndRegisterVehicles(benchmark::State& state) {
  size_t before = HeapBytes();
  for (auto _ : state) BuildFleet(kVehicles);
  state.counters["bytes_per_vehicle"] = HeapBytesSince(before, state.iterations() * kVehicles);
  state.SetItemsProcessed(state.iterations() * kVehicles);
}
BENCHMARK(BM_BuildAndRegisterVehicles)->Iterations(1)->Unit(benchmark::kMillisecond);

// The yardstick: the same records and GPS states in one block per vehicle,
// found through hash maps by vehicle IDNO, device IDNO and device id. The
// blocks come from a block pool, as the model's vehicles and devices do, so
// that both sides get their memory the same way.
struct CompactVehicle {
  _GPSVehicleInfo info;
  _GPSDeviceInfo device;
  _GPSVehicleState state;
  _GPSVehicleState deviceState;
};

struct CompactFleet {
  CBlockPool pool{sizeof(CompactVehicle), alignof(CompactVehicle)};
  std::vector<CompactVehicle*> vehicles;
  std::unordered_map<std::string, CompactVehicle*, TextKeyHash, std::equal_to<>> byIdno;
  std::unordered_map<std::string, CompactVehicle*, TextKeyHash, std::equal_to<>> byDevIdno;
  std::unordered_map<int, CompactVehicle*> byDevId;

  void Build(int count) {
    const int first = static_cast<int>(vehicles.size());
    for (int n = first; n < first + count; ++n) {
      const std::string idno = Idno(n);
      auto* vehicle = new (pool.Allocate()) CompactVehicle();
      vehicle->info = VehicleRecord(idno);
      vehicle->device = DeviceRecord(idno, n);
      byIdno.emplace(vehicle->info.szIDNO, vehicle);
      byDevIdno.emplace(vehicle->device.szDevIDNO, vehicle);
      byDevId.emplace(vehicle->device.nID, vehicle);
      vehicles.push_back(vehicle);
    }
  }
};

CompactFleet& Compact() {
  static CompactFleet fleet;
  return fleet;
}

void BM_CompactBaselineBuild(benchmark::State& state) {
  size_t before = HeapBytes();
  for (auto _ : state) Compact().Build(kVehicles);
  state.counters["bytes_per_vehicle"] = HeapBytesSince(before, state.iterations() * kVehicles);
  state.SetItemsProcessed(state.iterations() * kVehicles);
}
BENCHMARK(BM_CompactBaselineBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

std::vector<_GPSVehicleState> StatusRecords() {
  std::vector<_GPSVehicleState> records(kVehicles);
  for (int n = 0; n < kVehicles; ++n) {
    strncpy(records[n].szDevIDNO, Idno(n).c_str(), sizeof(records[n].szDevIDNO) - 1);
    records[n].Gps.nStatus[0] = 1;
    records[n].Gps.nLongitude = 114000000 + n;
    records[n].Gps.nLatitude = 22000000;
  }
  return records;
}

void StampTime(_GPSVehicleState& record, unsigned second) {
  record.Gps.Time.SetYear(2024);
  record.Gps.Time.SetMonth(1);
  record.Gps.Time.SetDay(1 + second / 3600 % 28);
  record.Gps.Time.SetMinute(second / 60 % 60);
  record.Gps.Time.SetSecond(second % 60);
}

// One clock for every apply benchmark, so that each round's records are newer
// than what an earlier benchmark left in the same fleet.
unsigned NextSecond() {
  static unsigned second = 0;
  return ++second;
}

// The records go to a fleet of kVehicles at least: built here when the build
// benchmarks did not run first (a filter left them out), so that no apply
// figure is taken over an empty fleet.
template <class Apply>
void ApplyRounds(benchmark::State& state, Apply apply) {
  if (g_nBuiltVehicles < kVehicles) BuildFleet(kVehicles - g_nBuiltVehicles);
  const int compact = static_cast<int>(Compact().vehicles.size());
  if (compact < kVehicles) Compact().Build(kVehicles - compact);
  std::vector<_GPSVehicleState> records = StatusRecords();
  for (auto _ : state) {
    const unsigned second = NextSecond();
    for (auto& record : records) {
      StampTime(record, second);
      apply(record);
    }
  }
  state.SetItemsProcessed(state.iterations() * kVehicles);
}

// The status path: the registry finds the vehicle and applies the record
// under one hold of the vehicle's lock.
void BM_ApplyStatusRecords(benchmark::State& state) {
  ApplyRounds(state, [](const _GPSVehicleState& record) { CVMgrVehicle::GetInstance()->UpdateStatusByIdno(record, 1); });
}
BENCHMARK(BM_ApplyStatusRecords)->Unit(benchmark::kMillisecond);

// A look-up, then the update: what callers that use the vehicle further do.
void BM_FindThenApplyStatusRecords(benchmark::State& state) {
  ApplyRounds(state, [](const _GPSVehicleState& record) {
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno(record.szDevIDNO);
    if (vehicle != nullptr) vehicle->UpdateStatus(&record, 1);
  });
}
BENCHMARK(BM_FindThenApplyStatusRecords)->Unit(benchmark::kMillisecond);

void KeepIfNewer(_GPSVehicleState& held, const _GPSVehicleState& record) {
  if (ComparePackedTime(record.Gps.Time, held.Gps.Time) == 1) memcpy(&held, &record, sizeof(held));
}

CompactVehicle* FindCompact(const _GPSVehicleState& record) {
  auto found = Compact().byIdno.find(std::string_view(record.szDevIDNO));
  return found != Compact().byIdno.end() ? found->second : nullptr;
}

// The yardstick: a hash-map look-up, and the newer record kept where the model
// keeps it, as the vehicle's state and as its device's.
void BM_HashMapBaselineApply(benchmark::State& state) {
  ApplyRounds(state, [](const _GPSVehicleState& record) {
    CompactVehicle* vehicle = FindCompact(record);
    if (vehicle == nullptr) return;
    KeepIfNewer(vehicle->state, record);
    if (strncasecmp(vehicle->device.szDevIDNO, record.szDevIDNO, sizeof(record.szDevIDNO)) == 0) {
      KeepIfNewer(vehicle->deviceState, record);
    }
  });
}
BENCHMARK(BM_HashMapBaselineApply)->Unit(benchmark::kMillisecond);

// The earlier yardstick, which kept the vehicle's state only.
void BM_HashMapBaselineApplyVehicleOnly(benchmark::State& state) {
  ApplyRounds(state, [](const _GPSVehicleState& record) {
    if (CompactVehicle* vehicle = FindCompact(record)) KeepIfNewer(vehicle->state, record);
  });
}
BENCHMARK(BM_HashMapBaselineApplyVehicleOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

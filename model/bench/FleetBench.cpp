// Building the fleet from records and applying status records to it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <string>
#include <vector>

#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"

namespace {

constexpr int kVehicles = 100000;

std::string Idno(int n) { return "B" + std::to_string(n); }

void BuildFleet(int first, int count) {
  for (int n = first; n < first + count; ++n) {
    const std::string idno = Idno(n);
    _GPSVehicleInfo info = {};
    strncpy(info.szIDNO, idno.c_str(), sizeof(info.szIDNO) - 1);
    strncpy(info.szName, idno.c_str(), sizeof(info.szName) - 1);
    info.nDevType = 1;
    info.ucChnCount = 4;
    CVehicleBase* vehicle = CFactoryVehicle::Create(1);
    vehicle->SetVehicleInfo(&info);
    vehicle->SetIdno(idno.c_str());
    CVMgrVehicle::GetInstance()->AddVehicle(vehicle);
    _GPSDeviceInfo device = {};
    device.nID = n + 1;
    strncpy(device.szDevIDNO, idno.c_str(), sizeof(device.szDevIDNO) - 1);
    strncpy(device.szChnList, "1,2,3,4", sizeof(device.szChnList) - 1);
    device.nDevType = 1;
    CDevBase* dev = CFactoryDevice::Create(1);
    dev->SetDevInfo(device);
    vehicle->AddDevice(dev);
    CVMgrDevice::GetInstance()->AddDevice(dev);
  }
}

void BM_BuildAndRegisterVehicles(benchmark::State& state) {
  static int next = 0;
  size_t before = mallinfo2().uordblks;
  for (auto _ : state) {
    BuildFleet(next, kVehicles);
    next += kVehicles;
  }
  const double perVehicle = static_cast<double>(mallinfo2().uordblks - before) / (state.iterations() * kVehicles);
  state.counters["bytes_per_vehicle"] = perVehicle;
  state.SetItemsProcessed(state.iterations() * kVehicles);
}
BENCHMARK(BM_BuildAndRegisterVehicles)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ApplyStatusRecords(benchmark::State& state) {
  std::vector<_GPSVehicleState> records(kVehicles);
  for (int n = 0; n < kVehicles; ++n) {
    strncpy(records[n].szDevIDNO, Idno(n).c_str(), sizeof(records[n].szDevIDNO) - 1);
    records[n].Gps.nStatus[0] = 1;
    records[n].Gps.nLongitude = 114000000 + n;
    records[n].Gps.nLatitude = 22000000;
  }
  unsigned second = 0;
  for (auto _ : state) {
    ++second;
    for (auto& record : records) {
      record.Gps.Time.SetYear(2024);
      record.Gps.Time.SetMonth(1);
      record.Gps.Time.SetDay(1 + second / 3600 % 28);
      record.Gps.Time.SetMinute(second / 60 % 60);
      record.Gps.Time.SetSecond(second % 60);
      CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno(record.szDevIDNO);
      if (vehicle != nullptr) vehicle->UpdateStatus(&record, 1);
    }
  }
  state.SetItemsProcessed(state.iterations() * kVehicles);
}
BENCHMARK(BM_ApplyStatusRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

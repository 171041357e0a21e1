#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "AlarmInfoCache.h"
#include "DevMDVR.h"
#include "ModelTestSupport.h"
#include "VehicleBase.h"

TEST(ThreadedVehicle, WorkersUpdateWhileTheUiThreadReads) {
  modeltest::UseTempConfigFolder();
  CVehicleBase vehicle;
  CDevMDVR device;
  _GPSDeviceInfo info = {};
  info.nOnline = 1;
  strcpy(info.szDevIDNO, "D");
  device.SetDevInfo(info);
  vehicle.AddDevice(&device);

  std::vector<std::thread> workers;
  for (int w = 0; w < 3; ++w) {
    workers.emplace_back([&vehicle, w] {
      for (int i = 0; i < 200; ++i) {
        _GPSVehicleState s = modeltest::ValidState("D", modeltest::Packed(2024, 1, 1, 0, i / 60, i % 60));
        s.Gps.nParkTime = w;
        s.Gps.nLongitude += w;
        vehicle.UpdateStatus(&s, 1);
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    _GPSVehicleState copy = {};
    vehicle.CopyGpsState(copy);
    // Every copy is one whole record of one worker, never a mix of two.
    if (copy.Gps.Time.value != 0) {
      EXPECT_EQ(114000000 + copy.Gps.nParkTime, copy.Gps.nLongitude);
    }
    vehicle.GetIconState();
    vehicle.SetChangeFlag(CVehicleBase::CHANGE_STATE, 0);
  }
  for (std::thread& worker : workers) worker.join();
  DWORD time = 0;
  EXPECT_EQ(modeltest::Packed(2024, 1, 1, 0, 3, 19).value, *vehicle.GetGpsTime(&time));
}

TEST(ThreadedVehicle, AlarmInfoCacheServesReadersWhileUpdated) {
  CAlarmInfoCache cache;
  std::thread writer([&cache] {
    for (int i = 0; i < 500; ++i) cache.Update(i % 2 ? L"A" : L"B", "1,2,3", i % 2 ? 35 : 39);
  });
  std::vector<CString> seen;
  CString text;
  for (int i = 0; i < 500; ++i) seen.push_back(cache.GetText(text, L"A", 35));
  writer.join();
  const CString whole = cache.GetText(text, L"A", 35);
  ASSERT_FALSE(whole.IsEmpty());
  for (const CString& read : seen) EXPECT_TRUE(read.IsEmpty() || read == whole) << read.GetString();
  cache.Clear();
  EXPECT_TRUE(cache.GetText(text, L"A", 35).IsEmpty());
}

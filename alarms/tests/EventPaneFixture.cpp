/*
 * Registers test vehicles with the process-wide managers and gives each test a main window with a
 * main-thread task pool. SetUp builds in dependency order: the window first, then the thread
 * object that names it as main window, then the pool bound to its handle. TearDown undoes this in
 * reverse, so the window outlives what refers to it.
 */
#include "EventPaneFixture.h"

#include <atomic>
#include <cstring>
#include <string>

#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "ProgramResources.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "jobhive.h"
#include "qt/Pump.h"

namespace eventtest {

CVehicleBase* AddVehicle(const char* name, int online) {
  // One number serves as vehicle id and device id, and both carry the same text id: the first call
  // gives 810000 and "EV810000".
  static std::atomic<int> next{810000};
  const int id = next++;
  const std::string idno = "EV" + std::to_string(id);
  _GPSVehicleInfo info = {};
  info.nID = id;
  // The struct starts zeroed and the copy stops one byte short, so a long text is cut but stays
  // terminated.
  strncpy(info.szIDNO, idno.c_str(), sizeof(info.szIDNO) - 1);
  strncpy(info.szName, name, sizeof(info.szName) - 1);
  info.nDevType = 1;
  CVehicleBase* vehicle = CFactoryVehicle::Create(1);
  vehicle->SetVehicleInfo(&info);
  vehicle->SetIdno(idno.c_str());
  CVMgrVehicle::GetInstance()->AddVehicle(vehicle);
  _GPSDeviceInfo device = {};
  device.nID = id;
  strncpy(device.szVehiIDNO, idno.c_str(), sizeof(device.szVehiIDNO) - 1);
  strncpy(device.szDevIDNO, idno.c_str(), sizeof(device.szDevIDNO) - 1);
  device.nDevType = 1;
  device.nOnline = online;
  CDevBase* dev = CFactoryDevice::Create(1);
  dev->SetDevInfo(device);
  vehicle->AddDevice(dev);
  CVMgrDevice::GetInstance()->AddDevice(dev);
  CVMgrVehicle::InstallVehicleLinks();
  return vehicle;
}

}  // namespace eventtest

void EventPaneFixture::SetUp() {
  RegisterProgramResources();
  ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                             nullptr));
  thread_.m_bAutoDelete = FALSE;
  thread_.m_pMainWnd = &main_;
  AfxSetThread(&thread_);
  JOBHIVE_InitialzieMainThreadJobHive(main_.GetSafeHwnd());
  qt::PumpUntilIdle();
}

void EventPaneFixture::TearDown() {
  // Messages still queued are handled while the pool and the window exist.
  qt::PumpUntilIdle();
  JOBHIVE_UninitialzieMainThreadJobHive();
  thread_.m_pMainWnd = nullptr;
  AfxSetThread(nullptr);
  main_.DestroyWindow();
}

#include "qt/FleetFixture.h"

#include <atomic>
#include <cstring>
#include <string>

#include "DevGroup.h"
#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "ProgramResources.h"
#include "VMgrDevice.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "jobhive.h"
#include "qt/Pump.h"

namespace qt {

namespace {
std::atomic<int> g_nNext{700000};
}  // namespace

int NextFleetId() { return g_nNext++; }

CDevGroup* AddFleetGroup(int parentId, const char* name, int id) {
  _GPSGroupInfo info = {};
  info.nID = id != 0 ? id : NextFleetId();
  info.nParentID = parentId;
  strncpy(info.szName, name, sizeof(info.szName) - 1);
  auto* group = new CDevGroup;
  group->SetInfo(&info);
  CVMgrGroup::GetInstance()->AddGroup(group);
  return group;
}

CVehicleBase* AddFleetVehicle(const char* name, const FleetVehicle& wanted) {
  const int id = wanted.id != 0 ? wanted.id : NextFleetId();
  const std::string idno = wanted.idno != nullptr ? wanted.idno : "FV" + std::to_string(id);
  _GPSVehicleInfo info = wanted.details != nullptr ? *wanted.details : _GPSVehicleInfo{};
  info.nID = id;
  strncpy(info.szIDNO, idno.c_str(), sizeof(info.szIDNO) - 1);
  strncpy(info.szName, name, sizeof(info.szName) - 1);
  info.nDevType = wanted.devType;
  info.nGroupID = wanted.groupId;
  info.ucChnCount = static_cast<uint8_t>(wanted.channels);
  info.ucIcon = 1;
  CVehicleBase* vehicle = CFactoryVehicle::Create(wanted.devType);
  vehicle->SetVehicleInfo(&info);
  vehicle->SetIdno(idno.c_str());
  CVMgrVehicle* registry = CVMgrVehicle::GetInstance();
  if (registry->AddVehicle(vehicle) == 0) {
    CFactoryVehicle::Destroy(vehicle);
    return registry->FindByIdno(idno.c_str());
  }
  _GPSDeviceInfo device = {};
  device.nID = wanted.devId != 0 ? wanted.devId : id;
  strncpy(device.szVehiIDNO, idno.c_str(), sizeof(device.szVehiIDNO) - 1);
  strncpy(device.szDevIDNO, idno.c_str(), sizeof(device.szDevIDNO) - 1);
  std::string channels;
  for (int n = 1; n <= wanted.channels; ++n) channels += (n > 1 ? "," : "") + std::to_string(n);
  strncpy(device.szChnList, channels.c_str(), sizeof(device.szChnList) - 1);
  device.nDevType = wanted.devType;
  device.nOnline = wanted.online;
  device.nModule = wanted.module;
  if (wanted.sim != nullptr) strncpy(device.szSimCard, wanted.sim, sizeof(device.szSimCard) - 1);
  CDevBase* dev = CFactoryDevice::Create(wanted.devType);
  dev->SetDevInfo(device);
  vehicle->AddDevice(dev);
  CVMgrDevice::GetInstance()->AddDevice(dev);
  CVMgrVehicle::InstallVehicleLinks();
  return vehicle;
}

std::vector<CVehicleBase*> AddCrossedFleet(const char* prefix, int count, FleetVehicle wanted) {
  const int base = g_nNext.fetch_add(count + 1);
  std::vector<CVehicleBase*> fleet;
  for (int n = 0; n < count; ++n) {
    const std::string name = std::string(prefix) + "-" + std::to_string(n);
    wanted.id = base + n;
    wanted.devId = base + n + 1;
    wanted.idno = name.c_str();
    fleet.push_back(AddFleetVehicle(name.c_str(), wanted));
  }
  return fleet;
}

MainWindowFixture::MainWindowFixture(Clock clock) {
  if (clock == MANUAL_CLOCK) clock_.emplace();
}

void MainWindowFixture::SetUp() {
  RegisterProgramResources();
  ASSERT_TRUE(
      main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
  thread_.m_bAutoDelete = FALSE;
  thread_.m_pMainWnd = &main_;
  AfxSetThread(&thread_);
  JOBHIVE_InitialzieMainThreadJobHive(main_.GetSafeHwnd());
  PumpUntilIdle();
}

void MainWindowFixture::RunTasks() {
  constexpr UINT kKickIdle = 0x036A;
  for (int round = 0; round < 10; ++round) {
    PumpUntilIdle();
    int queued = 0;
    JOBHIVE_GetMainThreadTaskCount(&queued);
    if (queued == 0) return;
    main_.SendMessage(kKickIdle, 0, 0);
  }
}

void MainWindowFixture::TearDown() {
  PumpUntilIdle();
  JOBHIVE_UninitialzieMainThreadJobHive();
  thread_.m_pMainWnd = nullptr;
  AfxSetThread(nullptr);
  main_.DestroyWindow();
}

}  // namespace qt

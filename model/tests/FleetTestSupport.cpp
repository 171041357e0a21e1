#include "FleetTestSupport.h"

#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <fstream>

#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "Language.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "qt/ScratchFolder.h"

namespace fleettest {

namespace {
std::atomic<int> g_nNext{1000000};

const int kTextIds[] = {10082, 10085, 16112, 19992, 19994, 20007, 20012, 20076, 20088, 26018, 26019, 27035,
                        27109, 31029, 31030, 31031, 31032, 31033, 31034, 31035, 31036, 31041, 31042, 31043,
                        31044, 31077, 39631, 39665, 39789, 39791, 39814, 39831, 62006, 62007, 63000, 63001,
                        63002, 63003, 63004, 63010, 63011, 63015, 63017, 63018, 63019, 63020, 63024, 63025,
                        63026, 63028, 63029, 63030, 63031, 63032, 63033, 63034, 63035, 68029, 69510, 84202,
                        84209, 84210, 84211, 84212, 84214, 31045, 31046, 31047, 31048, 31049, 31050, 84141,
                        84142, 84143, 84144, 84145, 84146, 84147, 84148, 84149, 84150, 20086, 20087, 70219,
                        70220, 70221, 70222, 20050, 20051, 20052, 20053, 20055, 20056, 39793};
}  // namespace

std::string UniqueIdno(const char* stem) { return std::string(stem) + std::to_string(g_nNext++); }
int UniqueDevId() { return g_nNext++; }

CDevBase* AddDevice(CVehicleBase* vehicle, const std::string& devIdno, int devType, int online) {
  _GPSDeviceInfo info = {};
  info.nID = UniqueDevId();
  strncpy(info.szVehiIDNO, vehicle->GetIdno(), sizeof(info.szVehiIDNO) - 1);
  strncpy(info.szDevIDNO, devIdno.c_str(), sizeof(info.szDevIDNO) - 1);
  strncpy(info.szChnList, "1,2", sizeof(info.szChnList) - 1);
  info.nDevType = devType;
  info.nOnline = online;
  CDevBase* device = CFactoryDevice::Create(devType);
  device->SetDevInfo(info);
  vehicle->AddDevice(device);
  CVMgrDevice::GetInstance()->AddDevice(device);
  return device;
}

Fleet AddVehicle(const std::string& idno, int devType, int online, const char* name) {
  _GPSVehicleInfo info = {};
  strncpy(info.szIDNO, idno.c_str(), sizeof(info.szIDNO) - 1);
  strncpy(info.szName, name != nullptr ? name : idno.c_str(), sizeof(info.szName) - 1);
  info.nDevType = devType;
  info.ucChnCount = 2;
  CVehicleBase* vehicle = CFactoryVehicle::Create(devType);
  vehicle->SetVehicleInfo(&info);
  vehicle->SetIdno(idno.c_str());
  CVMgrVehicle::GetInstance()->AddVehicle(vehicle);
  CVMgrVehicle::InstallVehicleLinks();
  return {vehicle, AddDevice(vehicle, idno, devType, online)};
}

namespace {
std::string WriteFleetLanguage() {
  const std::string path = qt::MakeScratchFolder("fleetlang") + "/test.ini";
  std::ofstream file(path);
  file << "[STRING]\n31004=Alarm input\n39600=Sensor\n20085=No fix\n"
          "86000=Load %.2f/%.2f count %d\n62047=Card out\n62048=Card in\n";
  for (int id : kTextIds) file << id << "=T" << id << "\n";
  return path;
}
}  // namespace

void UseFleetLanguage() {
  static const std::string path = WriteFleetLanguage();
  CLanguage::GetInstance()->SetLangFile(CString(path.c_str()));
}

CString T(int id) {
  CString text;
  text.Format(L"T%d", id);
  return text;
}

}  // namespace fleettest

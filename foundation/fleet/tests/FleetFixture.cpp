#include "FleetFixture.h"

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

namespace fleetfix {

namespace {

std::atomic<int> g_nNext{7000000};

const int kTextIds[] = {27001, 27002, 30999, 31004, 31011, 31013, 31022, 31024, 31026, 31142, 31143};

std::string WriteLanguage() {
  const std::string path = qt::MakeScratchFolder("fleethelpers-lang") + "/test.ini";
  std::ofstream file(path);
  file << "\xEF\xBB\xBF[STRING]\n9001=\xE4\xB8\xAD\xE6\x96\x87\n";
  for (int id : kTextIds) file << id << "=T" << id << "\n";
  return path;
}

template <size_t N>
void CopyText(char (&to)[N], const std::string& from) {
  strncpy(to, from.c_str(), N - 1);
}

std::string ChannelList(size_t count) {
  std::string list;
  for (size_t n = 1; n <= count; ++n) list += (n > 1 ? "," : "") + std::to_string(n);
  return list;
}

}  // namespace

std::string UniqueIdno(const char* stem) { return std::string(stem) + std::to_string(g_nNext++); }

Fleet AddVehicle(const char* name, const std::vector<const char*>& channelNames) {
  _GPSVehicleInfo vehicleInfo = {};
  const std::string idno = UniqueIdno("V");
  CopyText(vehicleInfo.szIDNO, idno);
  CopyText(vehicleInfo.szName, name);
  vehicleInfo.nDevType = 1;
  vehicleInfo.ucChnCount = static_cast<uint8_t>(channelNames.size());
  for (size_t n = 0; n < channelNames.size(); ++n) CopyText(vehicleInfo.szChnName[n], channelNames[n]);
  CVehicleBase* vehicle = CFactoryVehicle::Create(1);
  vehicle->SetVehicleInfo(&vehicleInfo);
  vehicle->SetIdno(idno.c_str());
  CVMgrVehicle::GetInstance()->AddVehicle(vehicle);
  CVMgrVehicle::InstallVehicleLinks();

  _GPSDeviceInfo deviceInfo = {};
  const std::string devIdno = UniqueIdno("D");
  deviceInfo.nID = g_nNext++;
  CopyText(deviceInfo.szVehiIDNO, idno);
  CopyText(deviceInfo.szDevIDNO, devIdno);
  CopyText(deviceInfo.szChnList, ChannelList(channelNames.size()));
  deviceInfo.nDevType = 1;
  deviceInfo.ucMainDev = 1;
  CDevBase* device = CFactoryDevice::Create(1);
  device->SetDevInfo(deviceInfo);
  vehicle->AddDevice(device);
  CVMgrDevice::GetInstance()->AddDevice(device);
  return {vehicle, device, devIdno};
}

void UseLanguage() {
  static const std::string path = WriteLanguage();
  CLanguage::GetInstance()->SetLangFile(CString(path.c_str()));
}

CString T(int id) {
  CString text;
  text.Format(L"T%d", id);
  return text;
}

CString TempFolder() { return CString(qt::MakeScratchFolder("fleethelpers").c_str()) + L"\\"; }

}  // namespace fleetfix

/*
 * Binds a bus-route plug-in library at run time and hands it copies of the vehicle records
 * together with the web server's host and port. Load fills one pointer for each export and leaves
 * null where the library lacks it, so each call through a pointer tests it first. ShowBusRouteInfo
 * does nothing until Load has found ShowBasicInfo. Unload closes the plug-in's windows, frees the
 * library and resets the single shared object, after which Load can bind again.
 */
#include "BusRoutePlugin.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

#include "GpsRecords.h"
#include "LoginInfo.h"
#include "StringHelpers.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

constexpr size_t kBusRouteSchemeLength = 7;  // "http://"

template <typename Fn>
Fn BindBusRouteExport(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

CBusRoutePlugin& CBusRoutePlugin::GetInstance() {
  static CBusRoutePlugin plugin;
  return plugin;
}

void CBusRoutePlugin::Load(const wchar_t* name) {
  // While a library is loaded, a second call keeps it, whatever the name.
  if (m_hModule != nullptr) return;
  m_hModule = LoadLibraryW(name);
  if (m_hModule == nullptr) return;
  m_pShowBasicInfo = BindBusRouteExport<ShowBasicInfoFunc>(m_hModule, "ShowBasicInfo");
  m_pShowTolvik = GetProcAddress(m_hModule, "ShowTolvik");
  m_pCloseBasicInfo = BindBusRouteExport<PluginActionFunc>(m_hModule, "CloseBasicInfo");
  m_pCloseTolvik = BindBusRouteExport<PluginActionFunc>(m_hModule, "CloseTolvik");
  m_pChangeBasicInfoSkin = GetProcAddress(m_hModule, "ChangeBasicInfoSkin");
  m_pChangeTolvikSkin = GetProcAddress(m_hModule, "ChangeTolvikSkin");
}

void CBusRoutePlugin::Unload() {
  if (m_hModule == nullptr) return;
  // The close exports are code inside the library, so they must run before FreeLibrary.
  if (m_pCloseBasicInfo != nullptr) m_pCloseBasicInfo();
  if (m_pCloseTolvik != nullptr) m_pCloseTolvik();
  FreeLibrary(m_hModule);
  *this = CBusRoutePlugin();
}

bool CBusRoutePlugin::ParseWebAddress(const wchar_t* url, std::string* host, int* port) {
  if (std::wcslen(url) < kBusRouteSchemeLength) return false;
  const std::wstring rest(url + kBusRouteSchemeLength);
  // After the scheme, "web:8080/a" gives host "web" and port 8080, since wcstol stops at the
  // slash. Without a colon the outputs stay untouched.
  const size_t colon = rest.find(L':');
  if (colon == std::wstring::npos) return false;
  *host = xWcharToAnsi(rest.substr(0, colon).c_str());
  *port = static_cast<int>(std::wcstol(rest.c_str() + colon + 1, nullptr, 10));
  return true;
}

void CBusRoutePlugin::ShowBusRouteInfo() {
  if (m_pShowBasicInfo == nullptr) return;
  CVMgrVehicle::VehicleMap vehicles;
  const int count = CVMgrVehicle::GetInstance()->CopyFiltered(vehicles, 0x11, 0x1111, 0x11);
  std::vector<_GPSVehicleInfo> records;
  try {
    records.reserve(static_cast<size_t>(count));
  } catch (const std::exception&) {
    return;
  }
  for (const auto& entry : vehicles) {
    // Vehicles without a record are skipped, so the plug-in gets records.size() and not count.
    if (const _GPSVehicleInfo* info = entry.second->GetVehicleInfo()) records.push_back(*info);
  }
  wchar_t url[MAX_PATH] = {};
  CLoginInfo::GetInstance()->GetWebBaseUrl(url);
  std::string host;
  int port = 0;
  ParseWebAddress(url, &host, &port);
  m_pShowBasicInfo(records.empty() ? nullptr : records.data(), static_cast<int>(records.size()), "", host.c_str(),
                   port, 0);
}


// The bus-route plug-in: one library of a fixed name, loaded once at start,
// that shows the basic information of the fleet's vehicles in a window of
// its own. Every export is optional; a missing one is skipped.
#pragma once

#include <windows.h>

#include <string>

struct _GPSVehicleInfo;

class CBusRoutePlugin {
 public:
  typedef void(WINAPI* ShowBasicInfoFunc)(const _GPSVehicleInfo* vehicles, int count, const char* reserved,
                                          const char* webHost, int webPort, int flags);
  typedef void(WINAPI* PluginActionFunc)();

  static CBusRoutePlugin& GetInstance();

  // `name`: the library, "libplugin_Tolvik.dll" in the program.
  void Load(const wchar_t* name = L"libplugin_Tolvik.dll");
  void Unload();
  bool IsLoaded() const { return m_hModule != nullptr; }
  // Menu command 33042: hands the plug-in the fleet's vehicles and the web
  // server's host and port.
  void ShowBusRouteInfo();

  // The host and port of a web base address "http://host:port/"; false when
  // it holds no port.
  static bool ParseWebAddress(const wchar_t* url, std::string* host, int* port);

 private:
  HMODULE m_hModule = nullptr;
  ShowBasicInfoFunc m_pShowBasicInfo = nullptr;
  FARPROC m_pShowTolvik = nullptr;
  PluginActionFunc m_pCloseBasicInfo = nullptr;
  PluginActionFunc m_pCloseTolvik = nullptr;
  FARPROC m_pChangeBasicInfoSkin = nullptr;
  FARPROC m_pChangeTolvikSkin = nullptr;
};

// The process-wide settings of the library, set by the MAP_ set-up calls.
#pragma once

#include <string>

namespace vuz {

class Settings {
 public:
  static void SetLanguage(const std::wstring& name);
  // True when the language is Chinese: labels and addresses in Chinese.
  static bool Chinese();
  static void SetServer(const std::string& address, int port);
  // The platform server's address and web port; port 0 while unknown.
  static void Server(std::string* address, int* port);
  // Where downloaded tiles are kept.
  static std::string TileCacheFolder();
  // How long a geocoder waits for the server's answer.
  static void SetGeocoderTimeout(int ms);
  static int GeocoderTimeout();
  // The file of pinned server certificates; empty: the per-user default.
  static void SetPinFile(const std::string& path);
  static std::string PinFile();
  // The type of the newest main map; -1 before the first.
  static void SetMainMapType(int mapType);
  static int MainMapType();
};

}  // namespace vuz

#include "Settings.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <mutex>

#include <cstdlib>

namespace vuz {
namespace {

std::atomic<bool> g_chinese{true};
std::mutex g_lock;
std::string g_address = "127.0.0.1";
int g_port = 0;
std::atomic<int> g_timeoutMs{5000};
std::string g_pinFile;
std::atomic<int> g_mainMapType{-1};

}  // namespace

// The client names its language by its file name ("chinese"), by its title
// ("Simplified Chinese", "简体中文") or by a locale ("zh_CN"), in any case.
void Settings::SetLanguage(const std::wstring& name) {
  std::wstring lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
  bool chinese = lower.empty() || lower.rfind(L"zh", 0) == 0 || lower.find(L"chinese") != std::wstring::npos ||
                 lower.find(L"中文") != std::wstring::npos || lower.find(L"简体") != std::wstring::npos ||
                 lower.find(L"繁體") != std::wstring::npos;
  g_chinese = chinese;
}

bool Settings::Chinese() { return g_chinese; }

void Settings::SetServer(const std::string& address, int port) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_address = address;
  g_port = port;
}

void Settings::Server(std::string* address, int* port) {
  std::lock_guard<std::mutex> guard(g_lock);
  *address = g_address;
  *port = g_port;
}

std::string Settings::TileCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string root = cache != nullptr && *cache != 0 ? cache : std::string(home != nullptr ? home : "/tmp") + "/.cache";
  return root + "/qorvi/map-tiles";
}

void Settings::SetGeocoderTimeout(int ms) { g_timeoutMs = ms; }

int Settings::GeocoderTimeout() { return g_timeoutMs; }

void Settings::SetPinFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_pinFile = path;
}

std::string Settings::PinFile() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_pinFile;
}

void Settings::SetMainMapType(int mapType) { g_mainMapType = mapType; }

int Settings::MainMapType() { return g_mainMapType; }

}  // namespace vuz

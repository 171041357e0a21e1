// A bus-route plug-in of our own: ShowBasicInfo opens a window that lists the
// vehicles it was handed, IDNO and name, under the web server's address;
// the close exports take the window down.
#include <windows.h>

#include <cstdio>
#include <string>

#include "GpsRecords.h"

#define BUS_API extern "C" __attribute__((visibility("default")))

namespace {

HWND g_basicInfo = nullptr;

std::wstring SampleAnsiText(const char* text, size_t size) {
  wchar_t wide[128] = {};
  MultiByteToWideChar(CP_ACP, 0, std::string(text, strnlen(text, size)).c_str(), -1, wide, 127);
  return wide;
}

void CloseSampleWindow() {
  if (g_basicInfo != nullptr && IsWindow(g_basicInfo)) DestroyWindow(g_basicInfo);
  g_basicInfo = nullptr;
}

}  // namespace

BUS_API void WINAPI ShowBasicInfo(const _GPSVehicleInfo* vehicles, int count, const char*, const char* webHost,
                                  int webPort, int) {
  CloseSampleWindow();
  wchar_t title[160];
  std::swprintf(title, 160, L"Basic information - %hs:%d", webHost != nullptr ? webHost : "", webPort);
  g_basicInfo = CreateWindowExW(0, L"LISTBOX", title, WS_OVERLAPPEDWINDOW | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 80,
                                80, 420, 320, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (g_basicInfo == nullptr) return;
  for (int i = 0; vehicles != nullptr && i < count; ++i) {
    const std::wstring line = SampleAnsiText(vehicles[i].szIDNO, sizeof(vehicles[i].szIDNO)) + L"    " +
                              SampleAnsiText(vehicles[i].szName, sizeof(vehicles[i].szName));
    SendMessageW(g_basicInfo, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  ShowWindow(g_basicInfo, SW_SHOW);
}

BUS_API void WINAPI CloseBasicInfo() { CloseSampleWindow(); }

BUS_API void WINAPI CloseTolvik() {}

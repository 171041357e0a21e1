// qorvi-map-demo [screenshot.png]
// One map window in Chinese: clustered vehicles in several cities, a driven
// track, an area and a point marker with its pop-up. With a PNG path it
// writes what the display shows of the window and exits.
// QORVI_MAP_DEMO_VIEW="zoom,lng,lat[,en]" shows another place and zoom
// (without the marker's pop-up), in English with ",en".
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "DemoArguments.h"
#include "qw/ImageCodec.h"
#include "qw/Presenter.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

namespace {

const wchar_t kClass[] = L"MapDemoFrame";

struct City {
  const wchar_t* name;
  double lng, lat;
  int vehicles;
};

const City kCities[] = {{L"北京", 116.40, 39.90, 180}, {L"上海", 121.47, 31.23, 150}, {L"广州", 113.26, 23.13, 90},
                        {L"深圳", 114.06, 22.54, 120}, {L"成都", 104.07, 30.67, 60},  {L"武汉", 114.30, 30.59, 45},
                        {L"西安", 108.94, 34.34, 30},  {L"乌鲁木齐", 87.62, 43.82, 3}, {L"拉萨", 91.13, 29.65, 1}};

std::wstring Text(double value) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%f", value);
  return text;
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  // The map takes the keyboard and the wheel whenever the frame is active.
  if (message == WM_SETFOCUS) {
    if (HWND map = GetWindow(hwnd, GW_CHILD)) {
      SetFocus(map);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Selecting the point marker opens its pop-up and centres the map on it.
void Populate(HMAP map, bool selectPoint) {
  std::mt19937 random(11);
  std::normal_distribution<double> spread(0, 0.25);
  int key = 0;
  for (const City& city : kCities) {
    for (int i = 0; i < city.vehicles; ++i) {
      ++key;
      MAP_InsertVehicle(map, key);
      wchar_t name[32];
      std::swprintf(name, 32, L"%ls-%03d", city.name, i + 1);
      MAP_SetVehicleName(map, key, name);
      MAP_UpdateVehicleEx(map, key, Text(city.lng + spread(random)).c_str(), Text(city.lat + spread(random)).c_str(),
                          key % 8, key % 5 == 0 ? 1 : 0, L"56 km/h", L"2026-01-01 08:00:00", L"ACC 开", 0);
    }
  }
  int track = 0;
  MAP_TKInsertTrack(map, &track);
  MAP_TKSetTrackColor(track, L"E11D48");
  const double route[][2] = {{116.40, 39.90}, {117.20, 39.13}, {116.99, 36.65}, {117.28, 34.20},
                             {118.78, 32.06}, {120.30, 31.57}, {121.47, 31.23}};
  for (const auto& p : route) MAP_TKPushPoint(track, Text(p[0]).c_str(), Text(p[1]).c_str());
  MAP_TKDrawPoint(track);
  MAP_TKInsertMarker(track, 999999, 1);
  MAP_TKUpdateMarker(track, 999999, L"京A88888", Text(118.78).c_str(), Text(32.06).c_str(), 3, 1, L"", L"", 1,
                     L"80 km/h", L"2026-01-01 12:00:00");
  // The point's picture, as the marker dialog would have stored it.
  qw::ArgbImage picture = qw::ArgbImage::Filled(200, 100, 0xFF0EA5E9);
  for (int y = 60; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) picture.At(x, y) = (x / 20 + y / 20) % 2 ? 0xFF64748B : 0xFF94A3B8;
  }
  std::wstring picturePath = L"/tmp/qorvi-map-demo-point.png";
  qw::WriteImageFile(picturePath, qw::EncodePng(picture));
  std::wstring popup = L"<img weight=\"200\" height=\"100\" src=\"" + picturePath +
                       L"\"/> <br/><span class =\"b\">类别:</span>调度中心<br/><span class =\"b\">描述:</span>24 小时值班<br/>";
  int area = 0, point = 0;
  MAP_InsertMarker(map, &area);
  MAP_UpdateMarker(map, area, 3, L"重点区域", L"84.0,90.0,91.5,85.0", L"44.5,45.5,41.0,40.0", 4, L"#16A34A",
                   L"", L"");
  MAP_InsertMarker(map, &point);
  MAP_UpdateMarker(map, point, 1, L"调度中心", Text(103.83).c_str(), Text(36.06).c_str(), 1, L"#E11D48",
                   popup.c_str(), L"");
  if (selectPoint) MAP_SelectMarker(map, point);
}

struct DemoView {
  bool given = false;
  int zoom = 5;
  double lng = 109.5, lat = 35.0;
  bool english = false;
};

DemoView ViewFromEnvironment() {
  DemoView view;
  const char* text = std::getenv("QORVI_MAP_DEMO_VIEW");
  char language[8] = {};
  if (text != nullptr && std::sscanf(text, "%d,%lf,%lf,%7s", &view.zoom, &view.lng, &view.lat, language) >= 3) {
    view.english = std::string(language) == "en";
    view.given = true;
  }
  return view;
}

constexpr char kDescription[] =
    "Shows a map window in Chinese until it is closed; with a PNG path,\n"
    "writes what the display shows of the window there and exits.\n";

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = nullptr;
  if (int exitCode = 0; !qw::ParseDemoArguments(argc, argv, kDescription, &screenshot, &exitCode)) return exitCode;
  qw::PresenterKind presenter = qw::StartPresenter();
  if (screenshot == nullptr && presenter != qw::PresenterKind::X11) {
    std::fprintf(stderr, "qorvi-map-demo: no display (DISPLAY)\n");
    return 1;
  }
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  info.lpfnWndProc = FrameProc;
  info.lpszClassName = kClass;
  RegisterClassExW(&info);
  RECT frame{0, 0, 1100, 720};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND window = CreateWindowExW(0, kClass, L"地图监控", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
  MAP_Initialize();
  const DemoView view = ViewFromEnvironment();
  MAP_InitLangague(view.english ? L"en_US" : L"zh_CN");
  HMAP map = nullptr;
  if (MAP_InitMap(1, window, view.zoom, Text(view.lng).c_str(), Text(view.lat).c_str(), 1, L"default", 0, L"0,1,3,",
                  &map, 1) != 0) {
    std::fprintf(stderr, "qorvi-map-demo: no map\n");
    return 1;
  }
  std::string error = vuzhook::WaitForBasemap();
  if (!error.empty()) std::fprintf(stderr, "qorvi-map-demo: %s\n", error.c_str());
  MAP_SetClusterEnable(map, 0);
  MAP_ShowToolbar(map, 18, 0);
  MAP_ShowToolbar(map, 21, 0);
  MAP_ShowToolbar(map, 22, 0);
  Populate(map, !view.given);
  ShowWindow(window, SW_SHOW);
  for (int round = 0; round < 3; ++round) {
    Pump();
    qw::SyncPresenter();
  }
  Pump();
  if (screenshot == nullptr) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return 0;
  }
  bool written = presenter == qw::PresenterKind::X11 ? qw::ScreenshotShownWindow(window, screenshot)
                                                      : qw::ScreenshotWindow(window, screenshot);
  MAP_FreeMap(map);
  MAP_UnInitialize();
  DestroyWindow(window);
  Pump();
  qw::StopPresenter();
  if (!written) {
    std::fprintf(stderr, "qorvi-map-demo: no screenshot\n");
    return 1;
  }
  std::printf("qorvi-map-demo: screenshot %s\n", screenshot);
  return 0;
}

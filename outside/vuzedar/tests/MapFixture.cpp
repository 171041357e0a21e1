#include "MapFixture.h"

#include <chrono>
#include <cstdio>

#include "qt/Pump.h"
#include "vuzedar_testhook.h"

namespace {

const wchar_t kContainerClass[] = L"MapTestContainer";

void OnEvent(int event, const wchar_t* text1, const wchar_t* text2, const wchar_t* text3, void* user) {
  static_cast<std::vector<MapEvent>*>(user)->push_back({event, text1, text2, text3, std::this_thread::get_id()});
}

void OnMenu(int key, int item, int subItem, void* user) {
  static_cast<std::vector<MenuClick>*>(user)->push_back({key, item, subItem});
}

}  // namespace

void MapTest::SetUp() {
  static const bool registered = [] {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    info.lpfnWndProc = DefWindowProcW;
    info.lpszClassName = kContainerClass;
    return RegisterClassExW(&info) != 0;
  }();
  ASSERT_TRUE(registered);
  ASSERT_EQ(vuzhook::WaitForBasemap(), "");
  RECT frame{0, 0, kWidth, kHeight};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  container_ = CreateWindowExW(0, kContainerClass, L"map", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20,
                               frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(container_, nullptr);
  MAP_InitLangague(L"zh_CN");
  wchar_t lng[32], lat[32];
  std::swprintf(lng, 32, L"%f", kLng);
  std::swprintf(lat, 32, L"%f", kLat);
  ASSERT_EQ(MAP_InitMap(mapType_, container_, 12, lng, lat, 1, L"default", 0, L"0,1,3,", &map_, 1), 0);
  ASSERT_NE(map_, nullptr);
  MAP_SetMapMarkerCB(map_, &events_, OnEvent);
  MAP_SetClickMenuCB(map_, &menuClicks_, OnMenu);
  qt::PumpUntilIdle();
}

void MapTest::TearDown() {
  if (map_ != nullptr) {
    EXPECT_EQ(MAP_FreeMap(map_), 0);
  }
  if (container_ != nullptr) DestroyWindow(container_);
  qt::PumpUntilIdle();
}

// Generous: tiles load on the library's threads, slow under ThreadSanitizer on a busy machine.
bool MapTest::PumpUntil(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    qt::PumpUntilIdle();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void MapTest::PlaceVehicle(int key, double lng, double lat, int direction) {
  wchar_t x[32], y[32];
  std::swprintf(x, 32, L"%f", lng);
  std::swprintf(y, 32, L"%f", lat);
  ASSERT_EQ(MAP_InsertVehicle(map_, key), 0);
  ASSERT_EQ(MAP_UpdateVehicleEx(map_, key, x, y, direction, 0, L"60 km/h", L"2026-01-01 08:00:00", L"", 0), 0);
  // Reports are drawn at most once a second; a placement made in bulk is drawn at once.
  ASSERT_EQ(MAP_UpdateVehicleByList(map_), 0);
}

HWND MapTest::MapWindow() const { return vuzhook::MapWindow(map_); }

POINT MapTest::At(double lng, double lat) const {
  POINT at{};
  EXPECT_TRUE(vuzhook::ClientPoint(map_, lng, lat, &at));
  return at;
}

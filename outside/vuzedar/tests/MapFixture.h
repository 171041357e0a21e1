// A top-level window holding one map, on the test's thread, with the
// basemap read and the map's events recorded.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "vuzedar.h"

struct MapEvent {
  int event;
  std::wstring text1, text2, text3;
  std::thread::id thread;
};

struct MenuClick {
  int key, item, subItem;
};

class MapTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Pumps the window's messages until `done` or about five seconds of real time.
  bool PumpUntil(const std::function<bool()>& done);
  // Puts a placed vehicle on the map at a position of the map's system, drawn
  // with the next paint.
  void PlaceVehicle(int key, double lng, double lat, int direction = 0);
  HWND MapWindow() const;
  POINT At(double lng, double lat) const;

  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  static constexpr double kLng = 116.397;
  static constexpr double kLat = 39.909;
  int mapType_ = 1;  // WGS-84 unless a test says otherwise
  HWND container_ = nullptr;
  HMAP map_ = nullptr;
  std::vector<MapEvent> events_;
  std::vector<MenuClick> menuClicks_;
};

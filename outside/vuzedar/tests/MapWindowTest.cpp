#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include <commctrl.h>

#include "MapFixture.h"
#include "qt/InputDriver.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "qt/Screenshot.h"
#include "qt/TestClock.h"
#include "qt/WindowLookup.h"
#include "qw/ImageCodec.h"
#include "vuzedar_testhook.h"

namespace {

// Image 0, a moving vehicle.
constexpr COLORREF kOnlineGreen = RGB(0x16, 0xA3, 0x4A);

bool Near(COLORREF a, COLORREF b, int tolerance = 24) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::vector<double> Numbers(const std::wstring& list) {
  std::vector<double> values;
  const wchar_t* p = list.c_str();
  while (*p != 0) {
    wchar_t* end = nullptr;
    values.push_back(std::wcstod(p, &end));
    p = *end == L',' ? end + 1 : end;
  }
  return values;
}

TEST_F(MapTest, YesNoQueriesAnswerZeroForYes) {
  EXPECT_EQ(MAP_IsInstallMapInfo(), 0) << "no map type needs a component installed";
  EXPECT_EQ(MAP_IsLoadComplete(map_), 0) << "loaded";
  EXPECT_EQ(MAP_IsClusterEnable(map_), 1) << "clustering starts off";
  EXPECT_EQ(MAP_SetClusterEnable(map_, 0), 0);
  EXPECT_EQ(MAP_IsClusterEnable(map_), 0) << "0 switches clustering on";
  EXPECT_EQ(MAP_SetClusterEnable(map_, 1), 0);
  EXPECT_EQ(MAP_IsClusterEnable(map_), 1);
  EXPECT_EQ(MAP_InsertVehicle(map_, 7), 0) << "icon created";
  EXPECT_EQ(MAP_InsertVehicle(map_, 7), MAP_ERR_EXISTS);
  EXPECT_EQ(MAP_DeleteVehicle(map_, 7), 0);
  EXPECT_EQ(MAP_DeleteVehicle(map_, 7), MAP_ERR_HANDLE);
}

TEST_F(MapTest, StaleHandlesAndMalformedArgumentsFailCleanly) {
  HMAP stale = reinterpret_cast<HMAP>(0x1234);
  EXPECT_EQ(MAP_IsLoadComplete(stale), MAP_ERR_HANDLE);
  EXPECT_EQ(MAP_InsertVehicle(stale, 1), MAP_ERR_HANDLE);
  EXPECT_EQ(MAP_TKPushPoint(987654, L"116", L"39"), MAP_ERR_HANDLE);
  ASSERT_EQ(MAP_InsertVehicle(map_, 1), 0);
  const wchar_t* bad[][2] = {{L"abc", L"39.9"}, {L"116.4", L""}, {L"1e999", L"39"}, {L"400", L"39"},
                             {L"116.4", L"-91"}, {nullptr, L"39"}, {L"0", L"0"}};
  for (const auto& position : bad) {
    EXPECT_EQ(MAP_UpdateVehicleEx(map_, 1, position[0], position[1], 0, 1, L"", L"", L"", 0), MAP_ERR_PARAM);
  }
  std::wstring longName(100000, L'x');
  EXPECT_EQ(MAP_SetVehicleName(map_, 1, longName.c_str()), 0);
  int marker = 0;
  ASSERT_EQ(MAP_InsertMarker(map_, &marker), 0);
  EXPECT_EQ(MAP_UpdateMarker(map_, marker, 3, L"a", L"116.1,116.2", L"39.9", 1, L"#FF0000", L"", L""), MAP_ERR_PARAM)
      << "lists of different lengths";
  EXPECT_EQ(MAP_UpdateMarker(map_, marker, 3, L"a", L"116.1,x", L"39.9,39.8", 1, L"#FF0000", L"", L""),
            MAP_ERR_PARAM);
  EXPECT_EQ(MAP_InitMap(1, nullptr, 12, L"", L"", 1, L"", 0, L"", nullptr, 0), MAP_ERR_PARAM);
  HMAP none = nullptr;
  EXPECT_NE(MAP_InitMap(1, reinterpret_cast<HWND>(0x999), 12, L"", L"", 1, L"", 0, L"", &none, 0), 0);
  EXPECT_EQ(none, nullptr);
  qt::PumpUntilIdle();
}

TEST_F(MapTest, AVehiclesTextsComeBackAsTheyWereSetInAnyScript) {
  ASSERT_EQ(MAP_InsertVehicle(map_, 1), 0);
  ASSERT_EQ(MAP_UpdateVehicleEx(map_, 1, std::to_wstring(kLng).c_str(), std::to_wstring(kLat).c_str(), 2, 0,
                                L"40 公里/时", L"2026-12-17 19:00:00", L"<b>粤B·12345</b> 𝔸", 0),
            0);
  EXPECT_EQ(vuzhook::VehicleSpeedAndTime(map_, 1), L"40 公里/时 2026-12-17 19:00:00");
  EXPECT_EQ(vuzhook::VehicleStatus(map_, 1), L"<b>粤B·12345</b> 𝔸");
}

TEST_F(MapTest, VehicleUpdatedByListMovesOnScreen) {
  PlaceVehicle(1, kLng, kLat);
  ASSERT_EQ(MAP_UpdateVehicleByList(map_), 0);
  qt::PumpUntilIdle();
  POINT first{};
  ASSERT_TRUE(vuzhook::VehiclePoint(map_, 1, &first));
  EXPECT_NEAR(first.x, kWidth / 2, 1);
  EXPECT_NEAR(first.y, kHeight / 2, 1);
  EXPECT_TRUE(Near(qt::PixelAt(MapWindow(), first.x, first.y), kOnlineGreen));

  double lng = kLng + 0.02, lat = kLat - 0.01;
  ASSERT_EQ(MAP_UpdateVehicleEx(map_, 1, std::to_wstring(lng).c_str(), std::to_wstring(lat).c_str(), 2, 0, L"", L"",
                                L"", 0),
            0);
  ASSERT_EQ(MAP_UpdateVehicleByList(map_), 0);
  qt::PumpUntilIdle();
  POINT moved = At(lng, lat);
  EXPECT_GT(moved.x, first.x + 50);
  EXPECT_GT(moved.y, first.y + 20);
  EXPECT_TRUE(Near(qt::PixelAt(MapWindow(), moved.x, moved.y), kOnlineGreen));
  EXPECT_FALSE(Near(qt::PixelAt(MapWindow(), first.x, first.y), kOnlineGreen)) << "the old place is clear";
}

// A fleet reports all the time, mostly far from what the map shows: a report
// the map cannot show leaves the window alone.
TEST_F(MapTest, AReportOfAVehicleOutOfViewDoesNotRepaintTheMap) {
  PlaceVehicle(1, kLng + 3, kLat);
  qt::PumpUntilIdle();
  ASSERT_EQ(MAP_UpdateVehicleByList(map_), 0);
  qt::PumpUntilIdle();
  ASSERT_FALSE(GetUpdateRect(MapWindow(), nullptr, FALSE));
  ASSERT_EQ(MAP_UpdateVehicleEx(map_, 1, std::to_wstring(kLng + 3.1).c_str(), std::to_wstring(kLat).c_str(), 2, 0,
                                L"", L"", L"", 0),
            0);
  ASSERT_EQ(MAP_SetVehicleName(map_, 1, L"renamed"), 0);
  EXPECT_FALSE(GetUpdateRect(MapWindow(), nullptr, FALSE));
}

TEST_F(MapTest, ClickOnVehicleRaisesEvent102OnTheWindowThread) {
  PlaceVehicle(42, kLng, kLat);
  qt::PumpUntilIdle();
  POINT at{};
  ASSERT_TRUE(vuzhook::VehiclePoint(map_, 42, &at));
  qt::Click(MapWindow(), at.x, at.y);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].event, 102);
  EXPECT_EQ(events_[0].text3, L"42");
  EXPECT_EQ(events_[0].thread, std::this_thread::get_id());
  EXPECT_EQ(vuzhook::SelectedVehicle(map_), 42);
}

TEST_F(MapTest, VehicleMenuChoiceRaisesTheClickMenuCallback) {
  PlaceVehicle(5, kLng, kLat);
  ASSERT_EQ(MAP_SetVehiMenu(map_, 5, 0, L"实时视频", 1), 0);
  ASSERT_EQ(MAP_SetVehiPopMenuName(map_, 5, 0, 0, L"CH1"), 0);
  ASSERT_EQ(MAP_SetVehiPopMenuName(map_, 5, 0, 1, L"CH2"), 0);
  ASSERT_EQ(MAP_SetVehiMenu(map_, 5, 1, L"对讲", 0), 0);
  ASSERT_EQ(MAP_SetVehiMenu(map_, 5, 3, L"抓拍", 1), 0);
  ASSERT_EQ(MAP_DelVehiPopMenu(map_, 5, 3, 0), 0);
  qt::PumpUntilIdle();
  POINT at{};
  ASSERT_TRUE(vuzhook::VehiclePoint(map_, 5, &at));
  struct Case {
    int item, subItem;
  } cases[] = {{0, 1}, {1, 0}};
  for (const Case& c : cases) {
    qt::ModalScript script;
    script.AnswerMenu(vuzhook::MenuCommand(c.item, c.subItem));
    qt::RightClick(MapWindow(), at.x, at.y);
    ASSERT_EQ(script.Shown().size(), 1u);
    ASSERT_FALSE(menuClicks_.empty());
    EXPECT_EQ(menuClicks_.back().key, 5);
    EXPECT_EQ(menuClicks_.back().item, c.item);
    EXPECT_EQ(menuClicks_.back().subItem, c.subItem);
  }
  qt::ModalScript cancel;
  cancel.CancelNext();
  qt::RightClick(MapWindow(), at.x, at.y);
  EXPECT_EQ(menuClicks_.size(), 2u) << "a dismissed menu calls nothing";
}

TEST_F(MapTest, MarkerClickOpensItsPopupWithItsPictureAndSelectMarkerCentresIt) {
  std::string picture = "/tmp/vuzedar-popup-" + std::to_string(::getpid()) + ".png";
  auto png = qw::EncodePng(qw::ArgbImage::Filled(80, 40, 0xFF7C3AED));
  ASSERT_TRUE(qw::WriteImageFile(std::wstring(picture.begin(), picture.end()), png));
  std::wstring html = L"<img weight=\"200\" height=\"100\" src=\"" + std::wstring(picture.begin(), picture.end()) +
                      L"\"/> <br/><span class =\"b\">类别:</span>加油站<br/><span class =\"b\">描述:</span>24h<br/>";
  int marker = 0;
  ASSERT_EQ(MAP_InsertMarker(map_, &marker), 0);
  double lng = kLng + 0.01, lat = kLat + 0.005;
  ASSERT_EQ(MAP_UpdateMarker(map_, marker, 1, L"加油站", std::to_wstring(lng).c_str(), std::to_wstring(lat).c_str(), 2,
                             L"#E11D48", html.c_str(), L""),
            0);
  qt::PumpUntilIdle();
  POINT at = At(lng, lat);
  qt::Click(MapWindow(), at.x, at.y - 12);
  EXPECT_EQ(vuzhook::SelectedMarker(map_), marker);
  EXPECT_TRUE(events_.empty());
  int purple = 0;
  for (int y = std::max(0, int(at.y) - 200); y < at.y; y += 4) {
    for (int x = at.x - 120; x < at.x + 120; x += 4) purple += qt::PixelAt(MapWindow(), x, y) == RGB(0x7C, 0x3A, 0xED);
  }
  EXPECT_GT(purple, 100) << "the picture is drawn in the pop-up";
  std::remove(picture.c_str());
  EXPECT_EQ(MAP_SelectMarker(map_, marker), 0);
  double cx = 0, cy = 0;
  ASSERT_TRUE(vuzhook::Centre(map_, &cx, &cy));
  EXPECT_NEAR(cx, lng, 1e-6);
  EXPECT_NEAR(cy, lat, 1e-6);
  EXPECT_EQ(MAP_DeleteMarker(map_, marker), 0);
  EXPECT_EQ(MAP_SelectMarker(map_, marker), MAP_ERR_HANDLE);
}

// Locating a vehicle or an object from far out brings the map in to the zoom it
// started at; a closer view stays as close.
TEST_F(MapTest, LocatingCentresAtTheStartZoomOrCloser) {
  const double vLng = kLng + 0.3, vLat = kLat - 0.2;
  PlaceVehicle(7, vLng, vLat);
  ASSERT_EQ(MAP_UpdateVehicleByList(map_), 0);
  int polygon = 0;
  ASSERT_EQ(MAP_InsertMarker(map_, &polygon), 0);
  ASSERT_EQ(MAP_UpdateMarker(map_, polygon, 3, L"Yard", L"116.0,116.2,116.2", L"40.0,40.0,40.2", 0, L"#E11D48", L"",
                             L""),
            0);
  qt::PumpUntilIdle();
  SetFocus(MapWindow());  // the wheel goes to the focus window
  auto zoomTo = [&](int level) {
    for (int i = 0; i < 20 && vuzhook::Zoom(map_) != level; ++i) {
      qt::Wheel(MapWindow(), kWidth / 2, kHeight / 2, vuzhook::Zoom(map_) < level ? 1 : -1);
    }
    ASSERT_EQ(vuzhook::Zoom(map_), level);
  };
  const struct {
    int zoomBefore;
    int zoomAfter;
  } cases[] = {{4, 12}, {12, 12}, {15, 15}};
  for (const auto& c : cases) {
    for (int selector : {0, 1}) {
      zoomTo(c.zoomBefore);
      ASSERT_EQ(selector == 0 ? MAP_SelectVehicle(map_, 7) : MAP_SelectMarker(map_, polygon), 0);
      double cx = 0, cy = 0;
      ASSERT_TRUE(vuzhook::Centre(map_, &cx, &cy));
      EXPECT_EQ(vuzhook::Zoom(map_), c.zoomAfter) << c.zoomBefore << " " << selector;
      EXPECT_NEAR(cx, selector == 0 ? vLng : 116.1, 1e-6);
      EXPECT_NEAR(cy, selector == 0 ? vLat : 40.1, 0.01) << "the middle of the object's box";
    }
  }
}

// Alarms can come a thousand a second, each selecting its vehicle: the map is
// not drawn for each one, yet ends showing the last.
TEST_F(MapTest, ABurstOfSelectionsIsDrawnAtAFrameRateEndingOnTheLast) {
  qt::ManualClock clock;
  PlaceVehicle(1, kLng, kLat);
  PlaceVehicle(2, kLng + 0.01, kLat);
  PlaceVehicle(3, kLng + 3, kLat);
  qt::PumpUntilIdle();
  clock.Advance(1000);
  ASSERT_EQ(MAP_SelectVehicle(map_, 1), 0);
  EXPECT_TRUE(GetUpdateRect(MapWindow(), nullptr, FALSE)) << "a selection after a quiet moment is drawn at once";
  qt::PumpUntilIdle();

  ASSERT_EQ(MAP_SelectVehicle(map_, 3), 0);
  ASSERT_EQ(MAP_SelectVehicle(map_, 2), 0);
  qt::PumpUntilIdle();
  POINT first{};
  ASSERT_TRUE(vuzhook::VehiclePoint(map_, 1, &first));
  EXPECT_FALSE(Near(qt::PixelAt(MapWindow(), first.x, first.y), kOnlineGreen)) << "not drawn within the frame";

  clock.Advance(40);
  qt::PumpUntilIdle();
  EXPECT_EQ(vuzhook::SelectedVehicle(map_), 2);
  POINT last{};
  ASSERT_TRUE(vuzhook::VehiclePoint(map_, 2, &last));
  EXPECT_NEAR(last.x, kWidth / 2, 1);
  EXPECT_TRUE(Near(qt::PixelAt(MapWindow(), first.x, first.y), kOnlineGreen)) << "the last selection is shown";
}

TEST_F(MapTest, DrawingToolsRaiseTheirEventsWithTheDrawnCoordinates) {
  struct Case {
    int button;
    int event;
    std::vector<POINT> clicks;
    bool doubleClickLast;
    size_t points;
  };
  const Case cases[] = {
      {1, 1, {{300, 300}}, false, 1},
      {2, 2, {{200, 200}, {320, 280}}, false, 2},
      {3, 3, {{200, 200}, {320, 220}, {260, 330}}, true, 3},
      {4, 4, {{150, 150}, {300, 150}, {300, 300}, {150, 300}}, true, 4},
      {9, 9, {{100, 400}, {200, 420}, {300, 380}}, true, 3},
      {10, 10, {{400, 300}, {500, 300}}, false, 1},
  };
  // The clicks of a double click must fall within the double-click time however slowly a loaded
  // machine draws the map between them.
  qt::ManualClock clock;
  for (const Case& c : cases) {
    events_.clear();
    qt::PumpUntilIdle();
    POINT button{};
    ASSERT_TRUE(vuzhook::ToolButtonPoint(map_, c.button, &button)) << c.button;
    qt::Click(MapWindow(), button.x, button.y);
    for (size_t i = 0; i < c.clicks.size(); ++i) {
      bool last = i + 1 == c.clicks.size();
      if (last && c.doubleClickLast) {
        qt::DoubleClick(MapWindow(), c.clicks[i].x, c.clicks[i].y);
      } else {
        qt::Click(MapWindow(), c.clicks[i].x, c.clicks[i].y);
      }
    }
    ASSERT_EQ(events_.size(), 1u) << "tool " << c.button;
    const MapEvent& e = events_[0];
    EXPECT_EQ(e.event, c.event);
    std::vector<double> lngs = Numbers(e.text1), lats = Numbers(e.text2);
    ASSERT_EQ(lngs.size(), c.points) << "tool " << c.button;
    ASSERT_EQ(lats.size(), c.points);
    POINT first = At(lngs[0], lats[0]);
    EXPECT_NEAR(first.x, c.clicks[0].x, 1) << "tool " << c.button;
    EXPECT_NEAR(first.y, c.clicks[0].y, 1) << "tool " << c.button;
    if (c.event == 10) {
      // 100 pixels at zoom 12 near 40 degrees north.
      double metres = std::wcstod(e.text3.c_str(), nullptr);
      EXPECT_NEAR(metres, 100 * 38.2185 * std::cos(kLat * M_PI / 180), 30);
    } else {
      EXPECT_EQ(e.text3, L"#FF0000");
    }
  }
}

TEST_F(MapTest, ToolbarButtonsRaiseTheirEventsAndFollowShowAndChange) {
  qt::PumpUntilIdle();
  struct Case {
    int button, event;
  } cases[] = {{5, 5}, {7, 6}, {8, 7}, {18, 8}};
  for (const Case& c : cases) {
    events_.clear();
    POINT at{};
    ASSERT_TRUE(vuzhook::ToolButtonPoint(map_, c.button, &at));
    qt::Click(MapWindow(), at.x, at.y);
    ASSERT_EQ(events_.size(), 1u) << c.button;
    EXPECT_EQ(events_[0].event, c.event);
    // The map type's menu and switch carry the view the restart comes back to.
    if (c.event == 6 || c.event == 8) {
      const MapEvent& e = events_[0];
      const std::wstring centre = c.event == 6 ? e.text1 + L"," + e.text2 : e.text2;
      double lng = 0, lat = 0;
      ASSERT_EQ(std::swscanf(centre.c_str(), L"%lf,%lf", &lng, &lat), 2) << c.event;
      EXPECT_NEAR(lng, kLng, 1e-4);
      EXPECT_NEAR(lat, kLat, 1e-4);
      EXPECT_EQ(e.text3, std::to_wstring(vuzhook::Zoom(map_)));
    }
  }
  EXPECT_EQ(events_[0].text1, L"3") << "the type after 1 in the list 0,1,3";
  int zoom = vuzhook::Zoom(map_);
  POINT zoomIn{};
  ASSERT_TRUE(vuzhook::ToolButtonPoint(map_, 13, &zoomIn));
  qt::Click(MapWindow(), zoomIn.x, zoomIn.y);
  EXPECT_EQ(vuzhook::Zoom(map_), zoom + 1);
  ASSERT_EQ(MAP_ShowToolbar(map_, 4, 0), 0);
  ASSERT_EQ(MAP_ChangeToolbar(map_, 5, 0), 0);
  EXPECT_EQ(MAP_ShowToolbar(map_, 23, 1), MAP_ERR_PARAM);
  qt::PumpUntilIdle();
  POINT hidden{};
  EXPECT_FALSE(vuzhook::ToolButtonPoint(map_, 4, &hidden));
}

TEST_F(MapTest, ToolbarButtonsShowTheirTipsAndSwitchesLookPressedWhileOn) {
  qt::ManualClock clock;
  qt::PumpUntilIdle();
  struct Case {
    int button;
    const wchar_t* language;
    const wchar_t* tip;
  } cases[] = {{13, L"chinese", L"放大"}, {11, L"English", L"Measure a distance"}, {5, L"English", L"Restore"}};
  ASSERT_EQ(MAP_ChangeToolbar(map_, 5, 0), 0);
  for (const Case& c : cases) {
    MAP_InitLangague(c.language);
    qt::PumpUntilIdle();
    POINT at{};
    ASSERT_TRUE(vuzhook::ToolButtonPoint(map_, c.button, &at));
    qt::MoveTo(MapWindow(), 5, 300);
    qt::MoveTo(MapWindow(), at.x, at.y);
    clock.Advance(1000);
    qt::PumpUntilIdle();
    HWND tip = qt::FindWindowByClass(TOOLTIPS_CLASSW);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(IsWindowVisible(tip)) << c.button;
    wchar_t text[64] = {};
    GetWindowTextW(tip, text, 64);
    EXPECT_STREQ(text, c.tip);
  }
  MAP_InitLangague(L"zh_CN");

  for (int button : {19, 20, 22}) {
    POINT at{};
    ASSERT_TRUE(vuzhook::ToolButtonPoint(map_, button, &at));
    const COLORREF before = qt::PixelAt(MapWindow(), at.x - 11, at.y);
    qt::Click(MapWindow(), at.x, at.y);
    qt::PumpUntilIdle();
    EXPECT_NE(qt::PixelAt(MapWindow(), at.x - 11, at.y), before) << "button " << button << " changes its look when switched";
  }
}

TEST_F(MapTest, DragPansAndTheWheelZoomsAroundTheCursor) {
  qt::PumpUntilIdle();
  double lng0 = 0, lat0 = 0;
  ASSERT_TRUE(vuzhook::Centre(map_, &lng0, &lat0));
  qt::Drag(MapWindow(), {400, 300}, {300, 300});
  double lng1 = 0, lat1 = 0;
  ASSERT_TRUE(vuzhook::Centre(map_, &lng1, &lat1));
  EXPECT_GT(lng1, lng0) << "dragging left moves the view east";
  EXPECT_NEAR(lat1, lat0, 1e-9);
  POINT before = At(kLng, kLat);
  int zoom = vuzhook::Zoom(map_);
  qt::Wheel(MapWindow(), before.x, before.y, 1);
  EXPECT_EQ(vuzhook::Zoom(map_), zoom + 1);
  POINT after = At(kLng, kLat);
  EXPECT_NEAR(after.x, before.x, 1) << "the point under the cursor stays there";
  EXPECT_NEAR(after.y, before.y, 1);
}

TEST_F(MapTest, ClusteringGroupsNearbyVehicles) {
  for (int key = 1; key <= 50; ++key) PlaceVehicle(key, kLng + 0.0001 * key, kLat + 0.0001 * (key % 7));
  PlaceVehicle(99, kLng + 0.2, kLat);
  ASSERT_EQ(MAP_SetClusterEnable(map_, 0), 0);
  ASSERT_EQ(MAP_UpdateCluster(map_), 0);
  qt::PumpUntilIdle();
  EXPECT_GE(vuzhook::ClusterCount(map_), 1);
  EXPECT_LE(vuzhook::ClusterCount(map_), 4);
  ASSERT_EQ(MAP_SetClusterEnable(map_, 1), 0);
  qt::PumpUntilIdle();
  EXPECT_EQ(vuzhook::ClusterCount(map_), 0);
}

TEST_F(MapTest, ProvincesAndCitiesAreNamedFromTheirZoomsInTheMapLanguage) {
  struct Case {
    int zoom;
    double lng, lat;
    const wchar_t* language;
    std::vector<std::string> shown, hidden;
  } cases[] = {
      {4, 112.3, 31.0, L"zh_CN", {"中国"}, {"湖北省", "武汉"}},
      {5, 112.3, 31.0, L"zh_CN", {"湖北省", "河南省", "武汉"}, {"Hubei", "十堰"}},
      {5, 112.3, 31.0, L"en_US", {"China", "Hubei", "Wuhan"}, {"湖北省"}},
      {8, 114.3, 30.6, L"zh_CN", {"武汉"}, {}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(MAP_FreeMap(map_), 0);
    MAP_InitLangague(c.language);
    wchar_t lng[32], lat[32];
    std::swprintf(lng, 32, L"%f", c.lng);
    std::swprintf(lat, 32, L"%f", c.lat);
    ASSERT_EQ(MAP_InitMap(1, container_, c.zoom, lng, lat, 1, L"default", 0, L"0,1,3,", &map_, 1), 0);
    vuzhook::RenderFrame(map_);
    std::vector<std::string> labels = vuzhook::Labels(map_);
    auto has = [&labels](const std::string& name) {
      return std::find(labels.begin(), labels.end(), name) != labels.end();
    };
    for (const std::string& name : c.shown) EXPECT_TRUE(has(name)) << name << " at zoom " << c.zoom;
    for (const std::string& name : c.hidden) EXPECT_FALSE(has(name)) << name << " at zoom " << c.zoom;
  }
  MAP_InitLangague(L"zh_CN");
}

// A user's marker is named over the basemap: a city whose name would run
// into the marker's gives way; one out of its way keeps its name.
TEST_F(MapTest, CityNamesGiveWayToTheNamesOfMarkers) {
  constexpr double kShenzhenLng = 114.0683, kShenzhenLat = 22.5455;
  struct Case {
    const char* what;
    double markerLng, markerLat;
    bool cityShown;
  } cases[] = {
      {"no marker", 0, 0, true},
      {"a marker on the city", kShenzhenLng, kShenzhenLat, false},
      {"a marker far off", kShenzhenLng - 0.3, kShenzhenLat + 0.2, true},
  };
  MAP_InitLangague(L"en_US");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(MAP_FreeMap(map_), 0);
    ASSERT_EQ(MAP_InitMap(1, container_, 12, std::to_wstring(kShenzhenLng).c_str(),
                          std::to_wstring(kShenzhenLat).c_str(), 1, L"default", 0, L"0,1,3,", &map_, 1),
              0);
    if (c.markerLng != 0) {
      int marker = 0;
      ASSERT_EQ(MAP_InsertMarker(map_, &marker), 0);
      ASSERT_EQ(MAP_UpdateMarker(map_, marker, 1, L"Head office yard", std::to_wstring(c.markerLng).c_str(),
                                 std::to_wstring(c.markerLat).c_str(), 2, L"#E11D48", L"", L""),
                0);
    }
    vuzhook::RenderFrame(map_);
    const std::vector<std::string> labels = vuzhook::Labels(map_);
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "Shenzhen") != labels.end(), c.cityShown);
  }
  MAP_InitLangague(L"zh_CN");
}

// Russia's outline jumps from 180 to -180 degrees at the Bering Strait; drawn
// flat, the jumps filled a band of land across the world at 65-71 degrees.
TEST_F(MapTest, OutlinesAcrossTheAntimeridianLeaveTheOceansOpen) {
  constexpr COLORREF kWater = RGB(0xAA, 0xD3, 0xDF), kLand = RGB(0xF2, 0xEF, 0xE9);
  for (int zoom : {2, 5}) {
    ASSERT_EQ(MAP_FreeMap(map_), 0);
    // The web map's palette; outside China its positions need no conversion.
    ASSERT_EQ(MAP_InitMap(0, container_, zoom, L"4.0", L"65.0", 1, L"default", 0, L"0,1,3,", &map_, 1), 0);
    vuzhook::RenderFrame(map_);
    qt::PumpUntilIdle();
    struct Case {
      double lng, lat;
      COLORREF colour;
    } cases[] = {{2.0, 67.0, kWater}, {0.5, 68.5, kWater}, {9.5, 61.8, kLand}};
    for (const Case& c : cases) {
      POINT at = At(c.lng, c.lat);
      EXPECT_TRUE(Near(qt::PixelAt(MapWindow(), at.x, at.y), c.colour, 8)) << c.lng << "," << c.lat << " zoom " << zoom;
    }
  }
  // The local map draws the same land in its own colours.
  ASSERT_EQ(MAP_FreeMap(map_), 0);
  ASSERT_EQ(MAP_InitMap(1, container_, 5, L"4.0", L"65.0", 1, L"default", 0, L"0,1,3,", &map_, 1), 0);
  vuzhook::RenderFrame(map_);
  qt::PumpUntilIdle();
  const POINT land = At(9.5, 61.8);
  EXPECT_FALSE(Near(qt::PixelAt(MapWindow(), land.x, land.y), kLand, 8));
}

TEST_F(MapTest, TracksDrawTheirPushedPointsAndMarkers) {
  int track = 0;
  ASSERT_EQ(MAP_TKInsertTrack(map_, &track), 0);
  ASSERT_GT(track, 0);
  EXPECT_EQ(MAP_TKSetTrackColor(track, L"FF0000"), 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(MAP_TKPushPoint(track, std::to_wstring(kLng + 0.01 * i).c_str(), std::to_wstring(kLat).c_str()), 0);
  }
  EXPECT_EQ(vuzhook::TrackPointCount(track), 0) << "pushed points wait for DrawPoint";
  EXPECT_EQ(MAP_TKDrawPoint(track), 0);
  EXPECT_EQ(vuzhook::TrackPointCount(track), 5);
  EXPECT_EQ(MAP_TKInsertMarker(track, 999999, 1), 0);
  EXPECT_EQ(MAP_TKUpdateMarker(track, 999999, L"粤B12345", std::to_wstring(kLng).c_str(), std::to_wstring(kLat).c_str(),
                               2, 1, L"", L"ACC on", 1, L"40 km/h", L"2026-01-01 08:00:00"),
            0);
  EXPECT_EQ(MAP_TKSelectMarker(track, -1), 0);
  qt::PumpUntilIdle();
  POINT mid = At(kLng + 0.015, kLat);
  COLORREF red = qt::PixelAt(MapWindow(), mid.x, mid.y);
  EXPECT_GT(GetRValue(red), 200);
  EXPECT_LT(GetGValue(red), 80);
  EXPECT_EQ(MAP_TKDeleteTrack(track), 0);
  EXPECT_EQ(MAP_TKDrawPoint(track), MAP_ERR_HANDLE);
}

// A labelled replay point shows its time and speed beside its icon; an open
// replay tip at the map's edge is moved inside the map, not cut.
TEST_F(MapTest, TrackPointLabelsShowTheirTextsAndTipsStayInsideTheMap) {
  int track = 0;
  ASSERT_EQ(MAP_TKInsertTrack(map_, &track), 0);
  auto darkPixels = [&](POINT from, int width, int height) {
    int dark = 0;
    for (int x = from.x; x < from.x + width; ++x) {
      for (int y = from.y; y < from.y + height; ++y) {
        const COLORREF c = qt::PixelAt(MapWindow(), x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) ++dark;
      }
    }
    return dark;
  };
  const POINT at = At(kLng, kLat);
  const POINT label = {at.x + 12, at.y - 14};
  int dark[2] = {};
  for (const bool texts : {false, true}) {
    SCOPED_TRACE(texts);
    ASSERT_EQ(MAP_TKInsertMarker(track, 7, 3), 0);
    ASSERT_EQ(MAP_TKUpdateMarker(track, 7, L"Bus", std::to_wstring(kLng).c_str(), std::to_wstring(kLat).c_str(), 2, 0,
                                 L"", L"", 0, texts ? L"42 km/h" : L"", texts ? L"2026-01-01 08:00:00" : L""),
              0);
    vuzhook::RenderFrame(map_);
    qt::PumpUntilIdle();
    dark[texts] = darkPixels(label, 110, 28);
  }
  EXPECT_GT(dark[1], dark[0] + 40) << "the time and speed are written beside the icon";
  // A vehicle tip on a point a few pixels from the map's left edge.
  POINT left = At(kLng, kLat);
  double lng = kLng;
  while (left.x > 4) {
    lng -= 0.001;
    left = At(lng, kLat);
  }
  ASSERT_EQ(MAP_TKInsertMarker(track, 999999, 1), 0);
  ASSERT_EQ(MAP_TKUpdateMarker(track, 999999, L"Bus", std::to_wstring(lng).c_str(), std::to_wstring(kLat).c_str(), 2,
                               0, L"", L"ACC on", 1, L"42 km/h", L"2026-01-01 08:00:00"),
            0);
  vuzhook::RenderFrame(map_);
  qt::PumpUntilIdle();
  // The tip's bottom padding, well right of where a centred tip would end.
  const COLORREF panel = qt::PixelAt(MapWindow(), 200, left.y - 22);
  EXPECT_TRUE(Near(panel, RGB(255, 255, 255), 6)) << std::hex << panel;
  // A tip whose place leaves too little room above it under the toolbar
  // opens below the place, not under the toolbar's buttons.
  POINT zoomIn{};
  ASSERT_TRUE(vuzhook::ToolButtonPoint(map_, 13, &zoomIn));
  double lat = kLat;
  POINT high = At(kLng, lat);
  while (high.y > zoomIn.y + 80) {
    lat += 0.0005;
    high = At(kLng, lat);
  }
  ASSERT_EQ(MAP_TKUpdateMarker(track, 999999, L"Bus", std::to_wstring(kLng).c_str(), std::to_wstring(lat).c_str(), 2,
                               0, L"", L"ACC on", 1, L"42 km/h", L"2026-01-01 08:00:00"),
            0);
  vuzhook::RenderFrame(map_);
  qt::PumpUntilIdle();
  const COLORREF under = qt::PixelAt(MapWindow(), high.x, high.y + 40);
  EXPECT_TRUE(Near(under, RGB(255, 255, 255), 6)) << "the tip below its place " << std::hex << under;
  EXPECT_EQ(MAP_TKDeleteTrack(track), 0);
}

// Labels are drawn over the point icons: a neighbour's icon lying where a
// label's time is written leaves the time as dark as without it.
TEST_F(MapTest, TrackPointLabelsLieOverTheNeighboursIcons) {
  int track = 0;
  ASSERT_EQ(MAP_TKInsertTrack(map_, &track), 0);
  const POINT at = At(kLng, kLat);
  double lng = kLng;
  POINT beside = at;
  while (beside.x < at.x + 30) {
    lng += 0.0001;
    beside = At(lng, kLat);
  }
  ASSERT_EQ(MAP_TKInsertMarker(track, 7, 0), 0);
  ASSERT_EQ(MAP_TKUpdateMarker(track, 7, L"Bus", std::to_wstring(kLng).c_str(), std::to_wstring(kLat).c_str(), 2, 0,
                               L"", L"", 0, L"42 km/h", L"2026-01-01 08:00:00"),
            0);
  vuzhook::RenderFrame(map_);
  qt::PumpUntilIdle();
  const auto textPixels = [&] {
    std::vector<COLORREF> pixels;
    for (int x = beside.x - 8; x < beside.x + 8; ++x) {
      for (int y = at.y - 13; y < at.y; ++y) pixels.push_back(qt::PixelAt(MapWindow(), x, y));
    }
    return pixels;
  };
  const std::vector<COLORREF> alone = textPixels();
  ASSERT_EQ(MAP_TKInsertMarker(track, 8, 0), 0);
  ASSERT_EQ(MAP_TKUpdateMarker(track, 8, L"Bus", std::to_wstring(lng).c_str(), std::to_wstring(kLat).c_str(), 2, 0,
                               L"", L"", 0, L"", L""),
            0);
  vuzhook::RenderFrame(map_);
  qt::PumpUntilIdle();
  const std::vector<COLORREF> covered = textPixels();
  int kept = 0, dark = 0;
  for (size_t i = 0; i < alone.size(); ++i) {
    const bool ink = GetRValue(alone[i]) + GetGValue(alone[i]) + GetBValue(alone[i]) < 200;
    if (!ink) continue;
    ++dark;
    if (Near(alone[i], covered[i], 24)) ++kept;
  }
  ASSERT_GT(dark, 5) << "the time is written where the neighbour lies";
  EXPECT_EQ(kept, dark) << "every stroke of the time stays visible";
  EXPECT_EQ(MAP_TKDeleteTrack(track), 0);
}

TEST_F(MapTest, HookRecordsCallsAndScriptsResults) {
  vuzhook::ClearCalls();
  vuzhook::SetResult("MAP_InsertVehicle", 9);
  EXPECT_EQ(MAP_InsertVehicle(map_, 3), 9);
  vuzhook::ClearResults();
  EXPECT_EQ(MAP_ShowToolbar(map_, 4, 0), 0);
  auto calls = vuzhook::Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "MAP_InsertVehicle 3");
  EXPECT_EQ(calls[1], "MAP_ShowToolbar 4 0");
}

}  // namespace

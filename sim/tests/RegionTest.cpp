// The simulated fleet drives on land within its region, and the geocoder names
// one region per point, in the language asked.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "Fleet.h"
#include "Geocoding.h"
#include "Movement.h"
#include "TestDataDir.h"
#include "WorldAtlas.h"

namespace {

using qorvisim::Fleet;
using qorvisim::Geocoding;
using qorvisim::Movement;
using vuzdata::GeoPoint;

// 2026-12-16 on the routes' clock (seconds from 2000-01-01).
constexpr double kRecentDay = 9846 * 86400.0;
// The fleet stays within a city's reach of the region's middle.
constexpr double kRegionMetres = 60000;
constexpr double kRoadStepKm = 0.1;

std::string MapDataFolder() {
  const char* program = std::getenv("QORVI_PROGRAM_DIR");
  return std::string(program != nullptr ? program : ".") + "/MapData";
}

class RegionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(china_.LoadChina(MapDataFolder(), &error)) << error;
    ASSERT_TRUE(geocoding_.Load(MapDataFolder(), &error)) << error;
  }
  // On land: inside one of China's provinces, whose outlines follow the coast.
  static bool OnLand(GeoPoint p) { return china_.Locate(p) >= 0; }
  static bool InRegion(GeoPoint p) {
    return vuzdata::GroundDistance(p, {Movement::CenterLng(), Movement::CenterLat()}) < kRegionMetres;
  }
  struct Answer {
    std::string address, city, country;
  };
  static Answer Ask(GeoPoint p, const char* lang) {
    char query[96];
    std::snprintf(query, sizeof(query), "lng=%.6f&lat=%.6f&lang=%s", p.lng, p.lat, lang);
    std::string json;
    EXPECT_TRUE(geocoding_.Answer(query, &json)) << query;
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    Answer answer;
    if (doc.IsObject() && doc.HasMember("address")) {
      answer = {doc["address"].GetString(), doc["city"].GetString(), doc["country"].GetString()};
    }
    return answer;
  }

  static vuzdata::WorldAtlas china_;
  static Geocoding geocoding_;
};

vuzdata::WorldAtlas RegionTest::china_;
Geocoding RegionTest::geocoding_;

TEST_F(RegionTest, EveryRoadRunsOnLandInTheRegion) {
  int count = 0;
  const qorvisim::Road* roads = Movement::Roads(&count);
  ASSERT_GT(count, 0);
  for (int r = 0; r < count; ++r) {
    for (int n = 1; n < roads[r].count; ++n) {
      const qorvisim::RoadPoint a = roads[r].points[n - 1], b = roads[r].points[n];
      const double km = vuzdata::GroundDistance({a.lng, a.lat}, {b.lng, b.lat}) / 1000;
      const int steps = static_cast<int>(std::ceil(km / kRoadStepKm));
      for (int s = 0; s <= steps; ++s) {
        const GeoPoint p{a.lng + (b.lng - a.lng) * s / steps, a.lat + (b.lat - a.lat) * s / steps};
        ASSERT_TRUE(OnLand(p)) << "road " << r << " leg " << n << " at " << p.lng << "," << p.lat;
        ASSERT_TRUE(InRegion(p)) << "road " << r << " leg " << n;
      }
    }
  }
}

TEST_F(RegionTest, TheFleetIsOnLandAllDay) {
  std::string error;
  const auto shipped = Fleet::Load(std::string(QORVI_TEST_DATA_DIR) + "/../fleets/default.json", &error);
  ASSERT_TRUE(shipped) << error;
  const struct {
    const char* name;
    size_t vehicles;
    uint32_t seed;
  } fleets[] = {{"the shipped fleet", shipped->vehicles.size(), 1},
                {"a generated fleet", Fleet::Generate(500, 7, "pw").vehicles.size(), 7}};
  for (const auto& fleet : fleets) {
    const Movement movement(fleet.seed);
    for (int vehicle = 0; vehicle < static_cast<int>(fleet.vehicles); ++vehicle) {
      for (int hour = 0; hour < 24; hour += 3) {
        const qorvisim::VehicleStatus at = movement.At(vehicle, kRecentDay + hour * 3600 + vehicle);
        ASSERT_TRUE(OnLand({at.lng, at.lat}) && InRegion({at.lng, at.lat}))
            << fleet.name << ": vehicle " << vehicle << " at " << hour << ":00 is at " << at.lng << "," << at.lat;
      }
    }
  }
}

// Along every road, both languages name the same region, China, and the
// Chinese answer holds no Latin letters.
TEST_F(RegionTest, PointsOfTheRegionAnswerOneRegionInTheLanguageAsked) {
  int count = 0;
  const qorvisim::Road* roads = Movement::Roads(&count);
  for (int r = 0; r < count; ++r) {
    for (int n = 0; n < roads[r].count; ++n) {
      const GeoPoint p{roads[r].points[n].lng, roads[r].points[n].lat};
      const Answer zh = Ask(p, "zh"), en = Ask(p, "en");
      EXPECT_EQ(zh.country, "156") << p.lng << "," << p.lat;
      EXPECT_EQ(en.country, "156") << p.lng << "," << p.lat;
      EXPECT_EQ(zh.address.rfind("中国广东", 0), 0u) << zh.address;
      EXPECT_EQ(zh.address.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), std::string::npos)
          << zh.address;
      EXPECT_NE(en.address.find("Guangdong, China"), std::string::npos) << en.address;
    }
  }
}

// The map data names cities, not streets: an answer says how far the point
// lies from its city, so the points along a road read apart.
TEST_F(RegionTest, PointsAlongARoadAnswerApart) {
  int count = 0;
  const qorvisim::Road* roads = Movement::Roads(&count);
  for (int r = 0; r < count; ++r) {
    std::set<std::string> answers;
    for (int n = 0; n < roads[r].count; ++n) {
      answers.insert(Ask({roads[r].points[n].lng, roads[r].points[n].lat}, "en").address);
    }
    EXPECT_GT(answers.size(), static_cast<size_t>(roads[r].count) / 2) << "road " << r;
  }
}

TEST_F(RegionTest, EachAnswerNamesACityOfItsOwnRegion) {
  const struct {
    GeoPoint at;
    const char* lang;
    const char* country;
    const char* address;  // the whole answer
  } cases[] = {
      {{114.0579, 22.5431}, "en", "156", "1.1 km from Shenzhen, Guangdong, China"},
      {{114.0579, 22.5431}, "zh", "156", "中国广东省深圳市，距深圳市1.1公里"},
      {{114.0500, 22.5250}, "en", "156", "3.0 km from Shenzhen, Guangdong, China"},  // a few hundred metres from the border
      // Across the border, with Shenzhen the nearest city of all.
      {{114.0600, 22.5000}, "en", "344", "6.2 km from Yuen Long Kau Hui, Hong Kong"},
      {{114.0600, 22.5000}, "zh", "344", "香港元朗舊墟，距元朗舊墟6.2公里"},
  };
  for (const auto& c : cases) {
    const Answer answer = Ask(c.at, c.lang);
    EXPECT_EQ(answer.country, c.country) << c.address;
    EXPECT_EQ(answer.address, c.address) << c.lang;
  }
}

}  // namespace

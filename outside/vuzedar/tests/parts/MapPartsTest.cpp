#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DrawTool.h"
#include "Geocoder.h"
#include "MapObjects.h"
#include "PopupHtml.h"
#include "WorldAtlas.h"

namespace {

TEST(PopupHtml, KeepsImagesBoldSpansAndLineBreaksOnly) {
  vuz::PopupContent content = vuz::ParsePopupHtml(
      L"<img weight=\"200\" height=\"100\" src=\"C:\\pics\\7.jpg\"/> <br/><span class =\"b\">类别:</span>加油站<br/>"
      L"<span class=\"b\">描述:</span><script>x</script>a &amp; b<br/><span");
  ASSERT_EQ(content.lines.size(), 3u) << "no blank line after the picture";
  EXPECT_EQ(content.lines[0].image, L"C:\\pics\\7.jpg");
  ASSERT_EQ(content.lines[1].runs.size(), 2u);
  EXPECT_TRUE(content.lines[1].runs[0].bold);
  EXPECT_EQ(content.lines[1].runs[0].text, L"类别:");
  EXPECT_FALSE(content.lines[1].runs[1].bold);
  EXPECT_EQ(content.lines[2].runs.back().text, L"xa & b") << "other tags dropped, their text kept";
}

TEST(MapObjects, ParsesColoursAndNumberLists) {
  EXPECT_EQ(vuz::ParseColour(L"FF0000", 0), 0xFFFF0000u);
  EXPECT_EQ(vuz::ParseColour(L"#00ff0080", 0), 0x8000FF00u);
  EXPECT_EQ(vuz::ParseColour(L"#GG0000", 7), 7u);
  std::vector<double> values;
  EXPECT_TRUE(vuz::ParseNumberList(L"116.1,116.2,", &values));
  EXPECT_EQ(values.size(), 2u);
  EXPECT_TRUE(vuz::ParseNumberList(L"", &values));
  EXPECT_TRUE(values.empty());
  EXPECT_FALSE(vuz::ParseNumberList(L"1,,2", &values));
  EXPECT_FALSE(vuz::ParseNumberList(L"1,nan", &values));
}

TEST(MapObjects, AVehiclesTipTextAndBalloonAreClearedApart) {
  vuz::Vehicle vehicle;
  vehicle.SetStatus(L"<span class=\"b\">Speed:</span>40");
  vehicle.SetBalloon(vuz::ParsePopupHtml(L"Depot"));
  vehicle.SetStatus(L"");
  EXPECT_EQ(vehicle.Status(), L"");
  ASSERT_EQ(vehicle.Balloon().lines.size(), 1u) << "clearing the text keeps the balloon";
  vehicle.SetStatus(L"moving");
  vehicle.SetBalloon({});
  EXPECT_EQ(vehicle.Status(), L"moving") << "clearing the balloon keeps the text";
  EXPECT_TRUE(vehicle.Balloon().Empty());
}

TEST(GeoAnswer, MalformedAnswersAreFailures) {
  struct Case {
    const char* json;
    int code;
    const wchar_t* address;
  } cases[] = {
      {"{\"result\":0,\"address\":\"\xE4\xB8\xAD\xE5\x9B\xBD\"}", 0, L"中国"},
      {"{\"result\":1}", MAP_GEO_NOT_FOUND, L""},
      {"{\"result\":7}", MAP_GEO_FAILED, L""},
      {"{\"result\":0}", MAP_GEO_FAILED, L""},
      {"[1,2]", MAP_GEO_FAILED, L""},
      {"{\"result\":\"0\",", MAP_GEO_FAILED, L""},
  };
  for (const Case& c : cases) {
    vuz::GeoAnswer answer = vuz::ParseGeoAnswer(c.json);
    EXPECT_EQ(answer.code, c.code) << c.json;
    EXPECT_EQ(answer.address, c.address) << c.json;
  }
}

TEST(GeoAnswer, NoNestingDepthOverflowsTheStack) {
  constexpr size_t kDepth = 400000;
  const std::string nested = std::string(kDepth, '[') + std::string(kDepth, ']');
  EXPECT_EQ(vuz::ParseGeoAnswer(nested).code, MAP_GEO_FAILED);
  EXPECT_EQ(vuz::ParseGeoAnswer("{\"result\":0,\"city\":" + nested + ",\"address\":\"x\"}").address, L"x")
      << "a deep member beside the address";
}

TEST(WorldAtlas, DecodesTopologyAndLocatesPoints) {
  // Two squares sharing an edge, quantized, the second with a hole.
  const char* topology = R"({"type":"Topology","transform":{"scale":[1,1],"translate":[0,0]},
    "arcs":[[[0,0],[0,10],[10,0]],[[10,0],[0,10]],[[10,0],[-10,0]],[[10,0],[10,0],[0,10],[-10,0]],
            [[13,3],[4,0],[0,4],[-4,0],[0,-4]]],
    "objects":{"countries":{"type":"GeometryCollection","geometries":[
      {"type":"Polygon","id":"156","properties":{"name":"China"},"arcs":[[0,-2,2]]},
      {"type":"Polygon","id":"392","properties":{"name":"Japan"},"arcs":[[-2,3],[4]]},
      {"type":"Polygon","id":"999","arcs":[[77]]}]}}})";
  vuzdata::WorldAtlas atlas;
  std::string error;
  ASSERT_TRUE(atlas.LoadTopology(topology, "countries", &error)) << error;
  ASSERT_TRUE(atlas.LoadNames(R"([["CN","CHN","156"],["JP","JPN","392"]])",
                              R"({"countries":{"CN":"中国","JP":["日本","Japan"]}})", &error));
  ASSERT_EQ(atlas.Features().size(), 2u) << "a geometry with a bad arc is dropped";
  EXPECT_EQ(atlas.Features()[0].nameZh, "中国");
  EXPECT_EQ(atlas.Features()[1].nameZh, "日本");
  EXPECT_EQ(atlas.Locate({5, 5}), 0);
  EXPECT_EQ(atlas.Locate({11, 1}), 1);
  EXPECT_EQ(atlas.Locate({15, 5}), -1) << "inside the hole";
  EXPECT_EQ(atlas.Locate({50, 50}), -1);
  const char* bad[] = {"", "{}", "[]", R"({"arcs":[[["x"]]],"objects":{}})",
                       R"({"transform":{"scale":[1]},"arcs":[],"objects":{}})"};
  for (const char* json : bad) {
    vuzdata::WorldAtlas broken;
    EXPECT_FALSE(broken.LoadTopology(json, "countries", &error)) << json;
  }
}

TEST(WorldAtlas, ReadsProvincesAndPlacesFromGeoJson) {
  // Two provinces side by side, the second given as a MultiPolygon without a
  // label point, and a feature without geometry.
  const char* provinces = R"({"type":"FeatureCollection","features":[
    {"type":"Feature","properties":{"id":"CN-HB","name_en":"Hubei","name_zh":"湖北省","label":[5,5]},
     "geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,10],[0,0]]]}},
    {"type":"Feature","properties":{"id":"CN-AH","name_en":"Anhui","name_zh":""},
     "geometry":{"type":"MultiPolygon","coordinates":[[[[10,0],[20,0],[20,4],[10,4]]]]}},
    {"type":"Feature","properties":{"id":"CN-XX"},"geometry":null}]})";
  const char* cities = R"({"type":"FeatureCollection","features":[
    {"type":"Feature","properties":{"name_en":"Wuhan","name_zh":"武汉","population":10392693},
     "geometry":{"type":"Point","coordinates":[5,5]}},
    {"type":"Feature","properties":{"name_en":"Hefei","name_zh":"","population":5050000},
     "geometry":{"type":"Point","coordinates":[15,2]}},
    {"type":"Feature","properties":{"name_en":"Nowhere"},"geometry":{"type":"Point","coordinates":[500,2]}},
    {"type":"Feature","properties":{"name_zh":"无名"},"geometry":{"type":"Point","coordinates":[1,1]}}]})";
  vuzdata::WorldAtlas atlas;
  std::string error;
  ASSERT_TRUE(atlas.LoadFeatures(provinces, &error)) << error;
  ASSERT_TRUE(atlas.LoadPlaces(cities, &error)) << error;
  ASSERT_EQ(atlas.Features().size(), 2u) << "a feature without geometry is dropped";
  const vuzdata::Feature& hubei = atlas.Features()[0];
  EXPECT_EQ(hubei.id, "CN-HB");
  EXPECT_EQ(hubei.nameZh, "湖北省");
  EXPECT_EQ(hubei.polygons[0].rings[0].size(), 4u) << "the repeated closing position is dropped";
  EXPECT_EQ(atlas.Features()[1].labelPoint.lng, 15) << "no label point: the centre of the outline";
  EXPECT_EQ(atlas.Locate({12, 2}), 1);
  EXPECT_EQ(atlas.Locate({12, 6}), -1);
  ASSERT_EQ(atlas.Places().size(), 2u) << "a place off the globe or without an English name is dropped";
  EXPECT_EQ(atlas.Places()[1].population, 5050000u);
  struct Case {
    vuzdata::GeoPoint at;
    double radius;
    int nearest;
  } cases[] = {
      {{5.1, 5.1}, 100000, 0},
      {{14, 2}, 200000, 1},
      {{12, 3}, 1000000, 1},  // nearer Hefei than Wuhan
      {{14, 2}, 1000, -1},    // nothing within a kilometre
  };
  for (const Case& c : cases) EXPECT_EQ(atlas.Nearest(c.at, c.radius), c.nearest) << c.at.lng << "," << c.at.lat;
  const char* bad[] = {"", "[]", "{}", R"({"features":{}})"};
  for (const char* json : bad) {
    vuzdata::WorldAtlas broken;
    EXPECT_FALSE(broken.LoadFeatures(json, &error)) << json;
    EXPECT_FALSE(broken.LoadPlaces(json, &error)) << json;
  }
  vuzdata::WorldAtlas partly;
  EXPECT_TRUE(partly.LoadFeatures(R"({"features":[{"properties":{},"geometry":{"type":"Polygon",
      "coordinates":[[[0,0],[1,0],["x",1]]]}}]})", &error));
  EXPECT_TRUE(partly.Features().empty()) << "a bad position drops its feature, not the file";
}

TEST(DrawTool, MeasuresLengthsAndAreasOnTheGround) {
  // One degree of longitude along the equator, and a one-degree square there.
  std::vector<vuz::WorldPoint> line = {vuz::Project(0, 0), vuz::Project(1, 0)};
  EXPECT_NEAR(vuz::PathLength(line), 111319.5, 1);
  std::vector<vuz::WorldPoint> square = {vuz::Project(0, 0), vuz::Project(1, 0), vuz::Project(1, 1),
                                         vuz::Project(0, 1)};
  EXPECT_NEAR(vuz::PolygonArea(square) / 1e6, 12391, 30);
}

}  // namespace

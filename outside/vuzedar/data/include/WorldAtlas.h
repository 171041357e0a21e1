// The offline basemap's vector data: country borders and land from a TopoJSON
// topology (Natural Earth via world-atlas), with the countries' names in
// Chinese and English; China's provinces and cities from GeoJSON files. Shared
// by the map library (drawing) and qorvi-sim (reverse geocoding). Read-only
// once loaded, so any thread may use it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vuzdata {

struct GeoPoint {
  double lng;
  double lat;
};

struct Bounds {
  double minLng = 1e9, minLat = 1e9, maxLng = -1e9, maxLat = -1e9;
  void Add(GeoPoint p);
  bool Contains(GeoPoint p) const;
  bool Intersects(const Bounds& other) const;
};

// A ring is closed implicitly; the first ring of a polygon is its outline,
// the rest are holes.
using Ring = std::vector<GeoPoint>;
struct Polygon {
  std::vector<Ring> rings;
  Bounds bounds;
};

struct Feature {
  std::string id;      // ISO 3166 numeric code as the topology gives it, or a province's ISO 3166-2 code
  std::string nameEn;
  std::string nameZh;  // empty when no Chinese name is known
  std::vector<Polygon> polygons;
  Bounds bounds;
  GeoPoint labelPoint{0, 0};  // the data's label point, else the centre of the largest outline
};

struct Place {
  std::string nameEn;
  std::string nameZh;  // empty when no Chinese name is known
  GeoPoint at;
  uint32_t population;
  std::string country;  // ISO 3166 alpha-2 code, empty when not given
};

// Great-circle distance in metres.
double GroundDistance(GeoPoint a, GeoPoint b);

class WorldAtlas {
 public:
  // Parses a topology; `object` names its geometry collection ("countries",
  // "land"). False with a reason for anything malformed; never throws.
  bool LoadTopology(std::string_view json, const char* object, std::string* error);
  // Country names in Chinese: codes.json (alpha-2 to numeric) and a language
  // file {"countries": {"CN": "中国", ...}}.
  bool LoadNames(std::string_view codesJson, std::string_view zhJson, std::string* error);

  // The countries of the program's map data folder: "countries-50m.json",
  // "codes.json" and "zh.json".
  bool LoadCountries(const std::string& folder, std::string* error);

  // A GeoJSON FeatureCollection of Polygon and MultiPolygon features whose
  // properties give "id", "name_en", "name_zh" and maybe "label" [lng, lat].
  bool LoadFeatures(std::string_view json, std::string* error);
  // A GeoJSON FeatureCollection of Point features whose properties give
  // "name_en", "name_zh", "population" and maybe "country".
  bool LoadPlaces(std::string_view json, std::string* error);
  // China's provinces and cities of the program's map data folder:
  // "china-provinces.json" and "china-cities.json".
  bool LoadChina(const std::string& folder, std::string* error);

  const std::vector<Feature>& Features() const { return features_; }
  const std::vector<Place>& Places() const { return places_; }
  // The feature whose polygons hold the point, or -1.
  int Locate(GeoPoint p) const;
  // The place nearest to the point within `maxMetres`, or -1; with `accept`,
  // the nearest of those it accepts.
  int Nearest(GeoPoint p, double maxMetres, const std::function<bool(const Place&)>& accept = nullptr) const;

 private:
  std::vector<Feature> features_;
  std::vector<Place> places_;
};

// Reads a whole file; false when it cannot be read.
bool ReadFile(const std::string& path, std::string* text);

}  // namespace vuzdata

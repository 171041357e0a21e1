// The offline basemap's vector data: country borders and land from a TopoJSON
// topology (Natural Earth via world-atlas), with the countries' names in
// Chinese and English. Shared by the map library (drawing) and qorvi-sim
// (reverse geocoding). Read-only once loaded, so any thread may use it.
#pragma once

#include <cstdint>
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
  std::string id;      // ISO 3166 numeric code as the topology gives it
  std::string nameEn;
  std::string nameZh;  // empty when no Chinese name is known
  std::vector<Polygon> polygons;
  Bounds bounds;
  GeoPoint labelPoint{0, 0};  // centre of the largest outline
};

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

  const std::vector<Feature>& Features() const { return features_; }
  // The feature whose polygons hold the point, or -1.
  int Locate(GeoPoint p) const;

 private:
  std::vector<Feature> features_;
};

// Reads a whole file; false when it cannot be read.
bool ReadFile(const std::string& path, std::string* text);

}  // namespace vuzdata

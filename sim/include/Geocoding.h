// qorvi-sim's reverse geocoding: the country (or region) that holds a point,
// and in China the province and the nearest city, from the same offline data
// as the client's map, in Chinese or English, as the JSON answer of
// GET /geocode.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "WorldAtlas.h"

namespace qorvisim {

// The fields of a query string "a=1&b=2", values as they stand (not decoded).
std::map<std::string, std::string> ParseQuery(std::string_view query);

class Geocoding {
 public:
  // Reads the map data folder; without it every answer is "not found".
  // Without China's provinces and cities, answers name the country alone.
  bool Load(const std::string& folder, std::string* error);
  // The answer to a query "lng=..&lat=..&lang=zh|en"; false for a malformed query.
  bool Answer(std::string_view query, std::string* json) const;

 private:
  // The place names of an answer, in one language; empty where unknown.
  struct Names {
    std::string countryId, country, province, city;
    double cityMetres = 0;  // how far the point lies from the city named
  };
  bool Find(vuzdata::GeoPoint p, bool chinese, Names* names) const;
  const vuzdata::Feature* Country(const std::string& id) const;

  vuzdata::WorldAtlas atlas_;
  vuzdata::WorldAtlas china_;
};

}  // namespace qorvisim

// qorvi-sim's reverse geocoding: the country (or region) that holds a point,
// from the same offline boundary data as the client's map, in Chinese or
// English, as the JSON answer of GET /geocode.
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
  bool Load(const std::string& folder, std::string* error);
  // The answer to a query "lng=..&lat=..&lang=zh|en"; false for a malformed query.
  bool Answer(std::string_view query, std::string* json) const;

 private:
  vuzdata::WorldAtlas atlas_;
};

}  // namespace qorvisim

#include "Geocoding.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace qorvisim {
namespace {

constexpr int kNotFound = 1;
// A city further away than this is not named.
constexpr double kCityRadius = 100000;
constexpr const char* kChina = "156";
// Nearer than this to the named place an address gives no distance.
constexpr double kAtPlaceMetres = 100;
// The regions of the boundary data with cities in China's city list, and the
// country code the city list gives their cities.
constexpr struct {
  const char* region;
  const char* country;
} kCityRegions[] = {{kChina, "CN"}, {"344", "HK"}, {"446", "MO"}, {"158", "TW"}};

const char* CityCountryOf(const std::string& region) {
  for (const auto& entry : kCityRegions) {
    if (region == entry.region) return entry.country;
  }
  return nullptr;
}

const std::string& NameIn(bool chinese, const std::string& zh, const std::string& en) {
  return chinese && !zh.empty() ? zh : en;
}

bool Number(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(*value);
}

}  // namespace

std::map<std::string, std::string> ParseQuery(std::string_view query) {
  std::map<std::string, std::string> values;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    size_t eq = pair.find('=');
    if (eq != std::string_view::npos) values[std::string(pair.substr(0, eq))] = std::string(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return values;
}

bool Geocoding::Load(const std::string& folder, std::string* error) {
  if (!atlas_.LoadCountries(folder, error)) return false;
  std::string chinaError;
  china_.LoadChina(folder, &chinaError);
  return true;
}

const vuzdata::Feature* Geocoding::Country(const std::string& id) const {
  for (const vuzdata::Feature& feature : atlas_.Features()) {
    if (feature.id == id) return &feature;
  }
  return nullptr;
}

bool Geocoding::Find(vuzdata::GeoPoint p, bool chinese, Names* names) const {
  // Provinces are drawn finer than countries: a point in a province is in
  // China wherever the coarser country outlines put it.
  const int province = china_.Locate(p);
  const vuzdata::Feature* region = province >= 0 ? Country(kChina) : nullptr;
  if (region == nullptr) {
    const int country = atlas_.Locate(p);
    if (country >= 0) region = &atlas_.Features()[country];
  }
  if (region == nullptr) return false;
  names->countryId = region->id;
  names->country = NameIn(chinese, region->nameZh, region->nameEn);
  if (province >= 0) {
    const vuzdata::Feature& feature = china_.Features()[province];
    names->province = NameIn(chinese, feature.nameZh, feature.nameEn);
  }
  // The city is one of the same region, named in the language asked.
  const char* cityCountry = CityCountryOf(region->id);
  if (cityCountry == nullptr) return true;
  const int city = china_.Nearest(p, kCityRadius, [&](const vuzdata::Place& place) {
    return place.country == cityCountry && (!chinese || !place.nameZh.empty());
  });
  if (city >= 0) {
    const vuzdata::Place& place = china_.Places()[city];
    names->city = NameIn(chinese, place.nameZh, place.nameEn);
    names->cityMetres = vuzdata::GroundDistance(p, place.at);
  }
  return true;
}

namespace {

// The map data names no streets: an address away from its place says how far
// it is, so that the points of a route read apart. "3.4 km from Shenzhen,
// Guangdong, China" and "中国广东省深圳市，距深圳市3.4公里".
std::string WithDistance(const std::string& address, const std::string& place, double metres, bool chinese) {
  if (place.empty() || metres < kAtPlaceMetres) return address;
  char km[32];
  std::snprintf(km, sizeof(km), "%.1f", metres / 1000);
  return chinese ? address + "，距" + place + km + "公里" : std::string(km) + " km from " + address;
}

}  // namespace

bool Geocoding::Answer(std::string_view query, std::string* json) const {
  auto values = ParseQuery(query);
  double lng = 0, lat = 0;
  if (!Number(values["lng"], &lng) || !Number(values["lat"], &lat) || std::fabs(lng) > 180 || std::fabs(lat) > 90) {
    return false;
  }
  bool chinese = values["lang"] != "en";
  Names names;
  bool found = Find({lng, lat}, chinese, &names);
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  w.Key("result");
  w.Int(found ? 0 : kNotFound);
  if (found) {
    // "中国广东省广州" and "Guangzhou, Guangdong, China"; a name that only
    // repeats the one before it ("北京市", "北京") is left out of the address.
    std::string address = names.country;
    std::string previous = names.country;
    for (const std::string* part : {&names.province, &names.city}) {
      if (part->empty() || previous.rfind(*part, 0) == 0) continue;
      address = chinese ? address + *part : *part + ", " + address;
      previous = *part;
    }
    const std::string& city = !names.city.empty()       ? names.city
                              : !names.province.empty() ? names.province
                                                        : names.country;
    w.Key("address");
    w.String(WithDistance(address, names.city, names.cityMetres, chinese).c_str());
    w.Key("city");
    w.String(city.c_str());
    w.Key("country");
    w.String(names.countryId.c_str());
  }
  w.EndObject();
  json->assign(buffer.GetString(), buffer.GetSize());
  return true;
}

}  // namespace qorvisim

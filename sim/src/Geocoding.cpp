#include "Geocoding.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace qorvisim {
namespace {

constexpr int kNotFound = 1;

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

bool Geocoding::Load(const std::string& folder, std::string* error) { return atlas_.LoadCountries(folder, error); }

bool Geocoding::Answer(std::string_view query, std::string* json) const {
  auto values = ParseQuery(query);
  double lng = 0, lat = 0;
  if (!Number(values["lng"], &lng) || !Number(values["lat"], &lat) || std::fabs(lng) > 180 || std::fabs(lat) > 90) {
    return false;
  }
  bool chinese = values["lang"] != "en";
  int found = atlas_.Locate({lng, lat});
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  if (found < 0) {
    w.Key("result");
    w.Int(kNotFound);
  } else {
    const vuzdata::Feature& feature = atlas_.Features()[found];
    const std::string& name = chinese && !feature.nameZh.empty() ? feature.nameZh : feature.nameEn;
    w.Key("result");
    w.Int(0);
    w.Key("address");
    w.String(name.c_str());
    w.Key("city");
    w.String(name.c_str());
    w.Key("country");
    w.String(feature.id.c_str());
  }
  w.EndObject();
  json->assign(buffer.GetString(), buffer.GetSize());
  return true;
}

}  // namespace qorvisim

#include "WorldAtlas.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace vuzdata {
namespace {

using Arc = std::vector<GeoPoint>;

constexpr size_t kMaxArcs = 1u << 22;
constexpr size_t kMaxPoints = 1u << 24;

bool DecodeArcs(const rapidjson::Value& topology, std::vector<Arc>* arcs, std::string* error) {
  double scale[2] = {1, 1}, translate[2] = {0, 0};
  bool quantized = false;
  auto transform = topology.FindMember("transform");
  if (transform != topology.MemberEnd() && transform->value.IsObject()) {
    const auto& t = transform->value;
    auto s = t.FindMember("scale");
    auto tr = t.FindMember("translate");
    if (s == t.MemberEnd() || tr == t.MemberEnd() || !s->value.IsArray() || !tr->value.IsArray() ||
        s->value.Size() != 2 || tr->value.Size() != 2) {
      *error = "bad transform";
      return false;
    }
    for (int i = 0; i < 2; ++i) {
      if (!s->value[i].IsNumber() || !tr->value[i].IsNumber()) {
        *error = "bad transform";
        return false;
      }
      scale[i] = s->value[i].GetDouble();
      translate[i] = tr->value[i].GetDouble();
    }
    quantized = true;
  }
  auto list = topology.FindMember("arcs");
  if (list == topology.MemberEnd() || !list->value.IsArray() || list->value.Size() > kMaxArcs) {
    *error = "no arcs";
    return false;
  }
  size_t total = 0;
  arcs->reserve(list->value.Size());
  for (const auto& source : list->value.GetArray()) {
    if (!source.IsArray()) {
      *error = "bad arc";
      return false;
    }
    Arc arc;
    arc.reserve(source.Size());
    double x = 0, y = 0;
    for (const auto& position : source.GetArray()) {
      if (!position.IsArray() || position.Size() < 2 || !position[0].IsNumber() || !position[1].IsNumber()) {
        *error = "bad position";
        return false;
      }
      double px = position[0].GetDouble(), py = position[1].GetDouble();
      if (quantized) {
        x += px;
        y += py;
        arc.push_back({x * scale[0] + translate[0], y * scale[1] + translate[1]});
      } else {
        arc.push_back({px, py});
      }
      if (!std::isfinite(arc.back().lng) || !std::isfinite(arc.back().lat)) {
        *error = "position out of range";
        return false;
      }
    }
    total += arc.size();
    if (total > kMaxPoints) {
      *error = "too many points";
      return false;
    }
    arcs->push_back(std::move(arc));
  }
  return true;
}

bool BuildRing(const rapidjson::Value& indexes, const std::vector<Arc>& arcs, Ring* ring) {
  if (!indexes.IsArray()) return false;
  for (const auto& value : indexes.GetArray()) {
    if (!value.IsInt()) return false;
    int index = value.GetInt();
    bool reversed = index < 0;
    size_t arcIndex = reversed ? static_cast<size_t>(~static_cast<int64_t>(index)) : static_cast<size_t>(index);
    if (arcIndex >= arcs.size()) return false;
    const Arc& arc = arcs[arcIndex];
    // Consecutive arcs share their joining point.
    size_t skip = ring->empty() ? 0 : 1;
    if (reversed) {
      for (size_t i = arc.size(); i-- > 0;) {
        if (arc.size() - 1 - i >= skip) ring->push_back(arc[i]);
      }
    } else {
      for (size_t i = skip; i < arc.size(); ++i) ring->push_back(arc[i]);
    }
  }
  return ring->size() >= 3;
}

bool BuildPolygon(const rapidjson::Value& rings, const std::vector<Arc>& arcs, Polygon* polygon) {
  if (!rings.IsArray()) return false;
  for (const auto& indexes : rings.GetArray()) {
    Ring ring;
    if (!BuildRing(indexes, arcs, &ring)) continue;
    for (const GeoPoint& p : ring) polygon->bounds.Add(p);
    polygon->rings.push_back(std::move(ring));
  }
  return !polygon->rings.empty();
}

double RingArea(const Ring& ring) {
  double area = 0;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    area += (ring[j].lng * ring[i].lat - ring[i].lng * ring[j].lat);
  }
  return area / 2;
}

GeoPoint LabelPoint(const Feature& feature) {
  const Ring* best = nullptr;
  double bestArea = -1;
  for (const Polygon& polygon : feature.polygons) {
    double area = std::fabs(RingArea(polygon.rings.front()));
    if (area > bestArea) {
      bestArea = area;
      best = &polygon.rings.front();
    }
  }
  // Longitudes made continuous across the antimeridian (Russia's outline
  // jumps from 180 to -180), so the box is the outline's own.
  Bounds box;
  double shift = 0;
  for (size_t i = 0; i < best->size(); ++i) {
    GeoPoint p = (*best)[i];
    if (i > 0 && p.lng - (*best)[i - 1].lng > 180) shift -= 360;
    if (i > 0 && p.lng - (*best)[i - 1].lng < -180) shift += 360;
    box.Add({p.lng + shift, p.lat});
  }
  double lng = (box.minLng + box.maxLng) / 2;
  if (lng > 180) lng -= 360;
  if (lng < -180) lng += 360;
  return {lng, (box.minLat + box.maxLat) / 2};
}

bool RingHolds(const Ring& ring, GeoPoint p) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const GeoPoint& a = ring[i];
    const GeoPoint& b = ring[j];
    if ((a.lat > p.lat) != (b.lat > p.lat) && p.lng < (b.lng - a.lng) * (p.lat - a.lat) / (b.lat - a.lat) + a.lng) {
      inside = !inside;
    }
  }
  return inside;
}

bool ReadPosition(const rapidjson::Value& position, GeoPoint* p) {
  if (!position.IsArray() || position.Size() < 2 || !position[0].IsNumber() || !position[1].IsNumber()) return false;
  *p = {position[0].GetDouble(), position[1].GetDouble()};
  return std::isfinite(p->lng) && std::isfinite(p->lat) && std::fabs(p->lng) <= 180 && std::fabs(p->lat) <= 90;
}

// GeoJSON rings repeat their first position at the end; ours close implicitly.
bool ReadGeoJsonPolygon(const rapidjson::Value& rings, size_t* total, Polygon* polygon) {
  if (!rings.IsArray()) return false;
  for (const auto& positions : rings.GetArray()) {
    if (!positions.IsArray()) return false;
    Ring ring;
    ring.reserve(positions.Size());
    for (const auto& position : positions.GetArray()) {
      GeoPoint p;
      if (!ReadPosition(position, &p)) return false;
      ring.push_back(p);
    }
    if (ring.size() > 1 && ring.front().lng == ring.back().lng && ring.front().lat == ring.back().lat) ring.pop_back();
    *total += ring.size();
    if (*total > kMaxPoints) return false;
    if (ring.size() < 3) continue;
    for (const GeoPoint& p : ring) polygon->bounds.Add(p);
    polygon->rings.push_back(std::move(ring));
  }
  return !polygon->rings.empty();
}

const rapidjson::Value* GeoJsonFeatures(const rapidjson::Document& doc, std::string* error) {
  if (doc.HasParseError() || !doc.IsObject()) {
    *error = "not a JSON object";
    return nullptr;
  }
  const rapidjson::Value& root = doc;
  auto features = root.FindMember("features");
  if (features == root.MemberEnd() || !features->value.IsArray()) {
    *error = "no features";
    return nullptr;
  }
  return &features->value;
}

std::string Text(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject()) return {};
  auto member = object.FindMember(key);
  if (member == object.MemberEnd()) return {};
  if (member->value.IsString()) return member->value.GetString();
  if (member->value.IsInt()) return std::to_string(member->value.GetInt());
  return {};
}

double Radians(double degrees) { return degrees * M_PI / 180; }

}  // namespace

double GroundDistance(GeoPoint a, GeoPoint b) {
  constexpr double kEarthRadius = 6378137.0;
  double p1 = Radians(a.lat), p2 = Radians(b.lat);
  double dp = p2 - p1, dl = Radians(b.lng - a.lng);
  double h = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

void Bounds::Add(GeoPoint p) {
  minLng = std::min(minLng, p.lng);
  maxLng = std::max(maxLng, p.lng);
  minLat = std::min(minLat, p.lat);
  maxLat = std::max(maxLat, p.lat);
}

bool Bounds::Contains(GeoPoint p) const {
  return p.lng >= minLng && p.lng <= maxLng && p.lat >= minLat && p.lat <= maxLat;
}

bool Bounds::Intersects(const Bounds& other) const {
  return minLng <= other.maxLng && other.minLng <= maxLng && minLat <= other.maxLat && other.minLat <= maxLat;
}

bool WorldAtlas::LoadTopology(std::string_view json, const char* object, std::string* error) {
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  if (doc.HasParseError() || !doc.IsObject()) {
    *error = "not a JSON object";
    return false;
  }
  std::vector<Arc> arcs;
  if (!DecodeArcs(doc, &arcs, error)) return false;
  const rapidjson::Value& root = doc;
  auto objects = root.FindMember("objects");
  if (objects == root.MemberEnd() || !objects->value.IsObject()) {
    *error = "no objects";
    return false;
  }
  auto collection = objects->value.FindMember(object);
  if (collection == objects->value.MemberEnd() || !collection->value.IsObject()) {
    *error = std::string("no object ") + object;
    return false;
  }
  auto geometries = collection->value.FindMember("geometries");
  if (geometries == collection->value.MemberEnd() || !geometries->value.IsArray()) {
    *error = "no geometries";
    return false;
  }
  for (const auto& geometry : geometries->value.GetArray()) {
    if (!geometry.IsObject()) continue;
    std::string type = Text(geometry, "type");
    auto arcsMember = geometry.FindMember("arcs");
    if (arcsMember == geometry.MemberEnd()) continue;
    Feature feature;
    feature.id = Text(geometry, "id");
    auto properties = geometry.FindMember("properties");
    if (properties != geometry.MemberEnd()) feature.nameEn = Text(properties->value, "name");
    if (type == "Polygon") {
      Polygon polygon;
      if (BuildPolygon(arcsMember->value, arcs, &polygon)) feature.polygons.push_back(std::move(polygon));
    } else if (type == "MultiPolygon" && arcsMember->value.IsArray()) {
      for (const auto& rings : arcsMember->value.GetArray()) {
        Polygon polygon;
        if (BuildPolygon(rings, arcs, &polygon)) feature.polygons.push_back(std::move(polygon));
      }
    }
    if (feature.polygons.empty()) continue;
    for (const Polygon& polygon : feature.polygons) {
      feature.bounds.Add({polygon.bounds.minLng, polygon.bounds.minLat});
      feature.bounds.Add({polygon.bounds.maxLng, polygon.bounds.maxLat});
    }
    feature.labelPoint = LabelPoint(feature);
    features_.push_back(std::move(feature));
  }
  return true;
}

bool WorldAtlas::LoadNames(std::string_view codesJson, std::string_view zhJson, std::string* error) {
  rapidjson::Document codes, zh;
  codes.Parse(codesJson.data(), codesJson.size());
  zh.Parse(zhJson.data(), zhJson.size());
  if (codes.HasParseError() || !codes.IsArray() || zh.HasParseError() || !zh.IsObject()) {
    *error = "bad name files";
    return false;
  }
  const rapidjson::Value& languages = zh;
  auto countries = languages.FindMember("countries");
  if (countries == languages.MemberEnd() || !countries->value.IsObject()) {
    *error = "no countries in the language file";
    return false;
  }
  std::map<std::string, std::string> byNumeric;
  for (const auto& row : codes.GetArray()) {
    if (!row.IsArray() || row.Size() < 3 || !row[0].IsString() || !row[2].IsString()) continue;
    auto name = countries->value.FindMember(row[0].GetString());
    if (name == countries->value.MemberEnd()) continue;
    // A country may have several names; the first is the usual one.
    const rapidjson::Value& value = name->value.IsArray() && name->value.Size() > 0 ? name->value[0] : name->value;
    if (value.IsString()) byNumeric[row[2].GetString()] = value.GetString();
  }
  for (Feature& feature : features_) {
    auto found = byNumeric.find(feature.id);
    if (found != byNumeric.end()) feature.nameZh = found->second;
  }
  return true;
}

bool WorldAtlas::LoadCountries(const std::string& folder, std::string* error) {
  std::string topology, codes, zh;
  if (!ReadFile(folder + "/countries-50m.json", &topology) || !ReadFile(folder + "/codes.json", &codes) ||
      !ReadFile(folder + "/zh.json", &zh)) {
    *error = "map data missing in " + folder;
    return false;
  }
  return LoadTopology(topology, "countries", error) && LoadNames(codes, zh, error);
}

bool WorldAtlas::LoadFeatures(std::string_view json, std::string* error) {
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  const rapidjson::Value* features = GeoJsonFeatures(doc, error);
  if (features == nullptr) return false;
  size_t total = 0;
  for (const auto& source : features->GetArray()) {
    if (!source.IsObject()) continue;
    auto geometry = source.FindMember("geometry");
    auto properties = source.FindMember("properties");
    if (geometry == source.MemberEnd() || !geometry->value.IsObject() || properties == source.MemberEnd() ||
        !properties->value.IsObject()) {
      continue;
    }
    auto coordinates = geometry->value.FindMember("coordinates");
    if (coordinates == geometry->value.MemberEnd() || !coordinates->value.IsArray()) continue;
    std::string type = Text(geometry->value, "type");
    Feature feature;
    feature.id = Text(properties->value, "id");
    feature.nameEn = Text(properties->value, "name_en");
    feature.nameZh = Text(properties->value, "name_zh");
    if (type == "Polygon") {
      Polygon polygon;
      if (ReadGeoJsonPolygon(coordinates->value, &total, &polygon)) feature.polygons.push_back(std::move(polygon));
    } else if (type == "MultiPolygon") {
      for (const auto& rings : coordinates->value.GetArray()) {
        Polygon polygon;
        if (ReadGeoJsonPolygon(rings, &total, &polygon)) feature.polygons.push_back(std::move(polygon));
      }
    }
    if (total > kMaxPoints) {
      *error = "too many points";
      return false;
    }
    if (feature.polygons.empty()) continue;
    for (const Polygon& polygon : feature.polygons) {
      feature.bounds.Add({polygon.bounds.minLng, polygon.bounds.minLat});
      feature.bounds.Add({polygon.bounds.maxLng, polygon.bounds.maxLat});
    }
    auto label = properties->value.FindMember("label");
    if (label == properties->value.MemberEnd() || !ReadPosition(label->value, &feature.labelPoint)) {
      feature.labelPoint = LabelPoint(feature);
    }
    features_.push_back(std::move(feature));
  }
  return true;
}

bool WorldAtlas::LoadPlaces(std::string_view json, std::string* error) {
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  const rapidjson::Value* features = GeoJsonFeatures(doc, error);
  if (features == nullptr) return false;
  for (const auto& source : features->GetArray()) {
    if (!source.IsObject()) continue;
    auto geometry = source.FindMember("geometry");
    auto properties = source.FindMember("properties");
    if (geometry == source.MemberEnd() || !geometry->value.IsObject() || properties == source.MemberEnd() ||
        !properties->value.IsObject() || Text(geometry->value, "type") != "Point") {
      continue;
    }
    auto coordinates = geometry->value.FindMember("coordinates");
    Place place{Text(properties->value, "name_en"), Text(properties->value, "name_zh"), {0, 0}, 0,
                Text(properties->value, "country")};
    if (coordinates == geometry->value.MemberEnd() || !ReadPosition(coordinates->value, &place.at) ||
        place.nameEn.empty()) {
      continue;
    }
    auto population = properties->value.FindMember("population");
    if (population != properties->value.MemberEnd() && population->value.IsUint()) {
      place.population = population->value.GetUint();
    }
    places_.push_back(std::move(place));
  }
  return true;
}

bool WorldAtlas::LoadChina(const std::string& folder, std::string* error) {
  std::string provinces, cities;
  if (!ReadFile(folder + "/china-provinces.json", &provinces) || !ReadFile(folder + "/china-cities.json", &cities)) {
    *error = "China's provinces and cities missing in " + folder;
    return false;
  }
  return LoadFeatures(provinces, error) && LoadPlaces(cities, error);
}

int WorldAtlas::Nearest(GeoPoint p, double maxMetres, const std::function<bool(const Place&)>& accept) const {
  int best = -1;
  double bestDistance = maxMetres;
  for (size_t i = 0; i < places_.size(); ++i) {
    if (accept && !accept(places_[i])) continue;
    double distance = GroundDistance(p, places_[i].at);
    if (distance <= bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

int WorldAtlas::Locate(GeoPoint p) const {
  for (size_t i = 0; i < features_.size(); ++i) {
    const Feature& feature = features_[i];
    if (!feature.bounds.Contains(p)) continue;
    for (const Polygon& polygon : feature.polygons) {
      if (!polygon.bounds.Contains(p) || !RingHolds(polygon.rings.front(), p)) continue;
      bool inHole = false;
      for (size_t r = 1; r < polygon.rings.size() && !inHole; ++r) inHole = RingHolds(polygon.rings[r], p);
      if (!inHole) return static_cast<int>(i);
    }
  }
  return -1;
}

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream buffer;
  buffer << file.rdbuf();
  *text = buffer.str();
  return true;
}

}  // namespace vuzdata

// Members of the sim's JSON texts, written through any rapidjson writer.
#pragma once

#include <cstdint>
#include <string>

#include "Fleet.h"
#include "ScramSha256.h"

namespace qorvisim {

template <class Writer>
void Str(Writer& w, const char* name, const std::string& value) {
  w.Key(name);
  // Passing the size keeps a value that holds a zero byte whole, where a bare C string would end
  // at that byte.
  w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

template <class Writer>
void Num(Writer& w, const char* name, int64_t value) {
  w.Key(name);
  w.Int64(value);
}

// The value must be finite: by default rapidjson's writer refuses NaN and infinity, and the key
// would stand without a value.
template <class Writer>
void Real(Writer& w, const char* name, double value) {
  w.Key(name);
  w.Double(value);
}

template <class Writer, class Items>
void StrArray(Writer& w, const char* name, const Items& items) {
  w.Key(name);
  w.StartArray();
  for (const std::string& item : items) w.String(item.c_str(), static_cast<rapidjson::SizeType>(item.size()));
  w.EndArray();
}

// An array member with one object per item, whose members `fill` writes.
template <class Writer, class Items, class Fill>
void ObjectArray(Writer& w, const char* name, const Items& items, Fill fill) {
  w.Key(name);
  w.StartArray();
  for (const auto& item : items) {
    w.StartObject();
    fill(item);
    w.EndObject();
  }
  w.EndArray();
}

template <class Writer>
void MapTabFields(Writer& w, const SimMapTab& tab) {
  Num(w, "id", tab.id);
  Num(w, "type", tab.type);
  Str(w, "name", tab.name);
  Str(w, "color", tab.color);
  Str(w, "text", tab.text);
  Str(w, "lng", tab.lng);
  Str(w, "lat", tab.lat);
  Num(w, "areaType", tab.areaType);
  Num(w, "param", tab.param);
  Num(w, "share", tab.share);
  // A tab of another type has no "number" member at all, so a reader must not expect a zero there.
  if (tab.type == 10) Num(w, "number", tab.number);
  // Attributes go out as Base64 text, which a reader has to decode; an empty value leaves the
  // member out.
  if (!tab.attributes.empty()) Str(w, "attrs", wiroxwire::ScramSha256::Base64Encode(tab.attributes));
}

}  // namespace qorvisim

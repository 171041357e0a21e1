// The header object of one wire message, built member by member.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wiroxwire {

class WireHeader {
 public:
  explicit WireHeader(const char* type);

  WireHeader& Set(const char* name, std::string_view value);
  WireHeader& Set(const char* name, int64_t value);
  WireHeader& SetBool(const char* name, bool value);
  WireHeader& SetList(const char* name, const std::vector<std::string>& values);
  const rapidjson::Value& Value() const { return doc_; }

 private:
  rapidjson::Document doc_;
};

}  // namespace wiroxwire

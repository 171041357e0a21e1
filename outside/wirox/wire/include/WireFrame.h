// One message of the session wire: a JSON header object, optionally followed
// by a line feed and a body of raw bytes (the server's JSON text, a record,
// XML) that crosses unchanged. See docs/wire.md.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wiroxwire {

constexpr int kProtocolVersion = 2;  // 2: pushes in batches
constexpr size_t kMaxHeaderBytes = 64 * 1024;

class WireFrame {
 public:
  // Decodes `frame` into a header object and a body view into `frame`.
  // False with a reason for an empty frame, an over-long or malformed header,
  // a header that is not an object or has no string "type".
  static bool Decode(std::string_view frame, rapidjson::Document* header, std::string_view* body, std::string* error);
  static std::string Encode(const rapidjson::Value& header, std::string_view body = std::string_view());

  // Members read with range checks: a missing, mistyped or out-of-range
  // member gives the fallback.
  static std::string_view String(const rapidjson::Value& object, const char* name);
  static int64_t Int(const rapidjson::Value& object, const char* name, int64_t fallback = 0,
                     int64_t low = INT32_MIN, int64_t high = INT32_MAX);
  static bool Has(const rapidjson::Value& object, const char* name);
};

}  // namespace wiroxwire

// A list of device IDNOs in a message. It crosses as a header member while it
// is short; a longer one would make the header too long for the far end, so
// it crosses as the body instead, one IDNO a line, and the header names the
// member it stands for ("listInBody").
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>
#include <vector>

#include "WireHeader.h"

namespace wiroxwire {

class DeviceList {
 public:
  // The longest list (in bytes of its IDNOs) kept in the header.
  static constexpr size_t kMaxInHeader = 16 * 1024;
  static constexpr size_t kMaxIdnoBytes = 64;

  // Adds `devices` to `header` as `name`, or writes them to `body`.
  static void Put(WireHeader& header, const char* name, const std::vector<std::string>& devices, std::string* body);
  // The list `name` of a message, from its header or its body; entries over
  // 64 bytes and empty lines are left out.
  static std::vector<std::string> Take(const rapidjson::Value& header, const char* name, std::string_view body);
};

}  // namespace wiroxwire

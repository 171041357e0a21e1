#include "JsonRepair.h"

#include <cstring>

namespace {

constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

bool ParseOnce(const char* text, size_t length, rapidjson::Document& document) {
  document.Parse<kParseFlags>(text, length);
  return !document.HasParseError();
}

}  // namespace

bool RepairJsonDevName(std::string& text) {
  static const char kName[] = "\"devName\"";
  const size_t name = text.find(kName);
  if (name == std::string::npos) return false;
  const size_t colon = text.find(':', name);
  const size_t comma = text.find(',', name);
  if (colon == std::string::npos || comma == std::string::npos) return false;
  const size_t open = colon + 1;
  if (comma < 1 || open >= comma - 1) return false;
  const size_t close = comma - 1;
  text[open] = '"';
  text[close] = '"';
  for (size_t i = open + 1; i < close; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"') {
      text[i] = ' ';
    } else if (c < 0x20 || c > 0x7E) {
      text[i] = '?';
    }
  }
  return true;
}

bool ParseJsonWithRepair(const char* text, size_t length, rapidjson::Document& document) {
  if (text == nullptr) return false;
  if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    text += 3;
    length -= 3;
  }
  if (ParseOnce(text, length, document)) return true;
  try {
    std::string repaired(text, length);
    if (!RepairJsonDevName(repaired)) return false;
    return ParseOnce(repaired.data(), repaired.size(), document);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

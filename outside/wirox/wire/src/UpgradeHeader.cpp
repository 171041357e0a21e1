#include "UpgradeHeader.h"

#include <cstring>

namespace wiroxwire {

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'U', 'P'};

bool IsModule(int32_t module) { return module == 1 || module == 3; }

}  // namespace

std::optional<UpgradeHeader> UpgradeHeader::Parse(std::string_view bytes) {
  if (bytes.size() < kBytes || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) return std::nullopt;
  UpgradeHeader header;
  std::memcpy(&header.version, bytes.data() + 4, 4);
  std::memcpy(&header.module, bytes.data() + 8, 4);
  if (header.version != kVersion || !IsModule(header.module)) return std::nullopt;
  const std::string_view text = bytes.substr(12, kTextBytes - 1);
  header.text = std::string(text.substr(0, text.find('\0')));
  return header;
}

std::string UpgradeHeader::Bytes() const {
  std::string bytes(kMagic, sizeof(kMagic));
  bytes.append(reinterpret_cast<const char*>(&version), 4);
  bytes.append(reinterpret_cast<const char*>(&module), 4);
  std::string field = text.substr(0, kTextBytes - 1);
  field.resize(kTextBytes, '\0');
  return bytes + field;
}

}  // namespace wiroxwire

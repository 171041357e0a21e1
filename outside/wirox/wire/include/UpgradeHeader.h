// The header of a device upgrade file: "QVUP", a 32-bit header version (1),
// the 32-bit module (1 or 3) and a 48-byte text, zero terminated; the
// firmware follows. The library reads it for the client's upgrade windows,
// the sim checks it before a device takes an upgrade, and qorvi-sim
// --make-upgrade writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wiroxwire {

struct UpgradeHeader {
  static constexpr size_t kBytes = 60;
  static constexpr size_t kTextBytes = 48;
  static constexpr uint32_t kVersion = 1;

  uint32_t version = kVersion;
  int32_t module = 1;
  std::string text;

  // The header at the start of `bytes`, or nothing when they do not start
  // with a whole one of this version and a known module.
  static std::optional<UpgradeHeader> Parse(std::string_view bytes);
  // The header's 60 bytes; a longer text is cut to 47 bytes.
  std::string Bytes() const;
};

}  // namespace wiroxwire

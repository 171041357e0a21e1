// How registry names and values are written in the registry file (see
// win/registry.h for the layout).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win/base.h"

namespace qw {

struct RegistryValue {
  DWORD type;
  std::vector<BYTE> data;
};

// Key and value names as they stand in the file, and back.
std::wstring EncodeRegistryName(const std::wstring& name);
std::wstring DecodeRegistryName(const std::wstring& text);

std::wstring FormatRegistryValue(const RegistryValue& value);
// A text in none of the typed forms is read as a REG_SZ, as a hand edit would mean it.
RegistryValue ParseRegistryValue(const std::wstring& text);

}  // namespace qw

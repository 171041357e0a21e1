// Process-wide numbers for names (registered messages and clipboard formats),
// one per case-insensitive name, in 0xC000..0xFFFF. Thread-safe.
#pragma once

#include <string>

#include "win/base.h"

namespace qw::user {

class AtomTable {
 public:
  static AtomTable& Instance();
  // 0 for an empty name or when the range is used up.
  ATOM Add(const std::wstring& name);
  std::wstring NameOf(ATOM atom) const;
};

// Case-insensitive comparison of wide names as the window system does it.
bool SameName(const std::wstring& a, const std::wstring& b);

}  // namespace qw::user

// Copies profile answers into a caller's buffer with the Windows truncation
// rules.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "win/base.h"

namespace qw {

// At most size - 1 characters and a NUL; returns the characters copied.
template <class Char>
DWORD CopyToBuffer(const std::basic_string<Char>& text, Char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  const size_t count = std::min<size_t>(text.size(), size - 1);
  text.copy(buffer, count);
  buffer[count] = 0;
  return static_cast<DWORD>(count);
}

// Each item followed by a NUL, then one more NUL. When the list does not fit,
// it is cut to size - 2 characters, still ends in two NULs, and size - 2 is
// returned.
template <class Char>
DWORD CopyListToBuffer(const std::vector<std::basic_string<Char>>& items, Char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size == 1) {
    buffer[0] = 0;
    return 0;
  }
  size_t used = 0;
  for (const auto& item : items) {
    if (used + item.size() + 1 > size - 1) {
      const size_t room = size - 2 - std::min<size_t>(used, size - 2);
      item.copy(buffer + used, std::min(room, item.size()));
      buffer[size - 2] = 0;
      buffer[size - 1] = 0;
      return size - 2;
    }
    item.copy(buffer + used, item.size());
    used += item.size();
    buffer[used++] = 0;
  }
  buffer[used] = 0;
  if (used == 0) buffer[1] = 0;
  return static_cast<DWORD>(used);
}

}  // namespace qw

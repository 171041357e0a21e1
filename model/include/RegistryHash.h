// Hashes of the registries' keys. Text keys take look-ups by string_view, so
// a C string from a record is looked up without making a string.
#pragma once

#include <atlstr.h>

#include <functional>
#include <string>
#include <string_view>

struct TextKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct CStringKeyHash {
  size_t operator()(const CString& text) const {
    return std::hash<std::wstring_view>{}(std::wstring_view(text.GetString(), text.GetLength()));
  }
};

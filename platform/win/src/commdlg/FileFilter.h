// The filter list of a file dialog: "label\0pattern;pattern\0...\0".
#pragma once

#include <string>
#include <vector>

namespace qw::commdlg {

struct FilterEntry {
  std::wstring label;
  std::vector<std::wstring> patterns;
};

class FileFilter {
 public:
  // `list` may be null (every file shows).
  explicit FileFilter(const wchar_t* list);

  const std::vector<FilterEntry>& Entries() const { return entries_; }
  // Whether `name` matches a pattern of entry `index` (0-based); an index
  // outside the list matches every name.
  bool Matches(size_t index, const std::wstring& name) const;

  // Case-insensitive match of '*' and '?' wildcards; "*.*" matches every name.
  static bool WildcardMatch(const std::wstring& pattern, const std::wstring& name);
  static bool HasWildcard(const std::wstring& text);

 private:
  std::vector<FilterEntry> entries_;
};

}  // namespace qw::commdlg

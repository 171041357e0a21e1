/*
 * Turns a double-null-terminated filter list into label and pattern entries and tests file names
 * against them. The constructor walks the list pair by pair and splits each pattern string at its
 * semicolons. Matches then tries the patterns of one entry through WildcardMatch, which hands
 * everything but "*.*" to a recursive matcher.
 */
#include "FileFilter.h"

#include <cwctype>

namespace qw::commdlg {
namespace {

// Cuts at each ';' and trims spaces, so "*.txt; *.md" gives "*.txt" and "*.md". Empty parts are
// dropped. A trailing ';' leaves start equal to the size, where substr still works and yields an
// empty part.
std::vector<std::wstring> SplitPatterns(const std::wstring& text) {
  std::vector<std::wstring> patterns;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find(L';', start);
    std::wstring part = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    while (!part.empty() && part.front() == L' ') part.erase(part.begin());
    while (!part.empty() && part.back() == L' ') part.pop_back();
    if (!part.empty()) patterns.push_back(part);
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return patterns;
}

bool MatchFrom(const std::wstring& pattern, size_t p, const std::wstring& name, size_t n) {
  while (p < pattern.size()) {
    if (pattern[p] == L'*') {
      // The star may swallow nothing or any run up to the whole rest, so each possible tail is
      // tried. For "*.txt" and "a.txt" the tail at 1 matches.
      for (size_t skip = n; skip <= name.size(); ++skip) {
        if (MatchFrom(pattern, p + 1, name, skip)) return true;
      }
      return false;
    }
    if (n >= name.size()) return false;
    if (pattern[p] != L'?' && std::towlower(pattern[p]) != std::towlower(name[n])) return false;
    ++p;
    ++n;
  }
  // A pattern used up before the name is no match; "a?" does not match "abc".
  return n == name.size();
}

}  // namespace

FileFilter::FileFilter(const wchar_t* list) {
  if (!list) return;
  while (*list) {
    FilterEntry entry;
    entry.label = list;
    list += entry.label.size() + 1;
    // A label without its pattern ends the list: the pair is incomplete.
    if (!*list) break;
    const std::wstring patterns = list;
    list += patterns.size() + 1;
    entry.patterns = SplitPatterns(patterns);
    entries_.push_back(std::move(entry));
  }
}

bool FileFilter::Matches(size_t index, const std::wstring& name) const {
  // An entry whose pattern string held only spaces or semicolons has no patterns and shows every
  // file.
  if (index >= entries_.size() || entries_[index].patterns.empty()) return true;
  for (const auto& pattern : entries_[index].patterns) {
    if (WildcardMatch(pattern, name)) return true;
  }
  return false;
}

bool FileFilter::WildcardMatch(const std::wstring& pattern, const std::wstring& name) {
  // Handled apart because the matcher would demand a dot, and "Makefile" must match too.
  if (pattern == L"*.*") return true;
  return MatchFrom(pattern, 0, name, 0);
}

bool FileFilter::HasWildcard(const std::wstring& text) { return text.find_first_of(L"*?") != std::wstring::npos; }

}  // namespace qw::commdlg

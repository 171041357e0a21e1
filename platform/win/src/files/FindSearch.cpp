#include "files/FindSearch.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <vector>

#include "files/FileStatus.h"
#include "qw/Paths.h"
#include "win/codepage.h"

namespace qw {
namespace {

std::wstring Lower(std::wstring text) {
  CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

bool MatchFrom(const wchar_t* pattern, const wchar_t* name) {
  for (; *pattern; ++pattern, ++name) {
    if (*pattern == L'*') {
      while (pattern[1] == L'*') ++pattern;
      for (const wchar_t* rest = name;; ++rest) {
        if (MatchFrom(pattern + 1, rest)) return true;
        if (!*rest) return false;
      }
    }
    if (!*name || (*pattern != L'?' && *pattern != *name)) return false;
  }
  return !*name;
}

bool FillEntry(const std::string& folder, const std::wstring& name, WIN32_FIND_DATAW& data) {
  if (name.size() >= MAX_PATH) return false;
  FileStatus status;
  if (!status.QueryPath(folder + "/" + WideToUtf8(name))) return false;
  std::memset(&data, 0, sizeof(data));
  data.dwFileAttributes = status.Attributes();
  data.ftCreationTime = status.CreationTime();
  data.ftLastAccessTime = status.LastAccessTime();
  data.ftLastWriteTime = status.LastWriteTime();
  data.nFileSizeHigh = static_cast<DWORD>(status.Size() >> 32);
  data.nFileSizeLow = static_cast<DWORD>(status.Size());
  std::wmemcpy(data.cFileName, name.c_str(), name.size() + 1);
  return true;
}

std::vector<std::wstring> ReadNames(DIR* dir, bool withDotEntries) {
  std::vector<std::wstring> names;
  while (dirent* entry = ::readdir(dir)) {
    const bool isDot = std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0;
    if (!isDot || withDotEntries) names.push_back(Utf8ToWide(entry->d_name));
  }
  // "." and ".." first, then the names in case-insensitive order as an NTFS listing gives them.
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    const bool dotA = a == L"." || a == L"..";
    const bool dotB = b == L"." || b == L"..";
    if (dotA != dotB) return dotA;
    return lstrcmpiW(a.c_str(), b.c_str()) < 0;
  });
  return names;
}

// A search for ".dll" files lists the shared libraries "x.so" as "x.dll",
// the name LoadLibrary maps back to the same file.
std::wstring LibraryNameAsDll(const std::wstring& pattern, const std::wstring& name) {
  const auto endsWith = [](const std::wstring& text, const wchar_t* suffix) {
    const size_t n = std::wcslen(suffix);
    return text.size() >= n && ::wcsncasecmp(text.c_str() + text.size() - n, suffix, n) == 0;
  };
  if (!endsWith(pattern, L".dll") || !endsWith(name, L".so")) return name;
  const std::wstring shown = name.substr(0, name.size() - 3) + L".dll";
  return shown.size() < MAX_PATH ? shown : name;
}

}  // namespace

bool FindSearch::Matches(const std::wstring& pattern, const std::wstring& name) {
  const std::wstring effective = pattern == L"*.*" ? L"*" : pattern;
  return MatchFrom(Lower(effective).c_str(), Lower(name).c_str());
}

bool FindSearch::List(const std::string& nativeFolder, const std::wstring& pattern, bool withDotEntries) {
  DIR* dir = ::opendir(nativeFolder.c_str());
  if (!dir) return false;
  const std::vector<std::wstring> names = ReadNames(dir, withDotEntries);
  ::closedir(dir);
  std::lock_guard lock(mutex_);
  for (const std::wstring& name : names) {
    const std::wstring shown = LibraryNameAsDll(pattern, name);
    WIN32_FIND_DATAW data;
    if (Matches(pattern, shown) && FillEntry(nativeFolder, name, data)) {
      std::wmemcpy(data.cFileName, shown.c_str(), shown.size() + 1);
      entries_.push_back(data);
    }
  }
  return true;
}

bool FindSearch::Next(WIN32_FIND_DATAW& data) {
  std::lock_guard lock(mutex_);
  if (entries_.empty()) return false;
  data = entries_.front();
  entries_.pop_front();
  return true;
}

}  // namespace qw

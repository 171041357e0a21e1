/*
 * Reads one folder's entries for display and does the path steps between folders. Listing goes
 * through std::filesystem on a converted native path, while the existence and folder checks use
 * GetFileAttributesW. The path functions work on text alone and accept both '/' and '\' as
 * separators.
 */
#include "FolderListing.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "qw/Paths.h"

namespace qw::commdlg {
namespace {

// A drive prefix is enough: "X:a" counts as absolute as well as "X:\a", so JoinPath returns it
// unchanged.
bool IsAbsolute(const std::wstring& path) {
  if (path.empty()) return false;
  if (path[0] == L'/' || path[0] == L'\\') return true;
  return path.size() >= 2 && path[1] == L':';
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

}  // namespace

std::vector<FolderItem> ListFolder(const std::wstring& folder) {
  std::vector<FolderItem> items;
  std::error_code error;
  std::filesystem::directory_iterator it(qw::ToNativePath(folder), error);
  // The error code forms do not throw. A folder that cannot be opened gives an empty list, and an
  // error on the way ends the loop with the entries read so far.
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::wstring name = qw::Utf8ToWide(it->path().filename().string());
    if (name.empty() || name[0] == L'.') continue;
    // Kept apart from the loop's error so that one entry of unknown kind does not end the listing;
    // it is shown as a file.
    std::error_code kindError;
    items.push_back(FolderItem{name, it->is_directory(kindError)});
  }
  std::sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) {
    if (a.isFolder != b.isFolder) return a.isFolder;
    // Compares character codes, so "Zoo" comes before "apple".
    return a.name < b.name;
  });
  return items;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (IsAbsolute(name) || folder.empty()) return name;
  return IsSeparator(folder.back()) ? folder + name : folder + L'/' + name;
}

// "/a/b/" gives "/a", "/a" gives "/" and "X:\a" gives "X:\". Trailing separators are dropped
// first, or the result would be the same folder again. "X:\" shrinks to "X:", which has no
// separator, so the original text is returned.
std::wstring ParentFolder(const std::wstring& folder) {
  std::wstring path = folder;
  while (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
  const size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return folder;
  if (separator == 0) return path.substr(0, 1);
  if (separator == 2 && path[1] == L':') return path.substr(0, 3);
  return path.substr(0, separator);
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring WorkingFolder() {
  wchar_t buffer[4096]{};
  const DWORD length = GetCurrentDirectoryW(4096, buffer);
  // When the buffer is too small the call returns the size it needs, so a length of 4096 or more
  // means that the buffer holds no path.
  return length > 0 && length < 4096 ? std::wstring(buffer, length) : std::wstring(L"/");
}

}  // namespace qw::commdlg

// The shell's path-string helpers. Both separators are understood; an added
// separator follows the style of the path it joins.
#include <sys/stat.h>

#include <cwchar>
#include <string>
#include <vector>

#include "qw/Paths.h"
#include "shlwapi.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

wchar_t SeparatorFor(const wchar_t* path) {
  return std::wcschr(path, L'/') && !std::wcschr(path, L'\\') ? L'/' : L'\\';
}

bool IsAbsolute(const wchar_t* path) {
  return IsSeparator(path[0]) || (path[0] && path[1] == L':');
}

// Length of the root that a path keeps when its last part is removed: "X:\", "\" or "/".
size_t RootLength(const wchar_t* path) {
  if (path[0] && path[1] == L':') return IsSeparator(path[2]) ? 3 : 2;
  return IsSeparator(path[0]) ? 1 : 0;
}

bool NativeStat(LPCWSTR path, struct stat& st) {
  return path && ::stat(qw::ToNativePath(std::wstring(path)).c_str(), &st) == 0;
}

// Removes "." and ".." parts, as PathCanonicalize does.
std::wstring Canonicalize(const std::wstring& path, wchar_t separator) {
  const size_t root = RootLength(path.c_str());
  std::vector<std::wstring> parts;
  size_t pos = root;
  while (pos <= path.size()) {
    size_t next = pos;
    while (next < path.size() && !IsSeparator(path[next])) ++next;
    const std::wstring part = path.substr(pos, next - pos);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (part != L"." && !(part.empty() && next < path.size())) {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::wstring result = path.substr(0, root);
  for (size_t i = 0; i < parts.size(); ++i) result += (i ? std::wstring(1, separator) : L"") + parts[i];
  return result;
}

}  // namespace

BOOL WINAPI PathFileExistsW(LPCWSTR pszPath) {
  struct stat st;
  return NativeStat(pszPath, st) ? TRUE : FALSE;
}

BOOL WINAPI PathIsDirectoryW(LPCWSTR pszPath) {
  struct stat st;
  return NativeStat(pszPath, st) && S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FALSE;
}

LPWSTR WINAPI PathFindFileNameW(LPCWSTR pszPath) {
  if (!pszPath) return nullptr;
  const wchar_t* name = pszPath;
  for (const wchar_t* p = pszPath; *p; ++p) {
    if ((IsSeparator(*p) || *p == L':') && p[1] && !IsSeparator(p[1])) name = p + 1;
  }
  return const_cast<LPWSTR>(name);
}

LPWSTR WINAPI PathFindExtensionW(LPCWSTR pszPath) {
  if (!pszPath) return nullptr;
  const wchar_t* dot = nullptr;
  const wchar_t* p = pszPath;
  for (; *p; ++p) {
    if (IsSeparator(*p) || *p == L' ') dot = nullptr;
    if (*p == L'.') dot = p;
  }
  return const_cast<LPWSTR>(dot ? dot : p);
}

void WINAPI PathRemoveExtensionW(LPWSTR pszPath) {
  if (pszPath) *PathFindExtensionW(pszPath) = L'\0';
}

BOOL WINAPI PathRenameExtensionW(LPWSTR pszPath, LPCWSTR pszExt) {
  if (!pszPath || !pszExt) return FALSE;
  wchar_t* extension = PathFindExtensionW(pszPath);
  if (static_cast<size_t>(extension - pszPath) + std::wcslen(pszExt) >= MAX_PATH) return FALSE;
  std::wcscpy(extension, pszExt);
  return TRUE;
}

LPWSTR WINAPI PathAddBackslashW(LPWSTR pszPath) {
  if (!pszPath) return nullptr;
  const size_t length = std::wcslen(pszPath);
  if (length == 0 || IsSeparator(pszPath[length - 1])) return pszPath + length;
  if (length + 1 >= MAX_PATH) return nullptr;
  pszPath[length] = SeparatorFor(pszPath);
  pszPath[length + 1] = L'\0';
  return pszPath + length + 1;
}

BOOL WINAPI PathRemoveFileSpecW(LPWSTR pszPath) {
  if (!pszPath) return FALSE;
  const size_t root = RootLength(pszPath);
  size_t end = std::wcslen(pszPath);
  const size_t original = end;
  while (end > root && !IsSeparator(pszPath[end - 1])) --end;
  if (end > root) --end;
  pszPath[end] = L'\0';
  return end != original ? TRUE : FALSE;
}

LPWSTR WINAPI PathCombineW(LPWSTR pszDest, LPCWSTR pszDir, LPCWSTR pszFile) {
  if (!pszDest || (!pszDir && !pszFile)) return nullptr;
  std::wstring joined;
  if (pszFile && IsAbsolute(pszFile)) {
    joined = pszFile;
  } else {
    joined = pszDir ? pszDir : L"";
    const std::wstring file = pszFile ? pszFile : L"";
    if (!joined.empty() && !file.empty() && !IsSeparator(joined.back())) joined += SeparatorFor(joined.c_str());
    joined += file;
  }
  const std::wstring result = Canonicalize(joined, SeparatorFor(joined.c_str()));
  if (result.size() >= MAX_PATH) {
    *pszDest = L'\0';
    return nullptr;
  }
  std::wcscpy(pszDest, result.c_str());
  return pszDest;
}

BOOL WINAPI PathAppendW(LPWSTR pszPath, LPCWSTR pszMore) {
  if (!pszPath || !pszMore) return FALSE;
  while (IsSeparator(*pszMore)) ++pszMore;
  wchar_t combined[MAX_PATH];
  if (!PathCombineW(combined, pszPath, pszMore)) return FALSE;
  std::wcscpy(pszPath, combined);
  return TRUE;
}

DWORD WINAPI PathGetDisplayFormW(LPCWSTR pszPath, LPWSTR pszDisplay, DWORD cchDisplay) {
  if (!pszPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring shown;
  if (*pszPath) {
    shown = qw::Utf8ToWide(qw::ToNativePath(std::wstring(pszPath)));
    // A folder written with its closing separator is shown with one.
    const bool namesFolder = IsSeparator(pszPath[std::wcslen(pszPath) - 1]);
    if (namesFolder && (shown.empty() || shown.back() != L'/')) shown += L'/';
  }
  if (!pszDisplay || shown.size() >= cchDisplay) return static_cast<DWORD>(shown.size() + 1);
  std::wcscpy(pszDisplay, shown.c_str());
  return static_cast<DWORD>(shown.size());
}

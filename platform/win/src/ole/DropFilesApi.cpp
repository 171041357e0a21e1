// The CF_HDROP block: DROPFILES followed by the file names. The block may
// come from another component, so every read stays inside its size.
#include <ole2.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// As an index this value asks for the number of files, so it has to be tested before the range
// check, which would answer 0.
constexpr UINT kCountQuery = 0xFFFFFFFF;

// Converts by explicit length, so no terminator is counted or written. An empty text returns early
// because MultiByteToWideChar fails on length 0.
std::wstring AnsiToWide(const char* text, size_t length) {
  if (length == 0) return {};
  const int count = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  std::wstring wide(static_cast<size_t>(count > 0 ? count : 0), L'\0');
  if (count > 0) MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(), count);
  return wide;
}

// Walks a list of NUL-terminated names that ends at an empty name. With "a\0b\0\0" and `available`
// 5, names start at 0 and 2 and the NUL at 4 stops the loop. `available` counts characters, and a
// last name without a terminator ends where the block ends.
template <typename Char>
std::vector<std::wstring> SplitNames(const Char* names, size_t available) {
  std::vector<std::wstring> files;
  size_t at = 0;
  while (at < available && names[at] != 0) {
    size_t end = at;
    while (end < available && names[end] != 0) ++end;
    if constexpr (sizeof(Char) == sizeof(wchar_t)) {
      files.emplace_back(names + at, names + end);
    } else {
      files.push_back(AnsiToWide(names + at, end - at));
    }
    at = end + 1;
  }
  return files;
}

std::vector<std::wstring> DroppedFiles(HDROP drop) {
  HGLOBAL block = reinterpret_cast<HGLOBAL>(drop);
  const SIZE_T size = block ? GlobalSize(block) : 0;
  if (size < sizeof(DROPFILES)) return {};
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  if (!bytes) return {};
  const auto* header = reinterpret_cast<const DROPFILES*>(bytes);
  std::vector<std::wstring> files;
  // The names must start behind the header and inside the block; otherwise `remaining` would wrap
  // around or the header would be read as text.
  if (header->pFiles >= sizeof(DROPFILES) && header->pFiles < size) {
    const BYTE* names = bytes + header->pFiles;
    const size_t remaining = size - header->pFiles;
    files = header->fWide ? SplitNames(reinterpret_cast<const wchar_t*>(names), remaining / sizeof(wchar_t))
                          : SplitNames(reinterpret_cast<const char*>(names), remaining);
  }
  // The names are already copied into strings, so nothing points into the block after the unlock.
  GlobalUnlock(block);
  return files;
}

}  // namespace

WIN_EXTERN_C_BEGIN

UINT WINAPI DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch) {
  const std::vector<std::wstring> files = DroppedFiles(hDrop);
  if (iFile == kCountQuery) return static_cast<UINT>(files.size());
  if (iFile >= files.size()) return 0;
  const std::wstring& file = files[iFile];
  if (!lpszFile) return static_cast<UINT>(file.size());
  if (cch == 0) return 0;
  // One place is kept for the terminator: a name of 10 characters with `cch` 5 stores 4 and
  // returns 4.
  const size_t count = std::min<size_t>(file.size(), cch - 1);
  file.copy(lpszFile, count);
  lpszFile[count] = L'\0';
  return static_cast<UINT>(count);
}

BOOL WINAPI DragQueryPoint(HDROP hDrop, POINT* ppt) {
  HGLOBAL block = reinterpret_cast<HGLOBAL>(hDrop);
  if (!ppt || !block || GlobalSize(block) < sizeof(DROPFILES)) return FALSE;
  const auto* header = static_cast<const DROPFILES*>(GlobalLock(block));
  if (!header) return FALSE;
  *ppt = header->pt;
  // A point outside the client area is still stored; only the return value tells the two cases
  // apart.
  const BOOL inClient = !header->fNC;
  GlobalUnlock(block);
  return inClient;
}

void WINAPI DragFinish(HDROP hDrop) { GlobalFree(reinterpret_cast<HGLOBAL>(hDrop)); }

WIN_EXTERN_C_END

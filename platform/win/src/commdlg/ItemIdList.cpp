/*
 * Packs a folder path into a shell id list and reads it back. The list is a single item, a 16-bit
 * byte count followed by the null-terminated path, and then a zero count that ends it. MakeIdList
 * and IdListPath must agree on this layout, and SHGetPathFromIDListW is a wrapper around the
 * latter.
 */
#include "ItemIdList.h"

#include <algorithm>
#include <cstring>

namespace qw::commdlg {
namespace {

// Size of an item's count, and also of the zero count that closes the list.
constexpr size_t kHeader = sizeof(USHORT);

}  // namespace

PIDLIST_ABSOLUTE MakeIdList(const std::wstring& path) {
  const size_t itemBytes = kHeader + (path.size() + 1) * sizeof(wchar_t);
  // The count is 16 bits wide and covers itself too; a larger item would be stored with a wrapped
  // length.
  if (itemBytes > 0xFFFF) return nullptr;
  auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(itemBytes + kHeader));
  if (!bytes) return nullptr;
  const USHORT cb = static_cast<USHORT>(itemBytes);
  const USHORT end = 0;
  // Copied bytewise, since the text starts right after the count and need not be aligned for
  // wchar_t.
  std::memcpy(bytes, &cb, kHeader);
  std::memcpy(bytes + kHeader, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  std::memcpy(bytes + itemBytes, &end, kHeader);
  return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

std::optional<std::wstring> IdListPath(PCIDLIST_ABSOLUTE list) {
  if (!list) return std::nullopt;
  const auto* bytes = reinterpret_cast<const BYTE*>(list);
  USHORT cb = 0;
  std::memcpy(&cb, bytes, kHeader);
  // The item needs room for at least a terminator and must hold whole characters. A list with no
  // items has a count of 0 and is refused here as well.
  if (cb < kHeader + sizeof(wchar_t) || (cb - kHeader) % sizeof(wchar_t) != 0) return std::nullopt;
  const size_t chars = (cb - kHeader) / sizeof(wchar_t);
  std::wstring text(chars, L'\0');
  std::memcpy(text.data(), bytes + kHeader, chars * sizeof(wchar_t));
  const size_t terminator = text.find(L'\0');
  // Text without a null inside the item is malformed; otherwise the path ends at the first null.
  if (terminator == std::wstring::npos) return std::nullopt;
  text.resize(terminator);
  return text;
}

}  // namespace qw::commdlg

WIN_EXTERN_C_BEGIN

BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath) {
  if (!pszPath) return FALSE;
  // Emptied before the checks, so the caller finds an empty string after a failure.
  pszPath[0] = L'\0';
  const auto path = qw::commdlg::IdListPath(pidl);
  // The caller's buffer is taken to hold MAX_PATH characters, so the longest path that fits with
  // its null is MAX_PATH - 1.
  if (!path || path->empty() || path->size() >= MAX_PATH) return FALSE;
  std::copy(path->begin(), path->end(), pszPath);
  pszPath[path->size()] = L'\0';
  return TRUE;
}

// Fits the lists of MakeIdList, which come from CoTaskMemAlloc.
void WINAPI ILFree(LPITEMIDLIST pidl) { CoTaskMemFree(pidl); }

WIN_EXTERN_C_END

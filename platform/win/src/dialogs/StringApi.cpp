#include <windows.h>

#include <map>
#include <mutex>
#include <string>

#include "qw/Resources.h"

namespace {

// With no buffer size the caller gets a read-only pointer to the string, so
// each string asked for that way is kept for the life of the program.
LPCWSTR KeptCopy(UINT id, const std::wstring& text) {
  static std::mutex mutex;
  static std::map<UINT, std::wstring> kept;
  std::lock_guard lock(mutex);
  auto& copy = kept[id];
  if (copy != text) copy = text;
  return copy.c_str();
}

}  // namespace

int WINAPI LoadStringW(HINSTANCE, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto text = qw::FindString(uID);
  if (!text) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    if (cchBufferMax > 0) lpBuffer[0] = L'\0';
    return 0;
  }
  if (cchBufferMax == 0) {
    *reinterpret_cast<LPCWSTR*>(lpBuffer) = KeptCopy(uID, *text);
    return static_cast<int>(text->size());
  }
  const int copied = static_cast<int>(std::min<size_t>(text->size(), static_cast<size_t>(cchBufferMax - 1)));
  text->copy(lpBuffer, static_cast<size_t>(copied));
  lpBuffer[copied] = L'\0';
  return copied;
}

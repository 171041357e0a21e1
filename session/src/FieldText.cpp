#include "FieldText.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

CString FieldText(UINT codePage, const char* field, size_t size, size_t maxBytes) {
  const std::string text(field, strnlen(field, size < maxBytes ? size : maxBytes));
  if (text.empty()) return CString();
  const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return CString();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return CString(wide.c_str());
}

}  // namespace

CString AnsiFieldText(const char* field, size_t size, size_t maxBytes) {
  return FieldText(CP_ACP, field, size, maxBytes);
}

CString Utf8FieldText(const char* field, size_t size, size_t maxBytes) {
  return FieldText(CP_UTF8, field, size, maxBytes);
}

/*
 * Turns fixed-size byte fields, which may lack a terminator, into CString, from the system code
 * page or from UTF-8. Reading stops at the first zero byte or at the smaller of size and maxBytes.
 */
#include "FieldText.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

CString FieldText(UINT codePage, const char* field, size_t size, size_t maxBytes) {
  const std::string text(field, strnlen(field, size < maxBytes ? size : maxBytes));
  if (text.empty()) return CString();
  // The first call only measures and the second converts. The source length is passed explicitly,
  // so the result counts no terminator.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return CString();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return CString(wide.c_str());
}

// Without the cast, a signed char such as 0xE4 would be negative and pass as ASCII.
bool IsAscii(const char* text, size_t length) {
  return std::all_of(text, text + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

CString AnsiFieldText(const char* field, size_t size, size_t maxBytes) {
  return FieldText(CP_ACP, field, size, maxBytes);
}

// Most texts the server sends are plain ASCII, which UTF-8 decodes byte for
// byte: widened in place, without the conversion's copies.
CString Utf8FieldText(const char* field, size_t size, size_t maxBytes) {
  const size_t length = strnlen(field, size < maxBytes ? size : maxBytes);
  if (!IsAscii(field, length)) return FieldText(CP_UTF8, field, size, maxBytes);
  CString text;
  if (length == 0) return text;
  wchar_t* wide = text.GetBufferSetLength(static_cast<int>(length));
  for (size_t i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(field[i]);
  text.ReleaseBuffer(static_cast<int>(length));
  return text;
}

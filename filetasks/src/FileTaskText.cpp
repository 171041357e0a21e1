/*
 * Converts between wide strings and byte fields of fixed size, and formats version and time texts.
 * Utf8Field reads a UTF-8 field, and Utf8FieldToAnsi builds on it to rewrite such a field in
 * place; Utf8Cut goes the other way under a byte limit. A failed conversion gives an empty text.
 */
#include "FileTaskText.h"

#include <cstdlib>
#include <cstring>

#include "StringHelpers.h"

std::string Utf8Cut(const CString& text, size_t maxBytes) {
  char* utf8 = nullptr;
  std::string bytes;
  if (UnicodeToUtf8Alloc(text, &utf8) > 0 && utf8 != nullptr) bytes = utf8;
  std::free(utf8);
  if (bytes.size() <= maxBytes) return bytes;
  // Steps back over continuation bytes so that no character is split: two 3-byte characters cut to
  // 4 bytes keep 3.
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  return bytes.substr(0, end);
}

CString Utf8Field(const char* field, size_t size) {
  // A field may fill its whole size without a terminator, so the length is bounded by size.
  const std::string bytes(field, strnlen(field, size));
  wchar_t* wide = nullptr;
  CString text;
  if (Utf8ToUnicodeAlloc(bytes.c_str(), &wide) > 0 && wide != nullptr) text = wide;
  std::free(wide);
  return text;
}

void Utf8FieldToAnsi(char* field, size_t size, size_t maxBytes) {
  const CStringA ansi(Utf8Field(field, size));
  const size_t length = std::min<size_t>(static_cast<size_t>(ansi.GetLength()), std::min(maxBytes, size - 1));
  // The text was read out before this clears the field. At most size - 1 bytes are copied back, so
  // a zero still ends it; size must be at least 1.
  std::memset(field, 0, size);
  std::memcpy(field, ansi.GetString(), length);
}

void SplitVersion(const CString& version, CString* name, CString* number) {
  // The first comma splits: "a,b,c" gives "a" and "b,c".
  const int comma = version.Find(L',');
  *name = comma >= 0 ? version.Left(comma) : version;
  *number = comma >= 0 ? version.Mid(comma + 1) : CString();
}

CString OflTimeText(const SYSTEMTIME& time) {
  CString text;
  text.Format(L"%4d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
              time.wSecond);
  return text;
}

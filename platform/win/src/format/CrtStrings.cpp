// Number conversions, case-insensitive comparisons and bounded copies of the
// Windows C runtime.
#include "win/format.h"

#include <cerrno>
#include <climits>
#include <cwctype>
#include <locale.h>
#include <string>

namespace {

locale_t CLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

template <typename Ch>
Ch FoldAscii(Ch c) {
  return (c >= Ch('A') && c <= Ch('Z')) ? Ch(c - Ch('A') + Ch('a')) : c;
}

template <typename Ch>
Ch UpperAscii(Ch c) {
  return (c >= Ch('a') && c <= Ch('z')) ? Ch(c - Ch('a') + Ch('A')) : c;
}

template <typename Ch>
int CompareNoCase(const Ch* a, const Ch* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    using U = std::make_unsigned_t<Ch>;
    int ca = static_cast<U>(FoldAscii(a[i]));
    int cb = static_cast<U>(FoldAscii(b[i]));
    if (ca != cb || ca == 0) return ca - cb;
  }
  return 0;
}

template <typename Ch>
Ch* ToRadix(uint64_t magnitude, bool negative, Ch* buffer, int radix) {
  if (buffer == nullptr) return nullptr;
  if (radix < 2 || radix > 36) {
    buffer[0] = Ch(0);
    return buffer;
  }
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::basic_string<Ch> text;
  do {
    text.insert(text.begin(), Ch(digits[magnitude % radix]));
    magnitude /= radix;
  } while (magnitude != 0);
  if (negative) text.insert(text.begin(), Ch('-'));
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = Ch(0);
  return buffer;
}

// Signed values are written with a sign only in base 10, as the runtime does.
template <typename Ch>
Ch* SignedToRadix(int64_t value, uint64_t asUnsigned, Ch* buffer, int radix) {
  bool negative = radix == 10 && value < 0;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : asUnsigned;
  return ToRadix(magnitude, negative, buffer, radix);
}

int ClampToInt(long long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

template <typename Ch>
size_t Length(const Ch* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

template <typename Ch>
errno_t CopyN(Ch* dest, size_t size, const Ch* src, size_t count, bool append) {
  if (dest == nullptr || size == 0) return EINVAL;
  size_t start = append ? Length(dest) : 0;
  if (src == nullptr || start >= size) {
    dest[0] = Ch(0);
    return EINVAL;
  }
  size_t length = 0;
  while (length < count && src[length]) ++length;
  size_t room = size - start - 1;
  if (length > room) {
    if (count != _TRUNCATE) {
      dest[0] = Ch(0);
      return ERANGE;
    }
    std::copy(src, src + room, dest + start);
    dest[start + room] = Ch(0);
    return STRUNCATE;
  }
  std::copy(src, src + length, dest + start);
  dest[start + length] = Ch(0);
  return 0;
}

template <typename Ch, typename Fold>
errno_t MapInPlace(Ch* text, size_t size, Fold fold) {
  if (text == nullptr) return EINVAL;
  for (size_t i = 0; i < size && text[i]; ++i) text[i] = fold(text[i]);
  return 0;
}

// Copies [begin, end) into `out` when `out` is given.
void Part(const wchar_t* begin, const wchar_t* end, wchar_t* out) {
  if (out == nullptr) return;
  std::copy(begin, end, out);
  out[end - begin] = 0;
}

}  // namespace

extern "C" {

int _wtoi(const wchar_t* text) { return text ? ClampToInt(std::wcstoll(text, nullptr, 10)) : 0; }
long _wtol(const wchar_t* text) { return _wtoi(text); }
__int64 _wtoi64(const wchar_t* text) { return text ? std::wcstoll(text, nullptr, 10) : 0; }
double _wtof(const wchar_t* text) { return text ? wcstod_l(text, nullptr, CLocale()) : 0.0; }
__int64 _atoi64(const char* text) { return text ? std::strtoll(text, nullptr, 10) : 0; }

wchar_t* _itow(int value, wchar_t* buffer, int radix) {
  return SignedToRadix<wchar_t>(value, static_cast<uint32_t>(value), buffer, radix);
}
errno_t _itow_s(int value, wchar_t* buffer, size_t size, int radix) {
  wchar_t text[40];
  _itow(value, text, radix);
  return wcscpy_s(buffer, size, text);
}
wchar_t* _ltow(long value, wchar_t* buffer, int radix) {
  int32_t value32 = static_cast<int32_t>(value);
  return SignedToRadix<wchar_t>(value32, static_cast<uint32_t>(value32), buffer, radix);
}
wchar_t* _ultow(unsigned long value, wchar_t* buffer, int radix) {
  return ToRadix<wchar_t>(static_cast<uint32_t>(value), false, buffer, radix);
}
wchar_t* _i64tow(__int64 value, wchar_t* buffer, int radix) {
  return SignedToRadix<wchar_t>(value, static_cast<uint64_t>(value), buffer, radix);
}
wchar_t* _ui64tow(UINT64 value, wchar_t* buffer, int radix) { return ToRadix<wchar_t>(value, false, buffer, radix); }
char* _itoa(int value, char* buffer, int radix) {
  return SignedToRadix<char>(value, static_cast<uint32_t>(value), buffer, radix);
}
errno_t _itoa_s(int value, char* buffer, size_t size, int radix) {
  char text[40];
  _itoa(value, text, radix);
  return strcpy_s(buffer, size, text);
}
char* _i64toa(__int64 value, char* buffer, int radix) {
  return SignedToRadix<char>(value, static_cast<uint64_t>(value), buffer, radix);
}

int _wcsicmp(const wchar_t* a, const wchar_t* b) { return CompareNoCase(a, b, SIZE_MAX); }
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count) { return CompareNoCase(a, b, count); }
int _stricmp(const char* a, const char* b) { return CompareNoCase(a, b, SIZE_MAX); }
int _strnicmp(const char* a, const char* b, size_t count) { return CompareNoCase(a, b, count); }

wchar_t* _wcslwr(wchar_t* text) {
  MapInPlace(text, SIZE_MAX, [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}
wchar_t* _wcsupr(wchar_t* text) {
  MapInPlace(text, SIZE_MAX, [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
  return text;
}
errno_t _wcslwr_s(wchar_t* text, size_t size) {
  return MapInPlace(text, size, [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
}
errno_t _wcsupr_s(wchar_t* text, size_t size) {
  return MapInPlace(text, size, [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
}
char* _strlwr(char* text) {
  MapInPlace(text, SIZE_MAX, FoldAscii<char>);
  return text;
}
char* _strupr(char* text) {
  MapInPlace(text, SIZE_MAX, UpperAscii<char>);
  return text;
}

errno_t wcscpy_s(wchar_t* dest, size_t size, const wchar_t* src) { return CopyN(dest, size, src, SIZE_MAX - 1, false); }
errno_t wcsncpy_s(wchar_t* dest, size_t size, const wchar_t* src, size_t count) {
  return CopyN(dest, size, src, count, false);
}
errno_t wcscat_s(wchar_t* dest, size_t size, const wchar_t* src) { return CopyN(dest, size, src, SIZE_MAX - 1, true); }
errno_t wcsncat_s(wchar_t* dest, size_t size, const wchar_t* src, size_t count) {
  return CopyN(dest, size, src, count, true);
}
errno_t strcpy_s(char* dest, size_t size, const char* src) { return CopyN(dest, size, src, SIZE_MAX - 1, false); }
errno_t strncpy_s(char* dest, size_t size, const char* src, size_t count) {
  return CopyN(dest, size, src, count, false);
}
errno_t strcat_s(char* dest, size_t size, const char* src) { return CopyN(dest, size, src, SIZE_MAX - 1, true); }
errno_t strncat_s(char* dest, size_t size, const char* src, size_t count) {
  return CopyN(dest, size, src, count, true);
}

void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext) {
  const wchar_t* p = path ? path : L"";
  const wchar_t* end = p + std::wcslen(p);
  const wchar_t* afterDrive = (end - p >= 2 && p[1] == L':') ? p + 2 : p;
  const wchar_t* lastSlash = nullptr;
  for (const wchar_t* q = afterDrive; q < end; ++q) {
    if (*q == L'\\' || *q == L'/') lastSlash = q;
  }
  const wchar_t* nameStart = lastSlash ? lastSlash + 1 : afterDrive;
  const wchar_t* dot = nullptr;
  for (const wchar_t* q = nameStart; q < end; ++q) {
    if (*q == L'.') dot = q;
  }
  const wchar_t* nameEnd = dot ? dot : end;
  Part(p, afterDrive, drive);
  Part(afterDrive, nameStart, dir);
  Part(nameStart, nameEnd, fname);
  Part(nameEnd, end, ext);
}

void _wmakepath(wchar_t* path, const wchar_t* drive, const wchar_t* dir, const wchar_t* fname, const wchar_t* ext) {
  if (path == nullptr) return;
  std::wstring text;
  if (drive && *drive) {
    text += drive[0];
    text += L':';
  }
  if (dir && *dir) {
    text += dir;
    if (text.back() != L'\\' && text.back() != L'/') text += L'\\';
  }
  if (fname) text += fname;
  if (ext && *ext) {
    if (*ext != L'.') text += L'.';
    text += ext;
  }
  std::copy(text.begin(), text.end(), path);
  path[text.size()] = 0;
}

}  // extern "C"

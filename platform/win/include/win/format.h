// The Windows C runtime's printf family, number conversions and bounded
// string functions, with the Windows rules (see qw/Format.h).
//
// glibc's swprintf/vswprintf keep their standard names and signatures: this
// header does not redefine them, because <cwchar> users in the same program
// (and the standard library itself) rely on them. Code written in the old
// two-argument style calls _swprintf, or swprintf_s with a count.
#pragma once

#include "win/base.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

typedef int errno_t;
#ifndef _TRUNCATE
#define _TRUNCATE ((size_t)-1)
#endif
#ifndef STRUNCATE
#define STRUNCATE 80
#endif

WIN_EXTERN_C_BEGIN

// ---- Formatting ------------------------------------------------------------

// wsprintf writes at most 1024 characters including the terminator.
WINBASEAPI int WINAPIV wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
WINBASEAPI int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
WINBASEAPI int WINAPIV wsprintfA(LPSTR buffer, LPCSTR format, ...);
WINBASEAPI int WINAPI wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);

// The _s forms return -1 and leave an empty buffer when the text does not fit.
WINBASEAPI int swprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, ...);
WINBASEAPI int vswprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, va_list args);
// Unbounded, as the old Windows swprintf without a count.
WINBASEAPI int _swprintf(wchar_t* buffer, const wchar_t* format, ...);
WINBASEAPI int _vswprintf(wchar_t* buffer, const wchar_t* format, va_list args);
// _snwprintf: a terminator only when it fits; -1 when the text was cut.
WINBASEAPI int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...);
WINBASEAPI int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);
// count may be _TRUNCATE: as much as fits, terminated, -1 when cut.
WINBASEAPI int _snwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, ...);
WINBASEAPI int _vsnwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, va_list args);

WINBASEAPI int sprintf_s(char* buffer, size_t size, const char* format, ...);
WINBASEAPI int vsprintf_s(char* buffer, size_t size, const char* format, va_list args);
WINBASEAPI int _snprintf(char* buffer, size_t count, const char* format, ...);
WINBASEAPI int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
WINBASEAPI int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...);
WINBASEAPI int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args);
// The length a format would produce, without the terminator.
WINBASEAPI int _scwprintf(const wchar_t* format, ...);
WINBASEAPI int _vscwprintf(const wchar_t* format, va_list args);
WINBASEAPI int _scprintf(const char* format, ...);
WINBASEAPI int _vscprintf(const char* format, va_list args);

// ---- Numbers (C locale) ----------------------------------------------------

WINBASEAPI int _wtoi(const wchar_t* text);
WINBASEAPI long _wtol(const wchar_t* text);
WINBASEAPI __int64 _wtoi64(const wchar_t* text);
WINBASEAPI double _wtof(const wchar_t* text);
WINBASEAPI __int64 _atoi64(const char* text);
WINBASEAPI wchar_t* _itow(int value, wchar_t* buffer, int radix);
WINBASEAPI errno_t _itow_s(int value, wchar_t* buffer, size_t size, int radix);
WINBASEAPI wchar_t* _ltow(long value, wchar_t* buffer, int radix);
WINBASEAPI wchar_t* _ultow(unsigned long value, wchar_t* buffer, int radix);
WINBASEAPI wchar_t* _i64tow(__int64 value, wchar_t* buffer, int radix);
WINBASEAPI wchar_t* _ui64tow(UINT64 value, wchar_t* buffer, int radix);
WINBASEAPI char* _itoa(int value, char* buffer, int radix);
WINBASEAPI errno_t _itoa_s(int value, char* buffer, size_t size, int radix);
WINBASEAPI char* _i64toa(__int64 value, char* buffer, int radix);

// ---- Strings ---------------------------------------------------------------

// Case-insensitive comparisons fold A-Z only, as the C locale does.
WINBASEAPI int _wcsicmp(const wchar_t* a, const wchar_t* b);
WINBASEAPI int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count);
WINBASEAPI int _stricmp(const char* a, const char* b);
WINBASEAPI int _strnicmp(const char* a, const char* b, size_t count);
WINBASEAPI wchar_t* _wcslwr(wchar_t* text);
WINBASEAPI wchar_t* _wcsupr(wchar_t* text);
WINBASEAPI errno_t _wcslwr_s(wchar_t* text, size_t size);
WINBASEAPI errno_t _wcsupr_s(wchar_t* text, size_t size);
WINBASEAPI char* _strlwr(char* text);
WINBASEAPI char* _strupr(char* text);

// The bounded copies return 0, or an error with an empty destination;
// wcsncpy_s/strncpy_s with _TRUNCATE cut the text and return STRUNCATE.
WINBASEAPI errno_t wcscpy_s(wchar_t* dest, size_t size, const wchar_t* src);
WINBASEAPI errno_t wcsncpy_s(wchar_t* dest, size_t size, const wchar_t* src, size_t count);
WINBASEAPI errno_t wcscat_s(wchar_t* dest, size_t size, const wchar_t* src);
WINBASEAPI errno_t wcsncat_s(wchar_t* dest, size_t size, const wchar_t* src, size_t count);
WINBASEAPI errno_t strcpy_s(char* dest, size_t size, const char* src);
WINBASEAPI errno_t strncpy_s(char* dest, size_t size, const char* src, size_t count);
WINBASEAPI errno_t strcat_s(char* dest, size_t size, const char* src);
WINBASEAPI errno_t strncat_s(char* dest, size_t size, const char* src, size_t count);

#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
WINBASEAPI void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext);
WINBASEAPI void _wmakepath(wchar_t* path, const wchar_t* drive, const wchar_t* dir, const wchar_t* fname,
                           const wchar_t* ext);

WIN_EXTERN_C_END

#ifdef __cplusplus
// The array forms of the _s functions, taking the size from the array.
template <size_t N, typename... Args>
inline int swprintf_s(wchar_t (&buffer)[N], const wchar_t* format, Args... args) {
  return swprintf_s(buffer, N, format, args...);
}
template <size_t N>
inline int vswprintf_s(wchar_t (&buffer)[N], const wchar_t* format, va_list args) {
  return vswprintf_s(buffer, N, format, args);
}
template <size_t N, typename... Args>
inline int _snwprintf_s(wchar_t (&buffer)[N], size_t count, const wchar_t* format, Args... args) {
  return _snwprintf_s(buffer, N, count, format, args...);
}
template <size_t N, typename... Args>
inline int sprintf_s(char (&buffer)[N], const char* format, Args... args) {
  return sprintf_s(buffer, N, format, args...);
}
template <size_t N, typename... Args>
inline int _snprintf_s(char (&buffer)[N], size_t count, const char* format, Args... args) {
  return _snprintf_s(buffer, N, count, format, args...);
}
template <size_t N>
inline errno_t wcscpy_s(wchar_t (&dest)[N], const wchar_t* src) { return wcscpy_s(dest, N, src); }
template <size_t N>
inline errno_t wcsncpy_s(wchar_t (&dest)[N], const wchar_t* src, size_t count) { return wcsncpy_s(dest, N, src, count); }
template <size_t N>
inline errno_t wcscat_s(wchar_t (&dest)[N], const wchar_t* src) { return wcscat_s(dest, N, src); }
template <size_t N>
inline errno_t strcpy_s(char (&dest)[N], const char* src) { return strcpy_s(dest, N, src); }
template <size_t N>
inline errno_t strncpy_s(char (&dest)[N], const char* src, size_t count) { return strncpy_s(dest, N, src, count); }
template <size_t N>
inline errno_t strcat_s(char (&dest)[N], const char* src) { return strcat_s(dest, N, src); }
template <size_t N>
inline errno_t _itow_s(int value, wchar_t (&buffer)[N], int radix) { return _itow_s(value, buffer, N, radix); }
template <size_t N>
inline errno_t _itoa_s(int value, char (&buffer)[N], int radix) { return _itoa_s(value, buffer, N, radix); }
template <size_t N>
inline errno_t _wcslwr_s(wchar_t (&text)[N]) { return _wcslwr_s(text, N); }
template <size_t N>
inline errno_t _wcsupr_s(wchar_t (&text)[N]) { return _wcsupr_s(text, N); }
#endif

// ---- TCHAR names (TCHAR is wchar_t) ----------------------------------------

#define _stprintf _swprintf
#define _stprintf_s swprintf_s
#define _sntprintf _snwprintf
#define _sntprintf_s _snwprintf_s
#define _vstprintf _vswprintf
#define _vstprintf_s vswprintf_s
#define _vsntprintf _vsnwprintf
#define _vsntprintf_s _vsnwprintf_s
#define _sctprintf _scwprintf
#define _vsctprintf _vscwprintf
#define wsprintf wsprintfW
#define wvsprintf wvsprintfW

#define _ttoi _wtoi
#define _tstoi _wtoi
#define _ttol _wtol
#define _tstol _wtol
#define _ttoi64 _wtoi64
#define _tstoi64 _wtoi64
#define _ttof _wtof
#define _tstof _wtof
#define _itot _itow
#define _itot_s _itow_s
#define _ltot _ltow
#define _ultot _ultow
#define _i64tot _i64tow
#define _ui64tot _ui64tow
#define _tcstol wcstol
#define _tcstoul wcstoul
#define _tcstod wcstod
#define _tcstoi64 wcstoll
#define _tcstoui64 wcstoull

#define _tcslen wcslen
#define _tcsnlen wcsnlen
#define _tcscpy wcscpy
#define _tcsncpy wcsncpy
#define _tcscpy_s wcscpy_s
#define _tcsncpy_s wcsncpy_s
#define _tcscat wcscat
#define _tcsncat wcsncat
#define _tcscat_s wcscat_s
#define _tcsncat_s wcsncat_s
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
#define _tcsicmp _wcsicmp
#define _tcsnicmp _wcsnicmp
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _tcsstr wcsstr
#define _tcsspn wcsspn
#define _tcscspn wcscspn
#define _tcspbrk wcspbrk
#define _tcstok_s wcstok
#define _tcsdup wcsdup
#define _wcsdup wcsdup
#define _strdup strdup
#define _tcslwr _wcslwr
#define _tcsupr _wcsupr
#define _tcslwr_s _wcslwr_s
#define _tcsupr_s _wcsupr_s
#define _tcsftime wcsftime
#define _tsplitpath _wsplitpath
#define _tmakepath _wmakepath
#define _istdigit iswdigit
#define _istspace iswspace
#define _istalpha iswalpha
#define _istalnum iswalnum
#define _istxdigit iswxdigit
#define _istupper iswupper
#define _istlower iswlower
#define _totlower towlower
#define _totupper towupper

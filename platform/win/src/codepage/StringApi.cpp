// The lstr and Char string helpers and CompareStringW.
#include <locale.h>
#include <wctype.h>

#include <cstring>
#include <cwchar>
#include <cwctype>

#include "win/codepage.h"

namespace {

// Case mapping needs the Unicode tables; the plain C locale maps ASCII only.
locale_t UnicodeLocale() {
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

wchar_t ToUpper(wchar_t c) { return UnicodeLocale() ? ::towupper_l(c, UnicodeLocale()) : std::towupper(c); }
wchar_t ToLower(wchar_t c) { return UnicodeLocale() ? ::towlower_l(c, UnicodeLocale()) : std::towlower(c); }

int Sign(long value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// Compares two counted texts; -1, 0 or 1.
int CompareCounted(const wchar_t* a, size_t lengthA, const wchar_t* b, size_t lengthB, bool ignoreCase) {
  const size_t common = lengthA < lengthB ? lengthA : lengthB;
  for (size_t i = 0; i < common; ++i) {
    const wchar_t ca = ignoreCase ? ToLower(a[i]) : a[i];
    const wchar_t cb = ignoreCase ? ToLower(b[i]) : b[i];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return Sign(static_cast<long>(lengthA) - static_cast<long>(lengthB));
}

// A Char* pointer whose high bits are zero carries one character, not a text.
bool IsSingleCharacter(const wchar_t* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

template <class Map>
LPWSTR MapText(LPWSTR text, Map map) {
  if (!text) return nullptr;
  if (IsSingleCharacter(text)) {
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(map(static_cast<wchar_t>(reinterpret_cast<uintptr_t>(text)))));
  }
  for (wchar_t* p = text; *p; ++p) *p = map(*p);
  return text;
}

}  // namespace

int WINAPI lstrlenW(LPCWSTR lpString) { return lpString ? static_cast<int>(std::wcslen(lpString)) : 0; }

int WINAPI lstrlenA(LPCSTR lpString) { return lpString ? static_cast<int>(std::strlen(lpString)) : 0; }

LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  return std::wcscpy(lpString1, lpString2);
}

LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  if (!lpString1 || !lpString2 || iMaxLength <= 0) return iMaxLength == 0 ? lpString1 : nullptr;
  int i = 0;
  for (; i < iMaxLength - 1 && lpString2[i]; ++i) lpString1[i] = lpString2[i];
  lpString1[i] = L'\0';
  return lpString1;
}

LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  return std::wcscat(lpString1, lpString2);
}

int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) {
  const wchar_t* a = lpString1 ? lpString1 : L"";
  const wchar_t* b = lpString2 ? lpString2 : L"";
  return CompareCounted(a, std::wcslen(a), b, std::wcslen(b), false);
}

int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) {
  const wchar_t* a = lpString1 ? lpString1 : L"";
  const wchar_t* b = lpString2 ? lpString2 : L"";
  return CompareCounted(a, std::wcslen(a), b, std::wcslen(b), true);
}

LPWSTR WINAPI CharUpperW(LPWSTR lpsz) { return MapText(lpsz, ToUpper); }

LPWSTR WINAPI CharLowerW(LPWSTR lpsz) { return MapText(lpsz, ToLower); }

DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) {
  if (!lpsz) return 0;
  for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = ToUpper(lpsz[i]);
  return cchLength;
}

DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) {
  if (!lpsz) return 0;
  for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = ToLower(lpsz[i]);
  return cchLength;
}

LPWSTR WINAPI CharNextW(LPCWSTR lpsz) {
  if (!lpsz) return nullptr;
  return const_cast<LPWSTR>(*lpsz ? lpsz + 1 : lpsz);
}

LPWSTR WINAPI CharPrevW(LPCWSTR lpszStart, LPCWSTR lpszCurrent) {
  return const_cast<LPWSTR>(lpszCurrent > lpszStart ? lpszCurrent - 1 : lpszStart);
}

int WINAPI CompareStringW(LCID Locale, DWORD dwCmpFlags, PCWSTR lpString1, int cchCount1, PCWSTR lpString2,
                          int cchCount2) {
  if (!lpString1 || !lpString2 || cchCount1 < -1 || cchCount2 < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t length1 = cchCount1 == -1 ? std::wcslen(lpString1) : static_cast<size_t>(cchCount1);
  const size_t length2 = cchCount2 == -1 ? std::wcslen(lpString2) : static_cast<size_t>(cchCount2);
  const bool ignoreCase = (dwCmpFlags & (NORM_IGNORECASE | LINGUISTIC_IGNORECASE)) != 0;
  return CompareCounted(lpString1, length1, lpString2, length2, ignoreCase) + 2;
}

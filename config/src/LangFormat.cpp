#include "LangFormat.h"

#include <cwchar>

namespace {

bool IsFlagOrDigit(wchar_t c) { return std::wcschr(L"-+ #0123456789.", c) != nullptr; }

// Reads a length prefix and reports whether it makes an integer 64-bit.
const wchar_t* SkipLength(const wchar_t* p, bool& wide64) {
  wide64 = false;
  if (std::wcsncmp(p, L"I64", 3) == 0) {
    wide64 = true;
    return p + 3;
  }
  if (std::wcsncmp(p, L"I32", 3) == 0) return p + 3;
  if (std::wcsncmp(p, L"ll", 2) == 0) {
    wide64 = true;
    return p + 2;
  }
  if (*p == L'l' || *p == L'h' || *p == L'w' || *p == L'L') return p + 1;
  return p;
}

wchar_t ConversionClass(wchar_t c, bool wide64) {
  if (std::wcschr(L"diuoxX", c) != nullptr) return wide64 ? L'D' : L'd';
  if (std::wcschr(L"eEfgGaA", c) != nullptr) return L'f';
  if (c == L'c' || c == L'C') return L'c';
  if (c == L's') return L's';
  if (c == L'S') return L'S';
  if (c == L'p') return L'p';
  return 0;
}

}  // namespace

bool GetFormatConversions(LPCTSTR format, CString& conversions) {
  conversions.Empty();
  for (const wchar_t* p = format; *p != 0; ++p) {
    if (*p != L'%') continue;
    ++p;
    if (*p == L'%') continue;
    while (*p != 0 && IsFlagOrDigit(*p)) ++p;
    bool wide64 = false;
    p = SkipLength(p, wide64);
    const wchar_t kind = (*p == 0) ? 0 : ConversionClass(*p, wide64);
    if (kind == 0) return false;
    conversions.AppendChar(kind);
  }
  return true;
}

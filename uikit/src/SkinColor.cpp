#include "SkinColor.h"

#include <cwchar>

namespace {

int PieceValue(const CString& piece) {
  const double value = std::wcstod(piece.GetString(), nullptr);
  // Past the range of a 64-bit integer (or not a number) the piece reads 0.
  constexpr double kLimit = 9223372036854775808.0;
  if (!(value > -kLimit && value < kLimit)) return 0;
  return static_cast<int>(static_cast<long long>(value) & 0xFF);
}

}  // namespace

COLORREF ParseSkinColor(LPCTSTR text) {
  int parts[3] = {0, 0, 0};
  const CString all(text ? text : L"");
  int start = 0;
  for (int index = 0; index < 3 && start <= all.GetLength(); ++index) {
    int comma = all.Find(L',', start);
    if (comma < 0) comma = all.GetLength();
    parts[index] = PieceValue(all.Mid(start, comma - start));
    start = comma + 1;
  }
  return RGB(parts[0], parts[1], parts[2]);
}

COLORREF ReadSkinColor(LPCTSTR iniPath, LPCTSTR key, COLORREF defaultColor) {
  CString fallback;
  fallback.Format(L"%d,%d,%d", GetRValue(defaultColor), GetGValue(defaultColor), GetBValue(defaultColor));
  TCHAR value[64] = {};
  GetPrivateProfileString(L"COLOR", key, fallback, value, 64, iniPath);
  return ParseSkinColor(value);
}

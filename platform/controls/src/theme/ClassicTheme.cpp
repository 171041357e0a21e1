// The visual-styles functions of a system that only draws the classic look.
#include <uxtheme.h>

WIN_EXTERN_C_BEGIN

BOOL WINAPI IsThemeActive(void) { return FALSE; }

BOOL WINAPI IsAppThemed(void) { return FALSE; }

// A null handle is the documented sign that no theme applies, on which callers draw the classic
// look themselves.
HTHEME WINAPI OpenThemeData(HWND, LPCWSTR) { return nullptr; }

// OpenThemeData hands out only null, so any other handle is an error.
HRESULT WINAPI CloseThemeData(HTHEME hTheme) { return hTheme ? E_FAIL : S_OK; }

HRESULT WINAPI DrawThemeBackground(HTHEME, HDC, int, int, LPCRECT, LPCRECT) { return E_FAIL; }

HRESULT WINAPI GetThemeColor(HTHEME, int, int, int, COLORREF*) { return E_FAIL; }

HRESULT WINAPI GetCurrentThemeName(LPWSTR pszThemeFileName, int cchMaxNameChars, LPWSTR pszColorBuff,
                                   int cchMaxColorChars, LPWSTR pszSizeBuff, int cchMaxSizeChars) {
  // Each buffer with room is emptied, so a caller that ignores the failure still reads a
  // terminated string.
  if (pszThemeFileName && cchMaxNameChars > 0) pszThemeFileName[0] = L'\0';
  if (pszColorBuff && cchMaxColorChars > 0) pszColorBuff[0] = L'\0';
  if (pszSizeBuff && cchMaxSizeChars > 0) pszSizeBuff[0] = L'\0';
  return E_FAIL;
}

HRESULT WINAPI SetWindowTheme(HWND, LPCWSTR, LPCWSTR) { return S_OK; }

WIN_EXTERN_C_END

// Visual styles. The platform always draws the classic look: no theme is
// active, none opens, and every theme query fails so callers take their
// classic drawing path.
#pragma once

#include <windows.h>

typedef HANDLE HTHEME;

WIN_EXTERN_C_BEGIN

WINBASEAPI BOOL WINAPI IsThemeActive(void);
WINBASEAPI BOOL WINAPI IsAppThemed(void);
WINBASEAPI HTHEME WINAPI OpenThemeData(HWND hwnd, LPCWSTR pszClassList);
WINBASEAPI HRESULT WINAPI CloseThemeData(HTHEME hTheme);
WINBASEAPI HRESULT WINAPI DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCRECT pRect,
                                              LPCRECT pClipRect);
WINBASEAPI HRESULT WINAPI GetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId, COLORREF* pColor);
WINBASEAPI HRESULT WINAPI GetCurrentThemeName(LPWSTR pszThemeFileName, int cchMaxNameChars, LPWSTR pszColorBuff,
                                              int cchMaxColorChars, LPWSTR pszSizeBuff, int cchMaxSizeChars);
WINBASEAPI HRESULT WINAPI SetWindowTheme(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList);

WIN_EXTERN_C_END

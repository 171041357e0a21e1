// CThemeAccess: the visual-styles functions reached through "UxTheme.dll"
// loaded by name, each found on first use and replaced by a function that
// reports failure when the library or the export is missing; and IsThemed,
// which tells once per process whether the XP visual style is in force.
#pragma once

#include <uxtheme.h>

class CThemeAccess {
 public:
  static CThemeAccess& Instance();

  HTHEME OpenThemeData(HWND hwnd, LPCWSTR classList);
  HRESULT CloseThemeData(HTHEME theme);
  // The clip rectangle is always null: themed drawing never clips.
  HRESULT DrawThemeBackground(HTHEME theme, HDC hdc, int partId, int stateId, const RECT* rect);
  HRESULT GetThemeColor(HTHEME theme, int partId, int stateId, int propId, COLORREF* color);
  BOOL IsAppThemed();
  BOOL IsThemeActive();
  HRESULT GetCurrentThemeName(LPWSTR themeFile, int themeFileLength, LPWSTR colorScheme, int colorSchemeLength);
  // 1 when comctl32 is 6.0 and an XP colour scheme of the visual style is in force.
  int IsThemed();

  // The rule of IsThemed from what it probed.
  static int ThemedAnswer(DWORD major, DWORD minor, HRESULT themeNameResult, LPCWSTR colorScheme, BOOL appThemed,
                          BOOL haveThemeLibrary);

  ~CThemeAccess();
  CThemeAccess(const CThemeAccess&) = delete;
  CThemeAccess& operator=(const CThemeAccess&) = delete;

 private:
  CThemeAccess();

  HMODULE m_hThemeDll = nullptr;
};

#include "ThemeAccess.h"

#include <atomic>
#include <cwchar>

namespace {

using OpenThemeDataFn = HTHEME(WINAPI*)(HWND, LPCWSTR);
using CloseThemeDataFn = HRESULT(WINAPI*)(HTHEME);
using DrawThemeBackgroundFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, LPCRECT);
using GetThemeColorFn = HRESULT(WINAPI*)(HTHEME, int, int, int, COLORREF*);
using BoolFn = BOOL(WINAPI*)();
using GetCurrentThemeNameFn = HRESULT(WINAPI*)(LPWSTR, int, LPWSTR, int, LPWSTR, int);

HTHEME WINAPI NoOpenThemeData(HWND, LPCWSTR) { return nullptr; }
HRESULT WINAPI NoCloseThemeData(HTHEME) { return E_FAIL; }
HRESULT WINAPI NoDrawThemeBackground(HTHEME, HDC, int, int, LPCRECT, LPCRECT) { return E_FAIL; }
HRESULT WINAPI NoGetThemeColor(HTHEME, int, int, int, COLORREF*) { return E_FAIL; }
BOOL WINAPI NoBool() { return FALSE; }
HRESULT WINAPI NoGetCurrentThemeName(LPWSTR, int, LPWSTR, int, LPWSTR, int) { return E_FAIL; }

std::atomic<OpenThemeDataFn> g_openThemeData{nullptr};
std::atomic<CloseThemeDataFn> g_closeThemeData{nullptr};
std::atomic<DrawThemeBackgroundFn> g_drawThemeBackground{nullptr};
std::atomic<GetThemeColorFn> g_getThemeColor{nullptr};
std::atomic<BoolFn> g_isAppThemed{nullptr};
std::atomic<BoolFn> g_isThemeActive{nullptr};
std::atomic<GetCurrentThemeNameFn> g_getCurrentThemeName{nullptr};
std::atomic<int> g_themed{-1};

template <class Fn>
Fn Slot(std::atomic<Fn>& slot, HMODULE module, const char* name, Fn fallback) {
  Fn fn = slot.load();
  if (fn) return fn;
  fn = module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
  if (!fn) fn = fallback;
  slot.store(fn);
  return fn;
}

// Made during static initialisation, before the application starts.
const CThemeAccess& g_themeAccess = CThemeAccess::Instance();

}  // namespace

CThemeAccess& CThemeAccess::Instance() {
  static CThemeAccess access;
  return access;
}

CThemeAccess::CThemeAccess() : m_hThemeDll(LoadLibraryW(L"UxTheme.dll")) {}

CThemeAccess::~CThemeAccess() {
  if (m_hThemeDll) FreeLibrary(m_hThemeDll);
  m_hThemeDll = nullptr;
}

HTHEME CThemeAccess::OpenThemeData(HWND hwnd, LPCWSTR classList) {
  return Slot(g_openThemeData, m_hThemeDll, "OpenThemeData", &NoOpenThemeData)(hwnd, classList);
}

HRESULT CThemeAccess::CloseThemeData(HTHEME theme) {
  return Slot(g_closeThemeData, m_hThemeDll, "CloseThemeData", &NoCloseThemeData)(theme);
}

HRESULT CThemeAccess::DrawThemeBackground(HTHEME theme, HDC hdc, int partId, int stateId, const RECT* rect) {
  return Slot(g_drawThemeBackground, m_hThemeDll, "DrawThemeBackground", &NoDrawThemeBackground)(
      theme, hdc, partId, stateId, rect, nullptr);
}

HRESULT CThemeAccess::GetThemeColor(HTHEME theme, int partId, int stateId, int propId, COLORREF* color) {
  return Slot(g_getThemeColor, m_hThemeDll, "GetThemeColor", &NoGetThemeColor)(theme, partId, stateId, propId, color);
}

BOOL CThemeAccess::IsAppThemed() { return Slot(g_isAppThemed, m_hThemeDll, "IsAppThemed", &NoBool)(); }

BOOL CThemeAccess::IsThemeActive() { return Slot(g_isThemeActive, m_hThemeDll, "IsThemeActive", &NoBool)(); }

HRESULT CThemeAccess::GetCurrentThemeName(LPWSTR themeFile, int themeFileLength, LPWSTR colorScheme,
                                          int colorSchemeLength) {
  return Slot(g_getCurrentThemeName, m_hThemeDll, "GetCurrentThemeName", &NoGetCurrentThemeName)(
      themeFile, themeFileLength, colorScheme, colorSchemeLength, nullptr, 0);
}

int CThemeAccess::ThemedAnswer(DWORD major, DWORD minor, HRESULT themeNameResult, LPCWSTR colorScheme,
                               BOOL appThemed, BOOL haveThemeLibrary) {
  if (major != 6 || minor != 0 || themeNameResult != S_OK || !colorScheme) return 0;
  const bool xpScheme = _wcsicmp(colorScheme, L"normalcolor") == 0 || _wcsicmp(colorScheme, L"homestead") == 0 ||
                        _wcsicmp(colorScheme, L"metallic") == 0;
  return (xpScheme && appThemed && haveThemeLibrary) ? 1 : 0;
}

int CThemeAccess::IsThemed() {
  const int known = g_themed.load();
  if (known != -1) return known;
  DLLVERSIONINFO version{};
  version.cbSize = sizeof(version);
  if (HMODULE controls = LoadLibraryW(L"comctl32.dll")) {
    if (auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(
            reinterpret_cast<void*>(GetProcAddress(controls, "DllGetVersion")))) {
      getVersion(&version);
    }
    FreeLibrary(controls);
  }
  int answer = 0;
  if (version.dwMajorVersion == 6 && version.dwMinorVersion == 0) {
    wchar_t themeFile[256] = {}, colorScheme[256] = {};
    const HRESULT named = GetCurrentThemeName(themeFile, 255, colorScheme, 255);
    answer = ThemedAnswer(6, 0, named, colorScheme, named == S_OK && IsAppThemed(), m_hThemeDll != nullptr);
  }
  g_themed.store(answer);
  return answer;
}

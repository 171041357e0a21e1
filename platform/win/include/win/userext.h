// Smaller parts of the user and GDI interfaces: class values, the system menu,
// per-pixel-alpha layered windows, palettes, keyboard layouts and the version
// of the common controls.
#pragma once

#include "win/base.h"
#include "win/format.h"
#include "win/gdi.h"

#define GCL_STYLE (-26)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCL_CBWNDEXTRA (-18)

#define WM_INPUTLANGCHANGEREQUEST 0x0050
#define WM_INPUTLANGCHANGE 0x0051
#define INPUTLANGCHANGE_SYSCHARSET 0x0001
#define INPUTLANGCHANGE_FORWARD 0x0002
#define INPUTLANGCHANGE_BACKWARD 0x0004

#define HKL_PREV 0
#define HKL_NEXT 1
#define KLF_ACTIVATE 0x00000001
#define KLF_SETFORPROCESS 0x00000100

DECLARE_HANDLE(HKL);

typedef struct _DllVersionInfo {
  DWORD cbSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformID;
} DLLVERSIONINFO;
#define DLLVER_PLATFORM_WINDOWS 0x00000001
#define DLLVER_PLATFORM_NT 0x00000002
typedef HRESULT(CALLBACK* DLLGETVERSIONPROC)(DLLVERSIONINFO*);

WIN_EXTERN_C_BEGIN

WINBASEAPI ULONG_PTR WINAPI GetClassLongPtrW(HWND hWnd, int nIndex);
WINBASEAPI ULONG_PTR WINAPI SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
WINBASEAPI DWORD WINAPI GetClassLongW(HWND hWnd, int nIndex);
WINBASEAPI DWORD WINAPI SetClassLongW(HWND hWnd, int nIndex, LONG dwNewLong);

// The window's own copy of the system menu; bRevert TRUE restores the
// standard one and returns null.
WINBASEAPI HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert);

// Places, sizes and fills a WS_EX_LAYERED window. With ULW_ALPHA the source is
// premultiplied ARGB and its alpha is kept per pixel.
WINBASEAPI BOOL WINAPI UpdateLayeredWindow(HWND hWnd, HDC hdcDst, POINT* pptDst, SIZE* psize, HDC hdcSrc,
                                           POINT* pptSrc, COLORREF crKey, BLENDFUNCTION* pblend,
                                           DWORD dwFlags);

// Drawing is in true colour: palettes select and realise without effect.
WINBASEAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
WINBASEAPI UINT WINAPI RealizePalette(HDC hdc);

WINBASEAPI HKL WINAPI GetKeyboardLayout(DWORD idThread);
WINBASEAPI HKL WINAPI ActivateKeyboardLayout(HKL hkl, UINT Flags);
WINBASEAPI HKL WINAPI LoadKeyboardLayoutW(LPCWSTR pwszKLID, UINT Flags);
WINBASEAPI int WINAPI GetKeyboardLayoutList(int nBuff, HKL* lpList);

// The version "comctl32.dll" reports through DllGetVersion.
WINBASEAPI HRESULT WINAPI DllGetVersion(DLLVERSIONINFO* pdvi);

WINBASEAPI errno_t wcstombs_s(size_t* pReturnValue, char* mbstr, size_t sizeInBytes, const wchar_t* wcstr,
                              size_t count);

WIN_EXTERN_C_END

#define LoadKeyboardLayout LoadKeyboardLayoutW
#define GetClassLongPtr GetClassLongPtrW
#define SetClassLongPtr SetClassLongPtrW
#define GetClassLong GetClassLongW
#define SetClassLong SetClassLongW

#ifdef __cplusplus
namespace qw {
// Test seam: the version the built-in "comctl32.dll" reports (default 6.10).
void SetCommonControlsVersion(DWORD major, DWORD minor);
}  // namespace qw
#endif

// Win32 base types, handles and constants as a 64-bit Windows build has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define WINAPIV
#define __stdcall
#define __cdecl
#define PASCAL
#define FAR
#define NEAR
#define CONST const
#define IN
#define OUT
#define OPTIONAL

#ifdef __cplusplus
// In C++ the macro carries its own extern "C", so a function declared with it outside a
// WIN_EXTERN_C_BEGIN block still gets an unmangled name. Default visibility keeps the symbol
// exported when the library is built with hidden visibility.
#define WINBASEAPI extern "C" __attribute__((visibility("default")))
#define WIN_EXTERN_C_BEGIN extern "C" {
#define WIN_EXTERN_C_END }
#else
#define WINBASEAPI extern __attribute__((visibility("default")))
#define WIN_EXTERN_C_BEGIN
#define WIN_EXTERN_C_END
#endif

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned char UCHAR;
typedef unsigned short WORD;
typedef unsigned short USHORT;
// Fixed-width types stand in for long because long is 64 bits wide on LP64 systems, which would
// change record layouts and the wraparound of DWORD arithmetic.
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef int32_t INT;
typedef int16_t SHORT;
typedef char CHAR;
// WCHAR follows the compiler's wchar_t, whose size differs between platforms (2 or 4 bytes).
// Compute byte counts with sizeof(WCHAR) and do not assume two bytes per character.
typedef wchar_t WCHAR;
typedef WCHAR TCHAR;
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORD64;
typedef int64_t INT64;
typedef uint64_t UINT64;
typedef int64_t __int64;
typedef int8_t INT8;
typedef uint8_t UINT8;
typedef int16_t INT16;
typedef uint16_t UINT16;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
// Pointer-sized integers: a pointer survives a round trip through these, while a cast through LONG
// or DWORD drops its upper 32 bits.
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef DWORD_PTR* PDWORD_PTR;
typedef ULONG_PTR* PULONG_PTR;
typedef LONG_PTR* PLONG_PTR;
typedef UINT_PTR* PUINT_PTR;
typedef INT_PTR* PINT_PTR;
typedef ULONG_PTR SIZE_T;
typedef LONG_PTR SSIZE_T;
// One byte wide, unlike the four-byte BOOL, so the two cannot replace each other in records or
// behind pointers.
typedef BYTE BOOLEAN;
typedef WORD ATOM;
typedef DWORD COLORREF;
// Signed on purpose: the top bit marks failure, and SUCCEEDED and FAILED simply test the sign.
typedef LONG HRESULT;
typedef DWORD LCID;
typedef WORD LANGID;

typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BOOL* LPBOOL;
typedef BOOL* PBOOL;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef LONG* PLONG;
typedef INT* LPINT;
typedef UINT* PUINT;
typedef ULONG* PULONG;
typedef CHAR* LPSTR;
typedef CHAR* PSTR;
typedef const CHAR* LPCSTR;
typedef const CHAR* PCSTR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
typedef TCHAR* LPTSTR;
typedef const TCHAR* LPCTSTR;
typedef LONG_PTR LPARAM;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LRESULT;

// Gives the handle its own struct pointer type, so the compiler rejects an HDC where an HWND is
// expected. Handles made this way still convert implicitly to HANDLE, which is void*, but C++
// needs a cast to go back.
#define DECLARE_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__* name
typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HKEY);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HGLRC);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HMONITOR);
DECLARE_HANDLE(HHOOK);
DECLARE_HANDLE(HACCEL);
DECLARE_HANDLE(HDROP);
DECLARE_HANDLE(HRSRC);
// Cursors and icons share one type, so neither overloading nor type checks can tell them apart.
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
// Being void*, this accepts a pen, brush, font or bitmap handle without a cast.
typedef HANDLE HGDIOBJ;
typedef HKEY* PHKEY;
// In C++ the empty parameter list means no arguments, so cast the pointer to the function's real
// signature before calling it.
typedef int (*FARPROC)();
typedef HANDLE HDWP;

#define TRUE 1
#define FALSE 0
#ifndef NULL
#define NULL 0
#endif
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu
// The -1 is widened through LONG_PTR so that the full pointer width is set. The value is not null,
// so a plain null test does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// The first argument is the low byte: MAKEWORD(0x34, 0x12) gives 0x1234. Both are masked to 8 bits
// first, so larger values lose their upper bits.
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
// The high half is widened to DWORD before the shift to keep the shift out of signed arithmetic.
// MAKELONG(0x5678, 0x1234) gives 0x12345678.
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// The DWORD cast stops sign extension when the 32-bit result is widened to 64 bits: halves 0 and
// 0x8000 give 0x80000000, not 0xFFFFFFFF80000000.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast to short restores the sign, since coordinates can be negative on a desktop with several
// monitors. A low word of 0xFFF6 becomes -10, where LOWORD alone would give 65526.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
// Red sits in the lowest byte, the reverse of the usual RRGGBB notation: RGB(0x11, 0x22, 0x33) is
// 0x00332211.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

// The L is pasted straight onto the argument without expanding it first, so pass a literal: a
// macro name such as FOO would turn into the identifier LFOO.
#define _T(x) L##x
#define TEXT(x) L##x
#define _TEXT(x) L##x
#define UNREFERENCED_PARAMETER(p) (void)(p)
// Needs a real array. Given a pointer, such as an array parameter inside a function, it divides
// the pointer's size by the element's size.
#define _countof(a) (sizeof(a) / sizeof((a)[0]))
#define ARRAYSIZE(a) _countof(a)

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
// As a 64-bit long the literal 0x80004005 is positive. The cast to the 32-bit HRESULT is what
// makes it negative and so a failure.
#define E_FAIL ((HRESULT)0x80004005L)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
// The low 16 bits carry a GetLastError code: 0x57 is 87, ERROR_INVALID_PARAMETER. In the same way
// the 0x0E in E_OUTOFMEMORY is 14, ERROR_OUTOFMEMORY.
#define E_INVALIDARG ((HRESULT)0x80070057L)
// S_FALSE is 1 and therefore counts as success. Compare with S_OK where the difference matters.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// GetLastError codes used by the system.
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_MORE_DATA 234L
#define WAIT_TIMEOUT 258L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_TIMEOUT 1460L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_HOTKEY_ALREADY_REGISTERED 1409L
#define ERROR_NOT_FOUND 1168L

// By Win32 convention right and bottom lie just outside the area, so the width is right - left
// with no added one.
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;
typedef struct tagPOINT { LONG x; LONG y; } POINT, *PPOINT, *LPPOINT;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE, *PSIZE, *LPSIZE;
typedef struct tagPOINTS { SHORT x; SHORT y; } POINTS;

// The day of the week comes between month and day, so a positional initializer must leave room for
// it.
typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

// Alignment is four bytes, so do not read it through a 64-bit pointer. Copy both halves into a
// ULARGE_INTEGER and use QuadPart for arithmetic.
typedef struct _FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; } FILETIME, *PFILETIME, *LPFILETIME;

// The halves overlay QuadPart with the low one first, which matches little-endian storage.
// HighPart is signed and carries the sign: -1 reads as LowPart 0xFFFFFFFF and HighPart -1. The
// unnamed struct and u name the same bytes.
typedef union _LARGE_INTEGER {
  struct { DWORD LowPart; LONG HighPart; };
  struct { DWORD LowPart; LONG HighPart; } u;
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;
typedef union _ULARGE_INTEGER {
  struct { DWORD LowPart; DWORD HighPart; };
  struct { DWORD LowPart; DWORD HighPart; } u;
  ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

typedef struct _GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
// A reference rather than a pointer, so callers pass the GUID itself without taking its address.
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// These checks stop the build when a type changes size, since records and message parameters
// depend on the exact widths.
static_assert(sizeof(DWORD) == 4, "DWORD is 32-bit");
static_assert(sizeof(LPARAM) == sizeof(void*), "LPARAM is pointer-sized");
static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME layout");
static_assert(sizeof(FILETIME) == 8, "FILETIME layout");
static_assert(sizeof(GUID) == 16, "GUID layout");

WIN_EXTERN_C_BEGIN
WINBASEAPI DWORD WINAPI GetLastError(void);
// Each thread has its own last-error value. Read it straight after the failing call, because later
// calls may overwrite it.
WINBASEAPI void WINAPI SetLastError(DWORD dwErrCode);
WIN_EXTERN_C_END

// Shell path helpers. They accept `\` and `/`; a separator they add follows
// the style the path already uses.
#pragma once
#include "windows.h"

WIN_EXTERN_C_BEGIN

WINBASEAPI BOOL WINAPI PathFileExistsW(LPCWSTR pszPath);
WINBASEAPI BOOL WINAPI PathIsDirectoryW(LPCWSTR pszPath);
WINBASEAPI BOOL WINAPI PathAppendW(LPWSTR pszPath, LPCWSTR pszMore);
WINBASEAPI BOOL WINAPI PathRemoveFileSpecW(LPWSTR pszPath);
WINBASEAPI LPWSTR WINAPI PathFindFileNameW(LPCWSTR pszPath);
WINBASEAPI LPWSTR WINAPI PathFindExtensionW(LPCWSTR pszPath);
WINBASEAPI void WINAPI PathRemoveExtensionW(LPWSTR pszPath);
WINBASEAPI BOOL WINAPI PathRenameExtensionW(LPWSTR pszPath, LPCWSTR pszExt);
WINBASEAPI LPWSTR WINAPI PathAddBackslashW(LPWSTR pszPath);
WINBASEAPI LPWSTR WINAPI PathCombineW(LPWSTR pszDest, LPCWSTR pszDir, LPCWSTR pszFile);
// Added by this stand-in: the path as this computer names it, for showing to
// the operator. A drive letter's folder shows where it really lives, with this
// system's separator; the text still works with every file function. Returns
// the length written, or the size needed (terminator included) when cchDisplay
// is too small.
WINBASEAPI DWORD WINAPI PathGetDisplayFormW(LPCWSTR pszPath, LPWSTR pszDisplay, DWORD cchDisplay);

WIN_EXTERN_C_END

#define PathFileExists PathFileExistsW
#define PathIsDirectory PathIsDirectoryW
#define PathAppend PathAppendW
#define PathRemoveFileSpec PathRemoveFileSpecW
#define PathFindFileName PathFindFileNameW
#define PathFindExtension PathFindExtensionW
#define PathRemoveExtension PathRemoveExtensionW
#define PathRenameExtension PathRenameExtensionW
#define PathAddBackslash PathAddBackslashW
#define PathCombine PathCombineW
#define PathGetDisplayForm PathGetDisplayFormW

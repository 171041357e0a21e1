// Process-status queries.
#pragma once

#include "win/base.h"
#include "win/kernel.h"

WIN_EXTERN_C_BEGIN

// The image path of a process; only its main module (null) is known.
WINBASEAPI DWORD WINAPI GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize);

WIN_EXTERN_C_END

#define GetModuleFileNameEx GetModuleFileNameExW

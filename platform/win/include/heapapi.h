// The process heap: HeapCompact gives the free memory it holds back to the system.
#pragma once

#include "win/base.h"

WIN_EXTERN_C_BEGIN

WINBASEAPI HANDLE WINAPI GetProcessHeap(void);
WINBASEAPI SIZE_T WINAPI HeapCompact(HANDLE hHeap, DWORD dwFlags);

WIN_EXTERN_C_END

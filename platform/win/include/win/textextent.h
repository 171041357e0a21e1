// The older text-extent call, kept in a header of its own: only the few
// sources that call it include it.
#pragma once
#include "win/base.h"

WIN_EXTERN_C_BEGIN

// The extent of the first c characters of lpString in the DC's font, as
// GetTextExtentPoint32W gives it.
WINBASEAPI BOOL WINAPI GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int c, LPSIZE lpSize);

WIN_EXTERN_C_END

#define GetTextExtentPoint GetTextExtentPointW

// Automation strings (BSTR) and VARIANT handling.
#pragma once

#include "oaidl.h"

WIN_EXTERN_C_BEGIN
// A BSTR keeps its length in bytes in the 32 bits before its characters and
// ends with a null character; null is the empty string.
WINBASEAPI BSTR WINAPI SysAllocString(const OLECHAR* psz);
WINBASEAPI BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui);
WINBASEAPI void WINAPI SysFreeString(BSTR bstrString);
WINBASEAPI UINT WINAPI SysStringLen(BSTR pbstr);
WINBASEAPI UINT WINAPI SysStringByteLen(BSTR bstr);

WINBASEAPI void WINAPI VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (its string, its interface) and leaves it VT_EMPTY.
WINBASEAPI HRESULT WINAPI VariantClear(VARIANTARG* pvarg);
WINBASEAPI HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// Converts between the numbers, VT_BOOL and VT_BSTR (numbers in the C locale);
// a by-reference source is read through. DISP_E_TYPEMISMATCH when a text is
// not a number, DISP_E_OVERFLOW when a number does not fit.
WINBASEAPI HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                                            VARTYPE vt);
WIN_EXTERN_C_END

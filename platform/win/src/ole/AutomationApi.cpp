// Automation strings and VARIANTs, and the ids of the control interfaces.
#include <combaseapi.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>


extern "C" {
// A const object at namespace scope has internal linkage even inside an extern "C" block. These
// ids are visible to other translation units only if a header included above has declared them
// extern.
const IID IID_NULL = {0x00000000, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IProvideClassInfo = {0xB196B283, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IProvideClassInfo2 = {0xA6BC3AC0, 0xDBAA, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
const IID IID_IQwControlWindow = {0x5C0A1E37, 0x9B1D, 0x4E0F, {0x8A, 0x52, 0x2D, 0x61, 0x7F, 0x13, 0xC4, 0x09}};
}

namespace {

// The byte length sits in the 32 bits before the characters.
uint32_t* BstrLengthField(BSTR text) { return reinterpret_cast<uint32_t*>(text) - 1; }

// The value a by-reference variant points at, as a plain variant.
bool VariantReadThrough(const VARIANTARG* source, VARIANT* plain) {
  // The result borrows: a string or interface pointer is copied without a new string or reference,
  // so plain must not be passed to VariantClear. A reference to a variant is followed recursively,
  // and by-reference types not listed in the switch are refused.
  VariantInit(plain);
  if ((source->vt & VT_BYREF) == 0) {
    *plain = *source;
    return true;
  }
  if (!source->byref) return false;
  const VARTYPE type = source->vt & ~VT_BYREF;
  switch (type) {
    case VT_VARIANT: return VariantReadThrough(source->pvarVal, plain);
    case VT_I2: plain->iVal = *source->piVal; break;
    case VT_I4: plain->lVal = *source->plVal; break;
    case VT_BOOL: plain->boolVal = *source->pboolVal; break;
    case VT_BSTR: plain->bstrVal = *source->pbstrVal; break;
    default: return false;
  }
  plain->vt = type;
  return true;
}

// The number a variant holds; false when it holds none.
HRESULT VariantNumberOf(const VARIANT& value, double* number) {
  switch (value.vt) {
    case VT_EMPTY: *number = 0; return S_OK;
    case VT_I2: *number = value.iVal; return S_OK;
    case VT_I4:
    case VT_INT: *number = value.lVal; return S_OK;
    case VT_UI4:
    case VT_UINT: *number = value.ulVal; return S_OK;
    case VT_UI1: *number = value.bVal; return S_OK;
    case VT_R4: *number = value.fltVal; return S_OK;
    case VT_R8: *number = value.dblVal; return S_OK;
    // VARIANT_TRUE is -1, so a true boolean converts to -1, not 1.
    case VT_BOOL: *number = value.boolVal ? -1 : 0; return S_OK;
    case VT_BSTR: {
      const wchar_t* text = value.bstrVal ? value.bstrVal : L"";
      wchar_t* end = nullptr;
      // wcstod reports a range error through errno and does not clear it on success, so an old
      // ERANGE would otherwise reject a good number.
      errno = 0;
      *number = std::wcstod(text, &end);
      while (end && std::iswspace(*end)) ++end;
      // The whole text has to be a number, apart from surrounding white space: "12 " gives 12,
      // while "12x" stops at the x and is a type mismatch.
      return end == text || (end && *end) || errno == ERANGE ? DISP_E_TYPEMISMATCH : S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

HRESULT VariantToInteger(double number, double low, double high, long long* integer) {
  // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5
  // gives 4. The range is tested after rounding, so for VT_I2 32767.4 fits as 32767 while 32767.5
  // becomes 32768 and overflows.
  const double rounded = std::nearbyint(number);
  if (rounded < low || rounded > high) return DISP_E_OVERFLOW;
  *integer = static_cast<long long>(rounded);
  return S_OK;
}

std::wstring VariantTextOf(const VARIANT& value, double number) {
  // The number is ignored for booleans, which would otherwise print as -1 or 0.
  if (value.vt == VT_BOOL) return value.boolVal ? L"True" : L"False";
  wchar_t text[64];
  // Whole numbers below 1e15 print as plain integers, so 3.0 gives "3". The rest get up to 15
  // significant digits: 0.1 gives "0.1" and 1e15 gives "1e+15".
  if (number == std::floor(number) && std::fabs(number) < 1e15) {
    std::swprintf(text, 64, L"%lld", static_cast<long long>(number));
  } else {
    std::swprintf(text, 64, L"%.15g", number);
  }
  return text;
}

// Converts through a double, except from string to string. The source is read before the target
// type is looked at, so a source that is no number gives a type mismatch even for an unsupported
// target. out->vt is set last, after the value is in place.
HRESULT VariantChangePlain(VARIANT* out, const VARIANT& value, VARTYPE vt) {
  if (vt == VT_BSTR && value.vt == VT_BSTR) {
    // Copied by stored length, not up to the first null, so embedded nulls survive.
    out->bstrVal = SysAllocStringLen(value.bstrVal, SysStringLen(value.bstrVal));
    out->vt = VT_BSTR;
    return S_OK;
  }
  double number = 0;
  const HRESULT hr = VariantNumberOf(value, &number);
  if (FAILED(hr)) return hr;
  long long integer = 0;
  switch (vt) {
    case VT_I2:
      if (FAILED(VariantToInteger(number, SHRT_MIN, SHRT_MAX, &integer))) return DISP_E_OVERFLOW;
      out->iVal = static_cast<SHORT>(integer);
      break;
    case VT_I4:
    case VT_INT:
      if (FAILED(VariantToInteger(number, INT_MIN, INT_MAX, &integer))) return DISP_E_OVERFLOW;
      out->lVal = static_cast<LONG>(integer);
      break;
    case VT_UI4:
      if (FAILED(VariantToInteger(number, 0, UINT_MAX, &integer))) return DISP_E_OVERFLOW;
      out->ulVal = static_cast<ULONG>(integer);
      break;
    case VT_R8: out->dblVal = number; break;
    case VT_BOOL: out->boolVal = number != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_BSTR: out->bstrVal = SysAllocString(VariantTextOf(value, number).c_str()); break;
    default: return DISP_E_BADVARTYPE;
  }
  out->vt = vt;
  return S_OK;
}

}  // namespace

WIN_EXTERN_C_BEGIN

BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  // Keeps the byte count within the 32-bit length field; a larger ui would wrap and record a
  // length far too small.
  if (ui > (UINT_MAX - 2 * sizeof(OLECHAR)) / sizeof(OLECHAR) - 1) return nullptr;
  auto* block = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) + (ui + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  // The prefix counts bytes without the terminator: with 2-byte characters, "abc" records 6. The
  // returned pointer is just past the prefix, so it must go back through SysFreeString, never
  // straight to free.
  block[0] = static_cast<uint32_t>(ui * sizeof(OLECHAR));
  BSTR text = reinterpret_cast<BSTR>(block + 1);
  if (strIn) {
    std::memcpy(text, strIn, ui * sizeof(OLECHAR));
  } else {
    std::memset(text, 0, ui * sizeof(OLECHAR));
  }
  text[ui] = 0;
  return text;
}

BSTR WINAPI SysAllocString(const OLECHAR* psz) {
  return psz ? SysAllocStringLen(psz, static_cast<UINT>(std::wcslen(psz))) : nullptr;
}

void WINAPI SysFreeString(BSTR bstrString) {
  if (bstrString) std::free(BstrLengthField(bstrString));
}

UINT WINAPI SysStringByteLen(BSTR bstr) { return bstr ? *BstrLengthField(bstr) : 0; }

UINT WINAPI SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }

void WINAPI VariantInit(VARIANTARG* pvarg) {
  if (!pvarg) return;
  std::memset(pvarg, 0, sizeof(*pvarg));
  pvarg->vt = VT_EMPTY;
}

// Releases what the variant owns and leaves it VT_EMPTY, so a second clear frees nothing. A
// by-reference variant matches none of the cases, because VT_BYREF is part of vt, and what it
// points at is left alone.
HRESULT WINAPI VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  switch (pvarg->vt) {
    case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      if (pvarg->punkVal) pvarg->punkVal->Release();
      break;
    default: break;
  }
  VariantInit(pvarg);
  return S_OK;
}

HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if (!pvargDest || !pvargSrc) return E_INVALIDARG;
  if (pvargDest == pvargSrc) return S_OK;
  // The new value is completed before the destination is cleared. A failed allocation thus leaves
  // the destination as it was, and an object held by both sides gets its new reference before the
  // old one is dropped.
  VARIANT copy = *pvargSrc;
  if (copy.vt == VT_BSTR && copy.bstrVal) {
    copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if ((copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) && copy.punkVal) {
    copy.punkVal->AddRef();
  }
  VariantClear(pvargDest);
  *pvargDest = copy;
  return S_OK;
}

HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT, VARTYPE vt) {
  if (!pvargDest || !pvarSrc) return E_INVALIDARG;
  VARIANT plain;
  if (!VariantReadThrough(pvarSrc, &plain)) return DISP_E_BADVARTYPE;
  VARIANT result;
  VariantInit(&result);
  // A value already of the wanted type is taken over bit for bit. Strings and interfaces are
  // excluded because plain only borrows them, and the result would then share ownership with the
  // source.
  const HRESULT hr = plain.vt == vt && vt != VT_BSTR && vt != VT_DISPATCH && vt != VT_UNKNOWN
                         ? (result = plain, S_OK)
                         : VariantChangePlain(&result, plain, vt);
  if (FAILED(hr)) return hr;
  // Cleared only once the result stands on its own, so pvargDest may be the same variant as
  // pvarSrc, and a failed conversion leaves it unchanged.
  VariantClear(pvargDest);
  *pvargDest = result;
  return S_OK;
}

WIN_EXTERN_C_END

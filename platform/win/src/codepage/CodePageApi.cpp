// MultiByteToWideChar, WideCharToMultiByte and the code-page queries.
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "codepage/CodePageInfo.h"
#include "codepage/IconvCodec.h"
#include "codepage/Utf8Codec.h"
#include "qw/Platform.h"
#include "win/codepage.h"

namespace {

constexpr DWORD kMultiByteFlags = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
constexpr DWORD kWideCharFlags =
    WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Copies a converted text out with the Win32 rules: size 0 asks for the size,
// a buffer too small gives 0 and ERROR_INSUFFICIENT_BUFFER.
template <class Char>
int CopyOut(const std::basic_string<Char>& text, Char* output, int outputSize) {
  const auto needed = static_cast<int>(text.size());
  if (outputSize == 0) return needed;
  if (needed > outputSize) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(output, text.data(), text.size() * sizeof(Char));
  return needed;
}

// Opening a converter costs far more than a short text's conversion and
// takes the C library's converter lock, so each thread keeps the one it used
// last; every conversion starts from the initial shift state. The converter
// is released when its thread ends; conversions after that (a library's
// static objects while the process goes down) open one of their own.
struct CachedCodec {
  UINT page = 0;
  std::unique_ptr<qw::IconvCodec> codec;
  ~CachedCodec();
};

thread_local bool t_cachedCodecGone = false;

CachedCodec::~CachedCodec() { t_cachedCodecGone = true; }

template <class Use>
auto WithCodec(UINT codePage, Use use) {
  if (t_cachedCodecGone) {
    qw::IconvCodec codec(codePage);
    return use(codec);
  }
  thread_local CachedCodec cached;
  if (!cached.codec || cached.page != codePage) {
    cached.codec = std::make_unique<qw::IconvCodec>(codePage);
    cached.page = codePage;
  }
  return use(*cached.codec);
}

bool DecodeMultiByte(UINT codePage, const char* bytes, size_t length, std::wstring& text, bool& supported) {
  supported = true;
  if (codePage == CP_UTF8) return qw::Utf8Codec::Decode(bytes, length, text);
  return WithCodec(codePage, [&](qw::IconvCodec& codec) {
    supported = codec.IsOpen();
    return supported && codec.Decode(bytes, length, L'?', text);
  });
}

// One character of the code page: a second byte is read only after a lead
// byte, so a caller's single char is never read past.
std::string DefaultCharFor(UINT codePage, LPCSTR lpDefaultChar) {
  const CPINFO info = qw::CodePageInfo::Describe(codePage);
  if (!lpDefaultChar) return std::string(1, static_cast<char>(info.DefaultChar[0]));
  if (!lpDefaultChar[0]) return std::string();
  const bool twoBytes = qw::CodePageInfo::IsLeadByte(info, static_cast<BYTE>(lpDefaultChar[0])) && lpDefaultChar[1];
  return std::string(lpDefaultChar, twoBytes ? 2 : 1);
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr))
    return Fail(ERROR_INVALID_PARAMETER);
  const UINT codePage = qw::CodePageInfo::Resolve(CodePage);
  const DWORD allowed = qw::CodePageInfo::IsUtf8Like(codePage) ? MB_ERR_INVALID_CHARS : kMultiByteFlags;
  if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);
  const size_t length = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  std::wstring text;
  bool supported = true;
  const bool valid = DecodeMultiByte(codePage, lpMultiByteStr, length, text, supported);
  if (!supported) return Fail(ERROR_INVALID_PARAMETER);
  if (!valid && (dwFlags & MB_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  return CopyOut(text, lpWideCharStr, cchWideChar);
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !lpMultiByteStr))
    return Fail(ERROR_INVALID_PARAMETER);
  const UINT codePage = qw::CodePageInfo::Resolve(CodePage);
  const size_t length = cchWideChar == -1 ? std::wcslen(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
  std::string bytes;
  if (codePage == CP_UTF8) {
    if (lpDefaultChar || lpUsedDefaultChar) return Fail(ERROR_INVALID_PARAMETER);
    if (dwFlags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
    const bool valid = qw::Utf8Codec::Encode(lpWideCharStr, length, bytes);
    if (!valid && (dwFlags & WC_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    return CopyOut(bytes, lpMultiByteStr, cbMultiByte);
  }
  if (dwFlags & ~kWideCharFlags) return Fail(ERROR_INVALID_FLAGS);
  const std::string defaultChar = DefaultCharFor(codePage, lpDefaultChar);
  int opened = 1;
  const bool exact = WithCodec(codePage, [&](qw::IconvCodec& codec) {
    opened = codec.IsOpen() ? 1 : 0;
    return opened != 0 && codec.Encode(lpWideCharStr, length, defaultChar, bytes);
  });
  if (opened == 0) return Fail(ERROR_INVALID_PARAMETER);
  if (lpUsedDefaultChar) *lpUsedDefaultChar = exact ? FALSE : TRUE;
  return CopyOut(bytes, lpMultiByteStr, cbMultiByte);
}

UINT WINAPI GetACP(void) { return qw::AnsiCodePage(); }

UINT WINAPI GetOEMCP(void) { return qw::AnsiCodePage(); }

BOOL WINAPI IsValidCodePage(UINT CodePage) { return qw::CodePageInfo::IsSupported(CodePage) ? TRUE : FALSE; }

BOOL WINAPI GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo) {
  const UINT codePage = qw::CodePageInfo::Resolve(CodePage);
  if (!lpCPInfo || !qw::CodePageInfo::IsSupported(codePage)) return Fail(ERROR_INVALID_PARAMETER);
  *lpCPInfo = qw::CodePageInfo::Describe(codePage);
  return TRUE;
}

BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
  const UINT codePage = qw::CodePageInfo::Resolve(CodePage);
  if (!qw::CodePageInfo::IsSupported(codePage)) return Fail(ERROR_INVALID_PARAMETER);
  return qw::CodePageInfo::IsLeadByte(qw::CodePageInfo::Describe(codePage), TestChar) ? TRUE : FALSE;
}

BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) {
  return qw::CodePageInfo::IsLeadByte(qw::CodePageInfo::Describe(qw::AnsiCodePage()), TestChar) ? TRUE : FALSE;
}

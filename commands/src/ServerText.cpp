/*
 * Converts texts between wide characters and the server's encoding and sends them by the call that
 * suits the login's text mode. Encode cuts by bytes and Decode by characters.
 */
#include "ServerText.h"

#include <windows.h>

#include <algorithm>

#include "LoginInfo.h"
#include "wirox.h"

namespace ServerText {

int GetMode() { return CLoginInfo::GetInstance()->GetAppInfo()->ucUtf8Text; }

bool IsLongTextAllowed() {
  const auto* bytes = reinterpret_cast<const uint8_t*>(CLoginInfo::GetInstance()->GetAppInfo());
  return bytes[297] != 0;
}

namespace {

std::string EncodeChars(const wchar_t* text, int length, UINT codePage) {
  if (length <= 0) return {};
  // The first call measures and the second fills. The length leaves out the terminator, so the
  // string holds text bytes only.
  const int size = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(codePage, 0, text, length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace

std::string Encode(const CString& text, UINT codePage, size_t maxBytes) {
  int length = text.GetLength();
  std::string bytes = EncodeChars(text.GetString(), length, codePage);
  // A character takes at most four bytes: drop a quarter of the bytes too
  // many (at least one character) and measure again.
  while (bytes.size() > maxBytes && length > 0) {
    // Rounding up keeps each step from cutting too much. With 200 two-byte characters and a limit
    // of 255, the excess of 145 drops 37 characters; further steps end at 127 characters, 254
    // bytes.
    const size_t excess = bytes.size() - maxBytes;
    length -= static_cast<int>(std::min<size_t>((excess + 3) / 4, static_cast<size_t>(length)));
    bytes = EncodeChars(text.GetString(), length, codePage);
  }
  return bytes;
}

CString Decode(const char* text, UINT codePage, int maxChars) {
  if (text == nullptr || *text == '\0') return CString();
  const int size = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (size <= 0) return CString();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, text, -1, wide.data(), size);
  // The measured size includes the terminator, which is dropped here.
  wide.resize(wcslen(wide.c_str()));
  // A negative maxChars means no limit.
  if (maxChars >= 0 && wide.size() > static_cast<size_t>(maxChars)) wide.resize(static_cast<size_t>(maxChars));
  return CString(wide.c_str());
}

int SendText(const char* idno, const CString& text, void* user, void (*callback)(void* message, void* user)) {
  // Both sizes include the terminator, so 255 or 1024 bytes of text remain.
  constexpr size_t kShortTextBuffer = 256;
  constexpr size_t kLongTextBuffer = 1025;
  const int mode = GetMode();
  if (mode == MODE_ANSI) {
    const std::string bytes = Encode(text, CP_ACP, kShortTextBuffer - 1);
    return WIROX_MCSendText(idno, bytes.c_str(), user, callback);
  }
  if (mode == MODE_UTF8 && !IsLongTextAllowed()) {
    const std::string bytes = Encode(text, CP_UTF8, kShortTextBuffer - 1);
    return WIROX_MCSendTextEx(idno, bytes.c_str(), user, callback);
  }
  // Reached by the other modes, and by MODE_UTF8 when long texts are allowed.
  const std::string bytes = Encode(text, CP_ACP, kLongTextBuffer - 1);
  return WIROX_MCSendTextMoreEx(idno, bytes.c_str(), user, callback);
}

}  // namespace ServerText

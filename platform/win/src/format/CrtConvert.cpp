// wcstombs_s: wide text to the ANSI code page with the CRT's checked-buffer
// rules.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

std::string ToAnsi(const wchar_t* text) {
  const size_t length = std::wcslen(text);
  if (length == 0) return {};
  const int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// The longest prefix of `bytes` that fits `room` and does not split a double-byte character.
size_t FittingPrefix(const std::string& bytes, size_t room) {
  size_t end = 0;
  while (end < bytes.size()) {
    const size_t step = IsDBCSLeadByte(static_cast<BYTE>(bytes[end])) ? 2 : 1;
    if (end + step > room) break;
    end += step;
  }
  return end;
}

}  // namespace

WIN_EXTERN_C_BEGIN

errno_t wcstombs_s(size_t* pReturnValue, char* mbstr, size_t sizeInBytes, const wchar_t* wcstr, size_t count) {
  if (pReturnValue) *pReturnValue = 0;
  if ((!mbstr && sizeInBytes > 0) || (mbstr && sizeInBytes == 0) || !wcstr) {
    if (mbstr && sizeInBytes > 0) mbstr[0] = '\0';
    errno = EINVAL;
    return EINVAL;
  }
  std::string bytes = ToAnsi(wcstr);
  if (!mbstr) {  // the size the whole conversion needs
    if (pReturnValue) *pReturnValue = bytes.size() + 1;
    return 0;
  }
  // `count` limits the bytes converted, not counting the terminator.
  if (count != _TRUNCATE && count < bytes.size()) bytes.resize(FittingPrefix(bytes, count));
  size_t used = bytes.size();
  errno_t result = 0;
  if (used + 1 > sizeInBytes) {
    if (count != _TRUNCATE) {
      mbstr[0] = '\0';
      errno = ERANGE;
      return ERANGE;
    }
    used = FittingPrefix(bytes, sizeInBytes - 1);
    result = STRUNCATE;
  }
  std::memcpy(mbstr, bytes.data(), used);
  mbstr[used] = '\0';
  if (pReturnValue) *pReturnValue = used + 1;
  return result;
}

WIN_EXTERN_C_END

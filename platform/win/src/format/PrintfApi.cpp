// The Windows printf family over the engine, with each function's own
// handling of a text that does not fit.
#include "qw/Format.h"
#include "win/format.h"

#include <algorithm>
#include <string>

namespace {

// Includes the terminator, so at most 1023 characters of text are stored.
constexpr size_t kWsprintfLimit = 1024;

// The branch is chosen at compile time, because the call for the other width would not compile
// with this Ch.
template <typename Ch>
std::basic_string<Ch> Format(const Ch* format, va_list args) {
  if constexpr (sizeof(Ch) == sizeof(wchar_t)) {
    return qw::FormatWide(format, args);
  } else {
    return qw::FormatNarrow(format, args);
  }
}

// The caller must ensure that `length` does not exceed the text and that the buffer has one more
// element when `terminate` is set. The returned count leaves out the terminator.
template <typename Ch>
int Copy(Ch* buffer, const std::basic_string<Ch>& text, size_t length, bool terminate) {
  std::copy(text.begin(), text.begin() + length, buffer);
  if (terminate) buffer[length] = Ch(0);
  return static_cast<int>(length);
}

// wsprintf: cut at its fixed limit, always terminated.
template <typename Ch>
int Wsprintf(Ch* buffer, const Ch* format, va_list args) {
  if (buffer == nullptr) return 0;
  std::basic_string<Ch> text = Format(format, args);
  // A text of 2000 characters is cut to 1023 and 1023 is returned, so the result does not show
  // that it was cut.
  return Copy(buffer, text, std::min(text.size(), kWsprintfLimit - 1), true);
}

// sprintf_s: all or nothing.
template <typename Ch>
int PrintfS(Ch* buffer, size_t size, const Ch* format, va_list args) {
  if (buffer == nullptr || size == 0) return -1;
  std::basic_string<Ch> text = Format(format, args);
  // Equality fails too, because the terminator needs a place: size 4 takes "abc", but "abcd"
  // leaves an empty string and returns -1.
  if (text.size() >= size) {
    buffer[0] = Ch(0);
    return -1;
  }
  return Copy(buffer, text, text.size(), true);
}

// _snprintf: terminated only when there is room; -1 when cut.
template <typename Ch>
int SnPrintf(Ch* buffer, size_t count, const Ch* format, va_list args) {
  std::basic_string<Ch> text = Format(format, args);
  // A null buffer with a zero count asks for the length only.
  if (buffer == nullptr) return count == 0 ? static_cast<int>(text.size()) : -1;
  // With a count of 4, "abc" is terminated and returns 3, "abcd" fills the buffer without a
  // terminator and returns 4, and "abcde" stores "abcd" and returns -1.
  if (text.size() < count) return Copy(buffer, text, text.size(), true);
  if (text.size() == count) return Copy(buffer, text, text.size(), false);
  Copy(buffer, text, count, false);
  return -1;
}

// _snprintf_s: at most `count` characters (or as many as fit with
// _TRUNCATE), always terminated; -1 when cut, and an empty buffer when
// `count` itself does not fit.
template <typename Ch>
int SnPrintfS(Ch* buffer, size_t size, size_t count, const Ch* format, va_list args) {
  if (buffer == nullptr || size == 0) return -1;
  std::basic_string<Ch> text = Format(format, args);
  // _TRUNCATE is a marker and not a length, so it must be handled before `count` is compared with
  // the text.
  if (count == _TRUNCATE) {
    if (text.size() < size) return Copy(buffer, text, text.size(), true);
    // The size is at least 1 here, so there is room for the terminator.
    Copy(buffer, text, size - 1, true);
    return -1;
  }
  // With size 4 and text "abcde", a count of 2 stores "ab" and returns -1, while a count of 10
  // keeps 5, which does not fit, and empties the buffer. "abc" with a count of 10 fits and returns
  // 3.
  size_t kept = std::min(text.size(), count);
  if (kept >= size) {
    buffer[0] = Ch(0);
    return -1;
  }
  Copy(buffer, text, kept, true);
  return kept < text.size() ? -1 : static_cast<int>(kept);
}

// No size is known here, so the caller must provide room for the whole text and its terminator.
template <typename Ch>
int Unbounded(Ch* buffer, const Ch* format, va_list args) {
  std::basic_string<Ch> text = Format(format, args);
  if (buffer == nullptr) return -1;
  return Copy(buffer, text, text.size(), true);
}

}  // namespace

// Forms the entire body of a variadic function, whose last named parameter must be called
// `format`. The call expression uses the `args` declared here, and its result is saved so that
// va_end runs before the return.
#define QW_VARARGS(call) \
  va_list args;          \
  va_start(args, format); \
  int result = call;     \
  va_end(args);          \
  return result

extern "C" {

// The variadic functions start their own list, while the v forms pass on the caller's. The engine
// works on a copy, so the caller's list is not advanced.
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) { QW_VARARGS(Wsprintf(buffer, format, args)); }
int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) { return Wsprintf(buffer, format, args); }
int wsprintfA(LPSTR buffer, LPCSTR format, ...) { QW_VARARGS(Wsprintf(buffer, format, args)); }
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) { return Wsprintf(buffer, format, args); }

// Sizes and counts of the wide functions are in characters, not bytes.
int swprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, ...) {
  QW_VARARGS(PrintfS(buffer, size, format, args));
}
int vswprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) {
  return PrintfS(buffer, size, format, args);
}
int _swprintf(wchar_t* buffer, const wchar_t* format, ...) { QW_VARARGS(Unbounded(buffer, format, args)); }
int _vswprintf(wchar_t* buffer, const wchar_t* format, va_list args) { return Unbounded(buffer, format, args); }
int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...) {
  QW_VARARGS(SnPrintf(buffer, count, format, args));
}
int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args) {
  return SnPrintf(buffer, count, format, args);
}
int _snwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, ...) {
  QW_VARARGS(SnPrintfS(buffer, size, count, format, args));
}
int _vsnwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, va_list args) {
  return SnPrintfS(buffer, size, count, format, args);
}

// The narrow functions use the same templates with char, so their limits and return values follow
// the same rules.
int sprintf_s(char* buffer, size_t size, const char* format, ...) { QW_VARARGS(PrintfS(buffer, size, format, args)); }
int vsprintf_s(char* buffer, size_t size, const char* format, va_list args) {
  return PrintfS(buffer, size, format, args);
}
int _snprintf(char* buffer, size_t count, const char* format, ...) { QW_VARARGS(SnPrintf(buffer, count, format, args)); }
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
  return SnPrintf(buffer, count, format, args);
}
int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...) {
  QW_VARARGS(SnPrintfS(buffer, size, count, format, args));
}
int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args) {
  return SnPrintfS(buffer, size, count, format, args);
}

// These format the whole text only to measure it. The result leaves out the terminator, so a
// buffer for the text needs one more character; a null format gives 0.
int _scwprintf(const wchar_t* format, ...) { QW_VARARGS(_vscwprintf(format, args)); }
int _vscwprintf(const wchar_t* format, va_list args) { return static_cast<int>(qw::FormatWide(format, args).size()); }
int _scprintf(const char* format, ...) { QW_VARARGS(_vscprintf(format, args)); }
int _vscprintf(const char* format, va_list args) { return static_cast<int>(qw::FormatNarrow(format, args).size()); }

}  // extern "C"

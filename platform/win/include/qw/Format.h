// The printf engine behind CString::Format and the Windows printf family.
// It follows the Windows C runtime's rules, not glibc's: in a wide format %s
// takes a wide string and %S a narrow one (mirrored in a narrow format), %ld
// is 32-bit, %I64d / %I32d / %Id pick an integer size, %p prints 16 upper-case
// hex digits and %n is refused. Narrow text is converted through the ANSI code
// page; numbers always use the C locale.
#pragma once

#include <cstdarg>
#include <string>

namespace qw {

std::wstring FormatWide(const wchar_t* format, va_list args);
std::string FormatNarrow(const char* format, va_list args);

// Conversions between a code page and wide text; code page 0 is the ANSI
// code page. Bytes that do not convert become '?'.
std::wstring MultiByteToWideText(unsigned codePage, const char* text, size_t length);
std::string WideToMultiByteText(unsigned codePage, const wchar_t* text, size_t length);
inline std::wstring AnsiToWideText(const char* text, size_t length) { return MultiByteToWideText(0, text, length); }
inline std::string WideToAnsiText(const wchar_t* text, size_t length) { return WideToMultiByteText(0, text, length); }

}  // namespace qw

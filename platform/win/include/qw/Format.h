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

// Conversions between the ANSI code page and wide text used by the engine.
// Bytes that do not convert become '?'.
std::wstring AnsiToWideText(const char* text, size_t length);
std::string WideToAnsiText(const wchar_t* text, size_t length);

}  // namespace qw

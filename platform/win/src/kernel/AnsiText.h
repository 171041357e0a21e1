// Conversions between wide text and the ANSI code page (CP_ACP), for the
// narrow twins of the kernel functions.
#pragma once

#include <string>

namespace qw {

std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);

}  // namespace qw

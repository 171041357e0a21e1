// Windows command-line rules: how a command line splits into arguments
// (quotes, backslashes before quotes) and how arguments are quoted back.
#pragma once

#include <string>
#include <vector>

namespace qw {

std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine);
std::wstring QuoteArgument(const std::wstring& argument);
std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments);

}  // namespace qw

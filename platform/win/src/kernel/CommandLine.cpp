#include "CommandLine.h"

namespace qw {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The program name ends at the first blank, or at the closing quote; it has
// no backslash escapes.
size_t ReadProgramName(const std::wstring& line, std::wstring& name) {
  size_t i = 0;
  if (i < line.size() && line[i] == L'"') {
    const size_t close = line.find(L'"', 1);
    name = line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    return close == std::wstring::npos ? line.size() : close + 1;
  }
  while (i < line.size() && !IsBlank(line[i])) name += line[i++];
  return i;
}

size_t ReadArgument(const std::wstring& line, size_t i, std::wstring& argument) {
  bool quoted = false;
  while (i < line.size() && (quoted || !IsBlank(line[i]))) {
    size_t backslashes = 0;
    while (i < line.size() && line[i] == L'\\') {
      ++backslashes;
      ++i;
    }
    if (i < line.size() && line[i] == L'"') {
      argument.append(backslashes / 2, L'\\');
      if (backslashes % 2 == 1) {
        argument += L'"';
      } else if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
        argument += L'"';
        ++i;
      } else {
        quoted = !quoted;
      }
      ++i;
    } else {
      argument.append(backslashes, L'\\');
      if (backslashes == 0 && i < line.size()) argument += line[i++];
    }
  }
  return i;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine) {
  std::vector<std::wstring> arguments;
  std::wstring program;
  size_t i = ReadProgramName(commandLine, program);
  arguments.push_back(program);
  for (;;) {
    while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
    if (i >= commandLine.size()) break;
    std::wstring argument;
    i = ReadArgument(commandLine, i, argument);
    arguments.push_back(argument);
  }
  return arguments;
}

std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++backslashes;
      ++i;
    }
    if (i == argument.size()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (argument[i] == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted += argument[i];
  }
  return quoted + L"\"";
}

std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (const auto& argument : arguments) {
    if (!line.empty()) line += L' ';
    line += QuoteArgument(argument);
  }
  return line;
}

}  // namespace qw

#include <cstring>
#include <cwchar>

#include "CommandLine.h"
#include "win/kernel.h"

namespace {

std::wstring ProgramPath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

}  // namespace

WIN_EXTERN_C_BEGIN

// One block: the pointer array, then the texts it points to.
LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs) {
  if (!pNumArgs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::vector<std::wstring> arguments =
      lpCmdLine && *lpCmdLine ? qw::SplitCommandLine(lpCmdLine) : std::vector<std::wstring>{ProgramPath()};
  size_t characters = 0;
  for (const auto& argument : arguments) characters += argument.size() + 1;
  const size_t pointersBytes = (arguments.size() + 1) * sizeof(LPWSTR);
  auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, pointersBytes + characters * sizeof(wchar_t)));
  if (!block) return nullptr;
  auto* pointers = reinterpret_cast<LPWSTR*>(block);
  auto* text = reinterpret_cast<wchar_t*>(block + pointersBytes);
  for (size_t i = 0; i < arguments.size(); ++i) {
    pointers[i] = text;
    std::wmemcpy(text, arguments[i].c_str(), arguments[i].size() + 1);
    text += arguments[i].size() + 1;
  }
  pointers[arguments.size()] = nullptr;
  *pNumArgs = static_cast<int>(arguments.size());
  return pointers;
}

WIN_EXTERN_C_END

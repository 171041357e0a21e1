// Windows' own libraries that programs load by name ("user32.dll",
// "comctl32.dll", "UxTheme.dll", "RICHED32.DLL"): they are part of this
// platform, answer LoadLibrary before any file is looked for, and give the
// platform's own exports through GetProcAddress.
#pragma once

#include <windows.h>

namespace qw::kernel {

// The module of a built-in library name (any case, with or without ".dll"); null otherwise.
HMODULE FindBuiltinModule(LPCWSTR name);
bool IsBuiltinModule(HMODULE module);
FARPROC BuiltinProcAddress(HMODULE module, LPCSTR name);
// "C:\Windows\System32\<name>" for a built-in module; empty otherwise.
std::wstring BuiltinModulePath(HMODULE module);

}  // namespace qw::kernel

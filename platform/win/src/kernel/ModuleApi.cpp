#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "AnsiText.h"
#include "BuiltinModules.h"
#include "qw/Paths.h"
#include "win/kernel.h"

namespace {

bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && ::strcasecmp(text.c_str() + text.size() - suffix.size(), suffix.c_str()) == 0;
}

bool HasExtension(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  const auto dot = path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// "x.dll" and the control library "x.ocx" are "x.so"; a name without
// extension gets ".so", as Windows adds ".dll".
std::string SharedLibraryName(std::string name) {
  if (EndsWithIgnoringCase(name, ".dll") || EndsWithIgnoringCase(name, ".ocx")) {
    return name.substr(0, name.size() - 4) + ".so";
  }
  if (!HasExtension(name)) return name + ".so";
  return name;
}

bool IsAbsolute(const std::string& path) {
  return !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':'));
}

// An absolute path is used as given; any other name is looked up only in the
// program folder, never along a search path.
std::string LibraryPath(const std::wstring& name) {
  const std::string mapped = SharedLibraryName(qw::WideToUtf8(name));
  if (IsAbsolute(mapped)) return qw::ToNativePath(mapped);
  return qw::ToNativePath(qw::ProgramFolder() + "/" + mapped);
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string FileName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

HMODULE ExecutableModule() {
  static void* const handle = ::dlopen(nullptr, RTLD_NOW);
  return static_cast<HMODULE>(handle);
}

std::string ModulePath(HMODULE module) {
  if (qw::kernel::IsBuiltinModule(module)) return qw::WideToUtf8(qw::kernel::BuiltinModulePath(module));
  if (!module || module == ExecutableModule()) return qw::ProgramFolder() + "/" + FileName(ExecutablePath());
  struct link_map* map = nullptr;
  if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name) return {};
  char resolved[PATH_MAX];
  return ::realpath(map->l_name, resolved) ? std::string(resolved) : std::string(map->l_name);
}

struct LoadedSearch {
  std::string fileName;
  std::string path;
};

int MatchLoadedObject(struct dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<LoadedSearch*>(data);
  if (!info->dlpi_name || !*info->dlpi_name) return 0;
  if (::strcasecmp(FileName(info->dlpi_name).c_str(), search->fileName.c_str()) != 0) return 0;
  search->path = info->dlpi_name;
  return 1;
}

// A loaded library by path, or else by file name among everything loaded.
HMODULE FindLoaded(const std::wstring& name) {
  std::string path = LibraryPath(name);
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) {
    LoadedSearch search{FileName(SharedLibraryName(qw::WideToUtf8(name))), {}};
    if (::dl_iterate_phdr(MatchLoadedObject, &search)) handle = ::dlopen(search.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  }
  if (handle) ::dlclose(handle);  // GetModuleHandle takes no reference; the library stays loaded
  return static_cast<HMODULE>(handle);
}

template <class Char>
DWORD CopyTruncated(const std::basic_string<Char>& text, Char* buffer, DWORD size) {
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (text.size() >= size) {
    std::memcpy(buffer, text.data(), (size - 1) * sizeof(Char));
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(Char));
  return static_cast<DWORD>(text.size());
}

}  // namespace

WIN_EXTERN_C_BEGIN

HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (!lpLibFileName || !*lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (HMODULE builtin = qw::kernel::FindBuiltinModule(lpLibFileName)) return builtin;
  const std::string path = LibraryPath(lpLibFileName);
  void* handle = ::access(path.c_str(), F_OK) == 0 ? ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!handle) {
    SetLastError(::access(path.c_str(), F_OK) == 0 ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return static_cast<HMODULE>(handle);
}

HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) { return LoadLibraryExW(lpLibFileName, nullptr, 0); }

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
  if (!lpLibFileName) return LoadLibraryExW(nullptr, nullptr, 0);
  return LoadLibraryExW(qw::AnsiToWide(lpLibFileName).c_str(), nullptr, 0);
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  if (!hModule || !lpProcName) {
    SetLastError(hModule ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (reinterpret_cast<uintptr_t>(lpProcName) <= 0xFFFF) {  // exports by ordinal do not exist here
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = qw::kernel::IsBuiltinModule(hModule)
                     ? reinterpret_cast<void*>(qw::kernel::BuiltinProcAddress(hModule, lpProcName))
                     : ::dlsym(hModule, lpProcName);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  if (!hLibModule || hLibModule == ExecutableModule() || qw::kernel::IsBuiltinModule(hLibModule)) {
    return hLibModule ? TRUE : FALSE;
  }
  if (::dlclose(hLibModule) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  if (!lpModuleName) return ExecutableModule();
  if (HMODULE builtin = qw::kernel::FindBuiltinModule(lpModuleName)) return builtin;
  HMODULE module = FindLoaded(lpModuleName);
  if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  if (!lpModuleName) return ExecutableModule();
  return GetModuleHandleW(qw::AnsiToWide(lpModuleName).c_str());
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  const std::string path = ModulePath(hModule);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return CopyTruncated(qw::Utf8ToWide(path), lpFilename, nSize);
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  const std::string path = ModulePath(hModule);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return CopyTruncated(qw::WideToAnsi(qw::Utf8ToWide(path)), lpFilename, nSize);
}

BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule) { return TRUE; }

WIN_EXTERN_C_END

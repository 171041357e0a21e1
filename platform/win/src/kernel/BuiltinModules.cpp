#include "BuiltinModules.h"

#include <dlfcn.h>
#include <strings.h>

#include <atomic>
#include <iterator>
#include <string>

#include "AnsiText.h"
#include "qw/Paths.h"

namespace {

struct BuiltinModule {
  const char* name;  // without ".dll"
};

const BuiltinModule kModules[] = {{"user32"}, {"comctl32"}, {"uxtheme"}, {"riched32"}};

std::atomic<DWORD> g_commonControlsMajor{6};
std::atomic<DWORD> g_commonControlsMinor{10};

std::string BaseName(const std::string& name) {
  const auto slash = name.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.size() > 4 && ::strcasecmp(base.c_str() + base.size() - 4, ".dll") == 0) base.resize(base.size() - 4);
  return base;
}

const BuiltinModule* ModuleOf(HMODULE module) {
  for (const BuiltinModule& entry : kModules) {
    if (reinterpret_cast<HMODULE>(const_cast<BuiltinModule*>(&entry)) == module) return &entry;
  }
  return nullptr;
}

}  // namespace

namespace qw {

void SetCommonControlsVersion(DWORD major, DWORD minor) {
  g_commonControlsMajor.store(major);
  g_commonControlsMinor.store(minor);
}

}  // namespace qw

namespace qw::kernel {

HMODULE FindBuiltinModule(LPCWSTR name) {
  if (!name || !*name) return nullptr;
  const std::string wanted = BaseName(qw::WideToUtf8(name));
  for (const BuiltinModule& entry : kModules) {
    if (::strcasecmp(entry.name, wanted.c_str()) == 0) return reinterpret_cast<HMODULE>(const_cast<BuiltinModule*>(&entry));
  }
  return nullptr;
}

bool IsBuiltinModule(HMODULE module) { return ModuleOf(module) != nullptr; }

// The platform's functions live in the libraries the program is linked
// with (the window system, the controls), so names resolve in the global scope.
FARPROC BuiltinProcAddress(HMODULE, LPCSTR name) { return reinterpret_cast<FARPROC>(::dlsym(RTLD_DEFAULT, name)); }

std::wstring BuiltinModulePath(HMODULE module) {
  const BuiltinModule* entry = ModuleOf(module);
  if (!entry) return {};
  return L"C:\\Windows\\System32\\" + qw::Utf8ToWide(entry->name) + L".dll";
}

}  // namespace qw::kernel

WIN_EXTERN_C_BEGIN

HRESULT WINAPI DllGetVersion(DLLVERSIONINFO* pdvi) {
  if (!pdvi || pdvi->cbSize < sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
  pdvi->dwMajorVersion = g_commonControlsMajor.load();
  pdvi->dwMinorVersion = g_commonControlsMinor.load();
  pdvi->dwBuildNumber = 0;
  pdvi->dwPlatformID = DLLVER_PLATFORM_NT;
  return S_OK;
}

WIN_EXTERN_C_END

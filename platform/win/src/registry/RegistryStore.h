// The registry's keys as sections of the per-user registry file, and the
// table of open keys. Every call reads the file afresh; changes are
// read-modify-write cycles of the file.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "profile/CachedProfile.h"
#include "registry/RegistryText.h"
#include "win/registry.h"

namespace qw {

class RegistryStore {
 public:
  static RegistryStore& Instance();
  // "$XDG_CONFIG_HOME/qorvi/registry.ini", else "~/.config/qorvi/registry.ini".
  static std::string FilePath();

  LSTATUS OpenKey(HKEY parent, const wchar_t* subKey, bool create, HKEY* result, DWORD* disposition);
  LSTATUS CloseKey(HKEY key);
  LSTATUS DeleteKey(HKEY parent, const wchar_t* subKey);
  LSTATUS QueryValue(HKEY key, const wchar_t* name, RegistryValue& value);
  LSTATUS SetValue(HKEY key, const wchar_t* name, const RegistryValue& value);
  LSTATUS DeleteValue(HKEY key, const wchar_t* name);
  LSTATUS EnumKey(HKEY key, DWORD index, std::wstring& name);
  LSTATUS EnumValue(HKEY key, DWORD index, std::wstring& name, RegistryValue& value);

 private:
  // The key's section name: the root's name and the encoded path, or nothing for an unknown handle.
  std::optional<std::wstring> SectionOf(HKEY key) const;
  static std::wstring JoinPath(const std::wstring& parent, const wchar_t* subKey);
  static CachedProfile& File();
  static std::vector<std::wstring> SubkeyNames(const IniDocument& document, const std::wstring& section);
  static bool KeyExists(const IniDocument& document, const std::wstring& section);
  static LSTATUS Change(const std::function<LSTATUS(IniDocument&, bool&)>& edit);

  mutable std::mutex lock_;
  std::map<uintptr_t, std::wstring> openKeys_;
  uintptr_t nextHandle_ = 0x1000;
};

}  // namespace qw

// Application settings in the registry, as the class library keeps them once
// SetRegistryKey was called: each section is the key
// HKEY_CURRENT_USER\Software\<registry key>\<application>\<section>; strings
// are REG_SZ, integers REG_DWORD, binary data REG_BINARY.
#pragma once

#include <string>
#include <vector>

#include "win/base.h"

namespace qw {

class RegistryProfile {
 public:
  RegistryProfile(std::wstring registryKey, std::wstring appName);

  // "Software\<registry key>\<application>\<section>", below HKEY_CURRENT_USER.
  std::wstring SectionKey(const std::wstring& section) const;

  // The default when the entry is absent or of another type.
  std::wstring GetString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultText) const;
  UINT GetInt(const wchar_t* section, const wchar_t* entry, int defaultValue) const;
  // False when the entry is absent or not binary.
  bool GetBinary(const wchar_t* section, const wchar_t* entry, std::vector<BYTE>& data) const;

  // A null entry deletes the section, a null value the entry.
  bool WriteString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) const;
  bool WriteInt(const wchar_t* section, const wchar_t* entry, int value) const;
  bool WriteBinary(const wchar_t* section, const wchar_t* entry, const BYTE* data, UINT size) const;

 private:
  bool Query(const wchar_t* section, const wchar_t* entry, DWORD type, std::vector<BYTE>& data) const;
  bool Set(const wchar_t* section, const wchar_t* entry, DWORD type, const BYTE* data, DWORD size) const;

  std::wstring registryKey_;
  std::wstring appName_;
};

}  // namespace qw

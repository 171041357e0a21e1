#include "qw/RegistryProfile.h"

#include <cstring>

#include "win/registry.h"

namespace qw {
namespace {

// Closes a key when it goes out of scope.
class OpenKey {
 public:
  OpenKey() = default;
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY* Out() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

RegistryProfile::RegistryProfile(std::wstring registryKey, std::wstring appName)
    : registryKey_(std::move(registryKey)), appName_(std::move(appName)) {}

std::wstring RegistryProfile::SectionKey(const std::wstring& section) const {
  return L"Software\\" + registryKey_ + L"\\" + appName_ + L"\\" + section;
}

std::wstring RegistryProfile::GetString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultText) const {
  std::vector<BYTE> data;
  if (!Query(section, entry, REG_SZ, data)) return defaultText ? defaultText : L"";
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
  text.resize(std::wcslen(text.c_str()));
  return text;
}

UINT RegistryProfile::GetInt(const wchar_t* section, const wchar_t* entry, int defaultValue) const {
  std::vector<BYTE> data;
  if (!Query(section, entry, REG_DWORD, data) || data.size() != sizeof(DWORD)) return static_cast<UINT>(defaultValue);
  DWORD value;
  std::memcpy(&value, data.data(), sizeof(value));
  return value;
}

bool RegistryProfile::GetBinary(const wchar_t* section, const wchar_t* entry, std::vector<BYTE>& data) const {
  return Query(section, entry, REG_BINARY, data);
}

bool RegistryProfile::WriteString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) const {
  if (!section) return false;
  if (!entry) {
    OpenKey app;
    const std::wstring appKey = L"Software\\" + registryKey_ + L"\\" + appName_;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, appKey.c_str(), 0, KEY_WRITE, app.Out()) != ERROR_SUCCESS) return false;
    return RegDeleteKeyW(app.Get(), section) == ERROR_SUCCESS;
  }
  if (!value) {
    OpenKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, KEY_WRITE, key.Out()) != ERROR_SUCCESS) {
      return false;
    }
    return RegDeleteValueW(key.Get(), entry) == ERROR_SUCCESS;
  }
  const auto size = static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t));
  return Set(section, entry, REG_SZ, reinterpret_cast<const BYTE*>(value), size);
}

bool RegistryProfile::WriteInt(const wchar_t* section, const wchar_t* entry, int value) const {
  const auto number = static_cast<DWORD>(value);
  return Set(section, entry, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
}

bool RegistryProfile::WriteBinary(const wchar_t* section, const wchar_t* entry, const BYTE* data, UINT size) const {
  return Set(section, entry, REG_BINARY, data, size);
}

bool RegistryProfile::Query(const wchar_t* section, const wchar_t* entry, DWORD type, std::vector<BYTE>& data) const {
  if (!section || !entry) return false;
  OpenKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS) {
    return false;
  }
  DWORD actualType = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExW(key.Get(), entry, nullptr, &actualType, nullptr, &size) != ERROR_SUCCESS || actualType != type) {
    return false;
  }
  data.resize(size);
  if (RegQueryValueExW(key.Get(), entry, nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS) return false;
  data.resize(size);
  return true;
}

bool RegistryProfile::Set(const wchar_t* section, const wchar_t* entry, DWORD type, const BYTE* data,
                          DWORD size) const {
  if (!section || !entry) return false;
  OpenKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, key.Out(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  return RegSetValueExW(key.Get(), entry, 0, type, data, size) == ERROR_SUCCESS;
}

}  // namespace qw

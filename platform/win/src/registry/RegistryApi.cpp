// The registry functions over the per-user registry file.
#include <algorithm>
#include <cstring>

#include "registry/RegistryStore.h"
#include "win/registry.h"

namespace {

using qw::RegistryStore;
using qw::RegistryValue;

// Copies value data with the Windows size protocol: a null buffer asks for the size.
LSTATUS CopyData(const RegistryValue& value, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  if (lpType) *lpType = value.type;
  if (!lpcbData) return ERROR_SUCCESS;
  const auto size = static_cast<DWORD>(value.data.size());
  const bool fits = !lpData || *lpcbData >= size;
  if (lpData && fits) std::copy(value.data.begin(), value.data.end(), lpData);
  *lpcbData = size;
  return fits ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

// Copies a name into a buffer of *lpcch characters; *lpcch becomes its length without the NUL.
LSTATUS CopyName(const std::wstring& name, LPWSTR lpName, LPDWORD lpcch) {
  if (!lpName || !lpcch) return ERROR_INVALID_PARAMETER;
  if (*lpcch <= name.size()) return ERROR_MORE_DATA;
  name.copy(lpName, name.size());
  lpName[name.size()] = L'\0';
  *lpcch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  return RegistryStore::Instance().OpenKey(hKey, lpSubKey, false, phkResult, nullptr);
}

LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                               REGSAM samDesired, struct _SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                               LPDWORD lpdwDisposition) {
  return RegistryStore::Instance().OpenKey(hKey, lpSubKey, true, phkResult, lpdwDisposition);
}

LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) {
  RegistryValue value;
  const LSTATUS status = RegistryStore::Instance().QueryValue(hKey, lpValueName, value);
  return status == ERROR_SUCCESS ? CopyData(value, lpType, lpData, lpcbData) : status;
}

LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                              DWORD cbData) {
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  const RegistryValue value{dwType, lpData ? std::vector<BYTE>(lpData, lpData + cbData) : std::vector<BYTE>()};
  return RegistryStore::Instance().SetValue(hKey, lpValueName, value);
}

LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return RegistryStore::Instance().DeleteValue(hKey, lpValueName);
}

LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) { return RegistryStore::Instance().DeleteKey(hKey, lpSubKey); }

LSTATUS WINAPI RegCloseKey(HKEY hKey) { return RegistryStore::Instance().CloseKey(hKey); }

LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  std::wstring name;
  const LSTATUS status = RegistryStore::Instance().EnumKey(hKey, dwIndex, name);
  if (status != ERROR_SUCCESS) return status;
  if (lpClass && lpcchClass && *lpcchClass) {
    lpClass[0] = L'\0';
    *lpcchClass = 0;
  }
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return CopyName(name, lpName, lpcchName);
}

LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  std::wstring name;
  RegistryValue value;
  const LSTATUS status = RegistryStore::Instance().EnumValue(hKey, dwIndex, name, value);
  if (status != ERROR_SUCCESS) return status;
  const LSTATUS nameStatus = CopyName(name, lpValueName, lpcchValueName);
  return nameStatus != ERROR_SUCCESS ? nameStatus : CopyData(value, lpType, lpData, lpcbData);
}

// Creation of objects by class id: the class's library is found under
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, where the library's
// DllRegisterServer put it, and asked for its class factory. The web browser
// control is part of the system and answers without registration.
#include <combaseapi.h>

#include <cwctype>
#include <map>
#include <mutex>
#include <string>

#include "../kernel/ComInit.h"
#include "win/registry.h"

namespace {

const CLSID kSystemWebBrowserClass = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const wchar_t kSystemWebBrowserLibrary[] = L"qorviweb.ocx";

// Libraries stay loaded once a class of theirs was asked for, as COM keeps
// them until CoFreeUnusedLibraries.
std::mutex g_comLibraryLock;
// Keyed by the path text exactly as ComRegisteredLibrary gives it. Callers must hold
// g_comLibraryLock, as ComLibraryFor does, because the map itself has no locking.
std::map<std::wstring, HMODULE>& ComLoadedLibraries() {
  static std::map<std::wstring, HMODULE> libraries;
  return libraries;
}

std::wstring ComClassKeyPath(REFCLSID clsid) {
  // A class id in text is 38 characters with its braces, so 40 leaves room for the terminator.
  wchar_t text[40];
  StringFromGUID2(clsid, text, 40);
  return std::wstring(L"CLSID\\") + text + L"\\InprocServer32";
}

std::wstring ComRegisteredLibrary(REFCLSID clsid) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, ComClassKeyPath(clsid).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    // The built-in library is used only when the key cannot be opened. A key that exists but holds
    // no usable path gives an empty result, even for this class.
    return clsid == kSystemWebBrowserClass ? kSystemWebBrowserLibrary : L"";
  }
  wchar_t path[MAX_PATH] = {};
  // One character is held back from the zeroed array, so the path stays terminated even if the
  // stored value has no terminator. A longer value makes the query fail and gives an empty path.
  DWORD size = sizeof(path) - sizeof(wchar_t);
  DWORD type = 0;
  const LSTATUS status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_SZ ? std::wstring(path) : std::wstring();
}

HMODULE ComLibraryFor(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(g_comLibraryLock);
  // operator[] adds a null entry for a new path. If loading fails the entry stays null, so the
  // next request tries the load again.
  HMODULE& module = ComLoadedLibraries()[path];
  if (!module) module = LoadLibraryW(path.c_str());
  return module;
}

int ClassIdHexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// `digits` hexadecimal digits at `text`, or false.
bool ReadClassIdHex(const wchar_t* text, int digits, uint64_t* value) {
  *value = 0;
  // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 1 * 16 + 15 = 31. A bad
  // digit leaves a partial value, which callers must discard.
  for (int i = 0; i < digits; ++i) {
    const int digit = ClassIdHexDigit(text[i]);
    if (digit < 0) return false;
    *value = (*value << 4) | static_cast<uint64_t>(digit);
  }
  return true;
}

}  // namespace

WIN_EXTERN_C_BEGIN

HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid) {
  if (!pclsid) return E_INVALIDARG;
  *pclsid = CLSID{};
  // {8-4-4-4-12}: the dashes and braces at fixed places.
  if (!lpsz || std::wcslen(lpsz) != 38 || lpsz[0] != L'{' || lpsz[37] != L'}' || lpsz[9] != L'-' ||
      lpsz[14] != L'-' || lpsz[19] != L'-' || lpsz[24] != L'-') {
    return CO_E_CLASSSTRING;
  }
  uint64_t value = 0;
  // Built in a local and copied out only when every field has parsed, so a malformed string leaves
  // the zeroed id in pclsid.
  CLSID clsid{};
  if (!ReadClassIdHex(lpsz + 1, 8, &value)) return CO_E_CLASSSTRING;
  clsid.Data1 = static_cast<uint32_t>(value);
  if (!ReadClassIdHex(lpsz + 10, 4, &value)) return CO_E_CLASSSTRING;
  clsid.Data2 = static_cast<uint16_t>(value);
  if (!ReadClassIdHex(lpsz + 15, 4, &value)) return CO_E_CLASSSTRING;
  clsid.Data3 = static_cast<uint16_t>(value);
  // Positions of the eight two-digit bytes: two before the last dash at 24 and six after it, the
  // last pair ending just before the brace at 37.
  static const int kByteOffsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadClassIdHex(lpsz + kByteOffsets[i], 2, &value)) return CO_E_CLASSSTRING;
    clsid.Data4[i] = static_cast<uint8_t>(value);
  }
  *pclsid = clsid;
  return S_OK;
}

// Checks run from the cheapest to the library load, and each stage has its own error: COM not
// started, no in-process context or registration, library not loadable, entry point absent. Other
// context bits are accepted as long as the in-process one is set.
HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!qw::kernel::IsComInitialized()) return CO_E_NOTINITIALIZED;
  if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  const std::wstring path = ComRegisteredLibrary(rclsid);
  if (path.empty()) return REGDB_E_CLASSNOTREG;
  HMODULE module = ComLibraryFor(path);
  if (!module) return CO_E_DLLNOTFOUND;
  auto getClassObject =
      reinterpret_cast<LPFNGETCLASSOBJECT>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  if (!getClassObject) return CO_E_ERRORINDLL;
  return getClassObject(rclsid, riid, ppv);
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  const HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  const HRESULT created = factory->CreateInstance(pUnkOuter, riid, ppv);
  // The factory is needed only for this one call and is released whether or not creation worked.
  // The library stays in the loaded map, so the new object's code remains in memory.
  factory->Release();
  return created;
}

WIN_EXTERN_C_END

#include "IniCache.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwchar>
#include <sstream>
#include <vector>

#include "AutoLock.h"

namespace {

constexpr int kStringBufferChars = 2048;
constexpr int kDoubleBufferChars = 128;

std::wstring OrEmpty(const wchar_t* text) { return text ? text : L""; }

}  // namespace

CIniCache::CIniCache(const wchar_t* path) {
  if (path) SetFile(path);
}

CIniCache::~CIniCache() { Flush(); }

void CIniCache::SetFile(const wchar_t* path) {
  CAutoLock guard(&m_lock);
  m_path = OrEmpty(path);
  m_fileExists = !m_path.empty() && PathFileExistsW(m_path.c_str());
}

bool CIniCache::FileExists() {
  CAutoLock guard(&m_lock);
  return m_fileExists;
}

std::wstring CIniCache::Path() {
  CAutoLock guard(&m_lock);
  return m_path;
}

// Until the file exists the cache answers what was set in this process and
// the caller's default otherwise, without reading the file.
int CIniCache::GetInt(const wchar_t* section, const wchar_t* key, int defaultValue, bool useCache) {
  std::wstring cached;
  if (!FileExists()) return Lookup(section, key, cached) ? static_cast<int>(std::wcstol(cached.c_str(), nullptr, 10))
                                                          : defaultValue;
  if (useCache && Lookup(section, key, cached)) return static_cast<int>(std::wcstol(cached.c_str(), nullptr, 10));
  const int value = static_cast<int>(GetPrivateProfileIntW(section, key, defaultValue, Path().c_str()));
  SetInt(section, key, value, true);
  return value;
}

std::wstring CIniCache::GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                  bool useCache) {
  std::wstring cached;
  if (!FileExists()) return Lookup(section, key, cached) ? cached : OrEmpty(defaultValue);
  if (useCache && Lookup(section, key, cached)) return cached;
  const std::wstring value = ReadString(section, key, defaultValue, kStringBufferChars);
  SetString(section, key, value.c_str(), true);
  return value;
}

double CIniCache::GetDouble(const wchar_t* section, const wchar_t* key, double defaultValue, bool useCache) {
  std::wstring cached;
  if (!FileExists()) return Lookup(section, key, cached) ? std::wcstod(cached.c_str(), nullptr) : defaultValue;
  if (useCache && Lookup(section, key, cached)) return std::wcstod(cached.c_str(), nullptr);
  std::wostringstream defaultText;
  defaultText << defaultValue;
  const std::wstring text = ReadString(section, key, defaultText.str().c_str(), kDoubleBufferChars);
  const double value = std::wcstod(text.c_str(), nullptr);
  SetDouble(section, key, value, true);
  return value;
}

std::wstring CIniCache::ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                   int size) {
  std::vector<wchar_t> buffer(size, L'\0');
  GetPrivateProfileStringW(section, key, defaultValue, buffer.data(), size - 1, Path().c_str());
  return buffer.data();
}

bool CIniCache::SetString(const wchar_t* section, const wchar_t* key, const wchar_t* value, bool writeFile) {
  std::wstring previous;
  bool wasCached;
  bool fileExisted;
  {
    CAutoLock guard(&m_lock);
    wasCached = Lookup(section, key, previous);
    m_sections[OrEmpty(section)][OrEmpty(key)] = OrEmpty(value);
    fileExisted = m_fileExists;
  }
  if (!writeFile && fileExisted) return true;
  const bool written = WriteValue(section, key, value);
  if (!written) {
    Restore(section, key, value, wasCached ? &previous : nullptr);
  } else if (!fileExisted) {
    CAutoLock guard(&m_lock);
    m_fileExists = !m_path.empty() && PathFileExistsW(m_path.c_str());
  }
  return written;
}

// After a failed write the cache answers what it answered before, so nothing
// serves a value the file never received. A value set meanwhile by another
// thread is left alone.
void CIniCache::Restore(const wchar_t* section, const wchar_t* key, const wchar_t* failedValue,
                        const std::wstring* previous) {
  CAutoLock guard(&m_lock);
  const auto foundSection = m_sections.find(OrEmpty(section));
  if (foundSection == m_sections.end()) return;
  const auto foundKey = foundSection->second.find(OrEmpty(key));
  if (foundKey == foundSection->second.end() || foundKey->second != OrEmpty(failedValue)) return;
  if (previous != nullptr) {
    foundKey->second = *previous;
    return;
  }
  foundSection->second.erase(foundKey);
  if (foundSection->second.empty()) m_sections.erase(foundSection);
}

bool CIniCache::SetInt(const wchar_t* section, const wchar_t* key, int value, bool writeFile) {
  return SetString(section, key, std::to_wstring(value).c_str(), writeFile);
}

bool CIniCache::SetDouble(const wchar_t* section, const wchar_t* key, double value, bool writeFile) {
  std::wostringstream text;
  text << value;
  return SetString(section, key, text.str().c_str(), writeFile);
}

bool CIniCache::Lookup(const wchar_t* section, const wchar_t* key, std::wstring& out) {
  CAutoLock guard(&m_lock);
  const auto foundSection = m_sections.find(OrEmpty(section));
  if (foundSection == m_sections.end()) return false;
  const auto foundKey = foundSection->second.find(OrEmpty(key));
  if (foundKey == foundSection->second.end()) return false;
  out = foundKey->second;
  return true;
}

bool CIniCache::HasKey(const wchar_t* section, const wchar_t* key) {
  std::wstring ignored;
  return Lookup(section, key, ignored);
}

bool CIniCache::WriteValue(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  const std::wstring path = Path();
  if (!WritePrivateProfileStringW(section, key, value, path.c_str())) return false;
  return m_writesBehind || WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str()) != FALSE;
}

void CIniCache::Flush() {
  CAutoLock guard(&m_lock);
  if (!m_fileExists) return;
  for (const auto& [section, keys] : m_sections) {
    for (const auto& [key, value] : keys) {
      WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), m_path.c_str());
    }
  }
}

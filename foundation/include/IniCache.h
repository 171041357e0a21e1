// A write-through, lazily filled in-memory cache over one INI file.
#pragma once

#include <map>
#include <string>

#include "MutexLock.h"

class CIniCache {
 public:
  explicit CIniCache(const wchar_t* path = nullptr);
  ~CIniCache();
  CIniCache(const CIniCache&) = delete;
  CIniCache& operator=(const CIniCache&) = delete;

  void SetFile(const wchar_t* path);

  int GetInt(const wchar_t* section, const wchar_t* key, int defaultValue, bool useCache = true);
  std::wstring GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                         bool useCache = true);
  double GetDouble(const wchar_t* section, const wchar_t* key, double defaultValue, bool useCache = true);
  bool SetString(const wchar_t* section, const wchar_t* key, const wchar_t* value, bool writeFile = true);
  bool SetInt(const wchar_t* section, const wchar_t* key, int value, bool writeFile = true);
  bool SetDouble(const wchar_t* section, const wchar_t* key, double value, bool writeFile = true);

  bool Lookup(const wchar_t* section, const wchar_t* key, std::wstring& out);
  bool HasKey(const wchar_t* section, const wchar_t* key);
  bool WriteValue(const wchar_t* section, const wchar_t* key, const wchar_t* value);
  void Flush();
  // A write counts once the file holds it, so that a failed one leaves the
  // cache as it was. A cache whose callers never look at a write's answer may
  // leave the disk write to the system's profile writer instead, and return at
  // once.
  void SetWritesBehind(bool writesBehind) { m_writesBehind = writesBehind; }

 private:
  using Section = std::map<std::wstring, std::wstring>;

  bool FileExists();
  std::wstring Path();
  void Restore(const wchar_t* section, const wchar_t* key, const wchar_t* failedValue,
               const std::wstring* previous);
  std::wstring ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, int size);

  bool m_fileExists = false;
  bool m_writesBehind = false;
  std::map<std::wstring, Section> m_sections;
  std::wstring m_path;
  CMutexLock m_lock;
};

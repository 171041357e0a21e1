/*
 * Owns one loaded library: Load maps it and lets the derived class bind its exports through
 * GetProcs, and Unload frees it and has ClearProcs drop them, with 0 meaning success throughout.
 */
#include "PluginEntity.h"

#include <cwchar>

CPluginEntity::CPluginEntity() : m_hModule(nullptr) { wmemset(m_szPath, 0, MAX_PATH); }

// Runs this class's Unload: the derived part is gone, its pointers with it.
CPluginEntity::~CPluginEntity() { CPluginEntity::Unload(); }

int CPluginEntity::Load(LPCWSTR path) {
  Unload();
  wcsncpy(m_szPath, path != nullptr ? path : L"", MAX_PATH - 1);
  // wcsncpy writes no terminator when it cuts a long path.
  m_szPath[MAX_PATH - 1] = L'\0';
  // The flag makes the search for the library's own dependencies start in its folder, not in the
  // program's.
  m_hModule = LoadLibraryExW(m_szPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (m_hModule == nullptr) return 1;
  return GetProcs();
}

void CPluginEntity::Unload() {
  if (m_hModule != nullptr) {
    FreeLibrary(m_hModule);
    m_hModule = nullptr;
  }
  ClearProcs();
}

int CPluginEntity::GetProcs() { return 0; }

int CPluginEntity::ClearProcs() { return 0; }

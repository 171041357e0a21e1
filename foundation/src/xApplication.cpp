/*
 * Finds the module's path once, however many threads ask, and caches it; a failed lookup leaves it
 * empty.
 */
#include "xApplication.h"

#include "xUtility.h"

std::wstring xApplication::GetModulePath() {
  std::call_once(m_pathOnce, [this] {
    if (GetModuleFileNameW(m_hModule, m_szModulePath, MAX_PATH) == 0) m_szModulePath[0] = L'\0';
  });
  return m_szModulePath;
}

std::wstring xApplication::GetModuleFolder() { return xGetFolderPart(GetModulePath()); }

xApplication& xGetApplication() {
  static xApplication application;
  return application;
}

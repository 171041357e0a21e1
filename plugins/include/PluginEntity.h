// The holder of one plug-in library: loads it by full path, lets the kind
// bind its exports and frees the library again. Each kind of plug-in derives
// from it and binds its own export names.
#pragma once

#include <windows.h>

class CPluginEntity {
 public:
  CPluginEntity();
  virtual ~CPluginEntity();
  CPluginEntity(const CPluginEntity&) = delete;
  CPluginEntity& operator=(const CPluginEntity&) = delete;

  // 0: loaded and bound; 1: the library did not load or lacks the kind's
  // first export, and nothing stays loaded.
  virtual int Load(LPCWSTR path);
  virtual void Unload();
  // 0: bound; 1: the kind's first export is missing (already unloaded).
  virtual int GetProcs();
  virtual int ClearProcs();

  HMODULE GetModule() const { return m_hModule; }
  LPCWSTR GetPath() const { return m_szPath; }

 protected:
  HMODULE m_hModule;
  WCHAR m_szPath[MAX_PATH];
};

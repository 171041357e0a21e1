// The registry of the device-configuration plug-ins: every
// "libconfig_*.dll" of the sub-folders "libconfig_*" of the configuration
// plug-in folder, by file name. Used on the UI thread only.
#pragma once

#include <atlstr.h>

#include <map>
#include <memory>
#include <string>

#include "PluginDeviceConfigEntity.h"

class CPluginDeviceConfigMgr {
 public:
  CPluginDeviceConfigMgr();
  virtual ~CPluginDeviceConfigMgr();
  CPluginDeviceConfigMgr(const CPluginDeviceConfigMgr&) = delete;
  CPluginDeviceConfigMgr& operator=(const CPluginDeviceConfigMgr&) = delete;

  // Made on first use; the application deletes it once at exit.
  static CPluginDeviceConfigMgr* GetInstance();
  static void DeleteInstance();
  static bool HasInstance();

  // `folder` ends in a backslash.
  void ScanFolders(const CString& folder);
  void LoadFolder(const CString& subFolder);

  // The first plug-in, in file-name order, that serves such a device in that
  // mode; else the common plug-in; null when there is none.
  CPluginDeviceConfigEntity* FindEntity(int protocol, int factoryType, int mode) const;
  void SetActiveEntity(CPluginDeviceConfigEntity* entity) { m_pActive = entity; }
  CPluginDeviceConfigEntity* GetActiveEntity() const { return m_pActive; }
  CPluginDeviceConfigEntity* GetCommonEntity() const { return m_pCommon; }
  // The active plug-in's answer for the message; 0 without one.
  int PreTranslateMessage(MSG* msg) const;
  void UnloadAll();
  int GetCount() const { return static_cast<int>(m_mapEntities.size()); }
  CPluginDeviceConfigEntity* GetEntity(const char* fileName) const;

 private:
  std::map<std::string, std::unique_ptr<CPluginDeviceConfigEntity>> m_mapEntities;
  CPluginDeviceConfigEntity* m_pActive = nullptr;
  CPluginDeviceConfigEntity* m_pCommon = nullptr;
};

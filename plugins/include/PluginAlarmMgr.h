// The registry of the loaded alarm plug-ins, in the order of their file names.
#pragma once

#include <atlstr.h>

#include <map>
#include <memory>

#include "PluginAlarmEntity.h"

class CPluginAlarmMgr {
 public:
  static CPluginAlarmMgr* GetInstance();

  // Registers a plug-in under its file name; a later one of the same name replaces it.
  void AddPlugin(const CString& fileName, std::unique_ptr<CPluginAlarmEntity> plugin);
  void RemovePlugin(const CString& fileName);
  int GetCount() const { return static_cast<int>(m_mapPlugins.size()); }
  // The first plug-in that serves the alarm (given from its byte 32 on); null when none.
  CPluginAlarmEntity* FindShowingPlugin(const void* alarmInfo) const;

 private:
  std::map<CString, std::unique_ptr<CPluginAlarmEntity>> m_mapPlugins;
};

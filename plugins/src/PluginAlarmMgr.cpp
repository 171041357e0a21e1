#include "PluginAlarmMgr.h"

CPluginAlarmMgr* CPluginAlarmMgr::GetInstance() {
  static CPluginAlarmMgr registry;
  return &registry;
}

void CPluginAlarmMgr::AddPlugin(const CString& fileName, std::unique_ptr<CPluginAlarmEntity> plugin) {
  m_mapPlugins[fileName] = std::move(plugin);
}

void CPluginAlarmMgr::RemovePlugin(const CString& fileName) { m_mapPlugins.erase(fileName); }

CPluginAlarmEntity* CPluginAlarmMgr::FindShowingPlugin(const void* alarmInfo) const {
  for (const auto& [name, plugin] : m_mapPlugins) {
    if (plugin->IsShowAlarm(alarmInfo)) return plugin.get();
  }
  return nullptr;
}

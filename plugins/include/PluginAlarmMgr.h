// The registry of the loaded alarm plug-ins, in the order of their file
// names. Each sub-folder "libpluginalarm_*" of the alarm plug-in folder holds
// plug-ins "libpluginalarm_*.dll". Filled once by the main window and not
// changed afterwards, so the per-alarm calls walk it without the lock.
#pragma once

#include <atlstr.h>

#include <map>
#include <memory>

#include "MutexLock.h"
#include "PluginAlarmEntity.h"

class CPluginAlarmMgr {
 public:
  // The host objects every plug-in is handed when it is loaded, by index.
  enum { kHostObjectCount = 8 };

  CPluginAlarmMgr();
  ~CPluginAlarmMgr();
  CPluginAlarmMgr(const CPluginAlarmMgr&) = delete;
  CPluginAlarmMgr& operator=(const CPluginAlarmMgr&) = delete;

  static CPluginAlarmMgr* GetInstance();

  void ScanFolders(const CString& folder);
  // The first plug-in that serves the alarm (given from its byte 32 on); null when none.
  CPluginAlarmEntity* FindShowingPlugin(const void* alarmInfo) const;
  // Lets every plug-in report its linkable alarm kinds through `callback`,
  // each under the registry's lock; the callback must not call back in here.
  void GetAlarmLinkInfo(int vehicleId, void* user, AlarmLinkItemCB callback);
  // Every plug-in drops the linkage handed over for display but never saved.
  void ReloadAlarmActions();
  // Hands the whole record to every plug-in that takes alarm pictures.
  int AlarmPicUpload(const _GPSVehicleAlarm* alarm) const;
  // Uninitialises, frees and deletes every plug-in.
  void UnloadAll();
  int GetCount() const { return static_cast<int>(m_mapPlugins.size()); }

  // Registers a plug-in under its file name; a later one of the same name replaces it.
  void AddPlugin(const CString& fileName, std::unique_ptr<CPluginAlarmEntity> plugin);
  void RemovePlugin(const CString& fileName);

 private:
  void LoadFolder(const CString& folder);
  // Tells a freshly loaded plug-in its module, language, host objects and
  // action folder, then initialises it.
  void StartPlugin(CPluginAlarmEntity* plugin) const;

  std::map<CString, std::unique_ptr<CPluginAlarmEntity>> m_mapPlugins;
  void* m_HostObjects[kHostObjectCount];
  CMutexLock m_lock;
};

/*
 * Keeps the registry of loaded alarm plug-ins, filed by file name, and passes the host's alarm
 * calls on to them. ScanFolders looks for plug-in sub-folders, LoadFolder loads the libraries in
 * each, and StartPlugin tells a library its surroundings before initialising it. Later calls
 * either pick the first plug-in that accepts an alarm or go to each plug-in that has the export.
 * UnloadAll uninitialises and frees the plug-ins, and the destructor runs it too.
 */
#include "PluginAlarmMgr.h"

#include <windows.h>

#include "AutoLock.h"
#include "ConfigSelvoINI.h"
#include "LangMgr.h"
#include "LoginInfo.h"
#include "MgrConfig.h"
#include "MyMapInfo.h"
#include "SvrVersion.h"
#include "VMgrDevice.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "VMgrVehicle.h"
#include "VersionsMgr.h"

namespace {

// The server version lives in static members; any object of the class
// reaches it.
CSvrVersion g_SvrVersion;

}  // namespace

// The host objects are made first, so they outlive the registry and the
// plug-ins still find them while they are uninitialised at exit.
CPluginAlarmMgr::CPluginAlarmMgr()
    : m_HostObjects{CVMgrVehicle::GetInstance(),
                    CConfigSelvoINI::GetInstance(),
                    CVMgrMyMapInfomation::GetInstance(),
                    &g_SvrVersion,
                    CVMgrDevice::GetInstance(),
                    CVersionsMgr::GetInstance(),
                    CVMgrDeviceUserAlarmShield::GetInstance(),
                    CLoginInfo::GetInstance()} {}

CPluginAlarmMgr::~CPluginAlarmMgr() { UnloadAll(); }

// The registry is built on the first call and destroyed at process exit, where its destructor
// unloads whatever is still filed.
CPluginAlarmMgr* CPluginAlarmMgr::GetInstance() {
  static CPluginAlarmMgr registry;
  return &registry;
}

// The folder must end in a separator, since the search pattern is appended to it directly. A path
// of MAX_PATH characters or more, or one without matches, loads nothing.
void CPluginAlarmMgr::ScanFolders(const CString& folder) {
  if (folder.GetLength() >= MAX_PATH) return;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(folder + L"libpluginalarm_*", &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) LoadFolder(folder + data.cFileName + L"\\");
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

void CPluginAlarmMgr::LoadFolder(const CString& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(folder + L"libpluginalarm_*.dll", &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    auto plugin = std::make_unique<CPluginAlarmEntity>();
    if (plugin->LoadPlugin(folder + data.cFileName) != 0) continue;
    StartPlugin(plugin.get());
    const CString name(data.cFileName);
    // The name is looked up before the move because a refused emplace may already have consumed
    // the pointer, and the duplicate is still needed below for PA_UnInitialize.
    if (m_mapPlugins.count(name) == 0) {
      m_mapPlugins.emplace(name, std::move(plugin));
      continue;
    }
    // The same file name in a second sub-folder: the first one stays filed,
    // this one is shut down again rather than left running with no owner.
    if (plugin->PA_UnInitialize != nullptr) plugin->PA_UnInitialize();
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// Each optional export is tested first; PA_Initialize is not, because LoadPlugin refuses a library
// without it. It comes last so that the plug-in already has its module, language, host objects and
// action folder when it starts.
void CPluginAlarmMgr::StartPlugin(CPluginAlarmEntity* plugin) const {
  if (plugin->PA_SetModule != nullptr) plugin->PA_SetModule(plugin->GetModule());
  if (plugin->PA_SetLangPath != nullptr) plugin->PA_SetLangPath(CLangMgr::GetInstance()->GetCurLangName());
  if (plugin->PA_SendMsg != nullptr) {
    // The index is the position in m_HostObjects, so the order of the constructor's list is part
    // of the plug-in interface: index 3, for example, hands over the server version object.
    for (int index = 0; index < kHostObjectCount; ++index) plugin->PA_SendMsg(index, 0, m_HostObjects[index]);
  }
  if (plugin->PA_SetAlarmActionFilePath != nullptr) {
    plugin->PA_SetAlarmActionFilePath(CMgrConfig::GetInstance()->GetAlarmActionFolder());
  }
  plugin->PA_Initialize();
}

// Plug-ins are asked in the order of their file names, not of their folders, and the first that
// accepts the alarm wins. One without PA_IsShowAlarm accepts any alarm and so hides those after
// it. The result stays owned by the registry; null means no plug-in serves the alarm.
CPluginAlarmEntity* CPluginAlarmMgr::FindShowingPlugin(const void* alarmInfo) const {
  for (const auto& [name, plugin] : m_mapPlugins) {
    if (plugin->IsShowAlarm(alarmInfo)) return plugin.get();
  }
  return nullptr;
}

void CPluginAlarmMgr::GetAlarmLinkInfo(int vehicleId, void* user, AlarmLinkItemCB callback) {
  for (const auto& [name, plugin] : m_mapPlugins) {
    if (plugin->PA_GetAlarmLinkInfo == nullptr) continue;
    // The lock is taken anew for each plug-in and held while its export runs.
    CAutoLock lock(&m_lock);
    plugin->PA_GetAlarmLinkInfo(vehicleId, user, callback);
  }
}

void CPluginAlarmMgr::ReloadAlarmActions() {
  for (const auto& [name, plugin] : m_mapPlugins) {
    if (plugin->PA_ReloadAlarmAction != nullptr) plugin->PA_ReloadAlarmAction();
  }
}

int CPluginAlarmMgr::AlarmPicUpload(const _GPSVehicleAlarm* alarm) const {
  for (const auto& [name, plugin] : m_mapPlugins) {
    if (plugin->PA_AlarmPicUpload != nullptr) plugin->PA_AlarmPicUpload(alarm);
  }
  return 0;
}

void CPluginAlarmMgr::UnloadAll() {
  for (auto& [name, plugin] : m_mapPlugins) {
    // This must come before Unload, which frees the library and clears the pointer.
    if (plugin->PA_UnInitialize != nullptr) plugin->PA_UnInitialize();
    plugin->Unload();
  }
  m_mapPlugins.clear();
}

// Files the plug-in as it is, without calling StartPlugin. A plug-in already filed under the name
// is replaced and destroyed.
void CPluginAlarmMgr::AddPlugin(const CString& fileName, std::unique_ptr<CPluginAlarmEntity> plugin) {
  m_mapPlugins[fileName] = std::move(plugin);
}

void CPluginAlarmMgr::RemovePlugin(const CString& fileName) { m_mapPlugins.erase(fileName); }

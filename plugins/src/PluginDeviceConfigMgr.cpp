/*
 * Finds the device configuration libraries in the "libconfig_*" sub-folders, keeps them by file
 * name and chooses the one that suits a device. LoadFolder gives each library its language folder
 * and files it; FindEntity then asks the libraries in turn and falls back on the common one. The
 * map owns the entities, while m_pCommon and m_pActive only point into it and must be cleared
 * together with it. The single instance is made on demand and lives until DeleteInstance.
 */
#include "PluginDeviceConfigMgr.h"

#include <windows.h>

#include "LangMgr.h"
#include "LogWriter.h"

namespace {

CPluginDeviceConfigMgr* g_pDeviceConfigMgr = nullptr;

constexpr char kCommonPluginName[] = "libconfig_common.dll";

// Gives the language path below a plug-in folder, adding a separator only if there is none: both
// "a\b" and "a\b\" lead to "a\b\language\" before the language name is applied.
CString PluginLanguageFolder(const CString& subFolder) {
  CString folder = subFolder;
  if (folder.Right(1) != L"\\" && folder.Right(1) != L"/") folder += L"\\";
  folder += L"language\\";
  CString path;
  return CLangMgr::GetInstance()->AppendLangName(path, folder);
}

}  // namespace

CPluginDeviceConfigMgr::CPluginDeviceConfigMgr() = default;

CPluginDeviceConfigMgr::~CPluginDeviceConfigMgr() { UnloadAll(); }

CPluginDeviceConfigMgr* CPluginDeviceConfigMgr::GetInstance() {
  if (g_pDeviceConfigMgr == nullptr) g_pDeviceConfigMgr = new CPluginDeviceConfigMgr;
  return g_pDeviceConfigMgr;
}

// Deleting unloads the libraries through the destructor. Clearing the pointer lets a later
// GetInstance start again with an empty registry.
void CPluginDeviceConfigMgr::DeleteInstance() {
  delete g_pDeviceConfigMgr;
  g_pDeviceConfigMgr = nullptr;
}

// Lets a caller ask without creating the instance, as GetInstance would.
bool CPluginDeviceConfigMgr::HasInstance() { return g_pDeviceConfigMgr != nullptr; }

void CPluginDeviceConfigMgr::ScanFolders(const CString& folder) {
  if (folder.GetLength() >= MAX_PATH) return;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(folder + L"libconfig_*", &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) LoadFolder(folder + data.cFileName + L"\\");
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

void CPluginDeviceConfigMgr::LoadFolder(const CString& subFolder) {
  if (subFolder.GetLength() >= MAX_PATH) return;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(subFolder + L"libconfig_*.dll", &data);
  if (find == INVALID_HANDLE_VALUE) return;
  // Worked out once for the folder and in narrow characters, as MDVR_SetLangPath takes a narrow
  // string.
  const CStringA languageFolder(PluginLanguageFolder(subFolder));
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    auto entity = std::make_unique<CPluginDeviceConfigEntity>();
    const CString path = subFolder + data.cFileName;
    // Load gives 1 for both causes, so the log text names the two together.
    if (entity->Load(path) != 0) {
      CLogWriter::GetInstance()->Log(2, L"Config plugin %s refused: not loadable or MDVR_SetConfigFunction missing",
                                     path.GetString());
      continue;
    }
    if (entity->MDVR_SetLangPath != nullptr) entity->MDVR_SetLangPath(languageFolder.GetString());
    const std::string name = CStringA(data.cFileName).GetString();
    // A second library of a registered name is freed again at once.
    auto inserted = m_mapEntities.emplace(name, std::move(entity));
    if (!inserted.second) continue;
    // The comparison is exact, including case. The pointer stays good while further libraries are
    // added, because the map holds the entity through a unique_ptr.
    if (name == kCommonPluginName) m_pCommon = inserted.first->second.get();
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// The first library, in map order, whose MDVR_IsEnableDll answers non-zero is taken; one without
// that export is passed over. The fallback is null if no common library was loaded, so callers
// must check the result.
CPluginDeviceConfigEntity* CPluginDeviceConfigMgr::FindEntity(int protocol, int factoryType, int mode) const {
  for (const auto& [name, entity] : m_mapEntities) {
    if (entity->MDVR_IsEnableDll != nullptr && entity->MDVR_IsEnableDll(protocol, factoryType, mode) != 0) {
      return entity.get();
    }
  }
  return m_pCommon;
}

int CPluginDeviceConfigMgr::PreTranslateMessage(MSG* msg) const {
  // With no active library, or one without this export, the answer is 0.
  if (m_pActive == nullptr || m_pActive->MDVR_DllPreTranslateMessage == nullptr) return 0;
  return m_pActive->MDVR_DllPreTranslateMessage(msg);
}

void CPluginDeviceConfigMgr::UnloadAll() {
  // Both pointers refer to entities destroyed below, so they are dropped first.
  m_pActive = nullptr;
  m_pCommon = nullptr;
  for (auto& [name, entity] : m_mapEntities) entity->Unload();
  m_mapEntities.clear();
}

CPluginDeviceConfigEntity* CPluginDeviceConfigMgr::GetEntity(const char* fileName) const {
  // A null name is replaced because a std::string must not be built from a null pointer.
  auto found = m_mapEntities.find(fileName != nullptr ? fileName : "");
  return found != m_mapEntities.end() ? found->second.get() : nullptr;
}

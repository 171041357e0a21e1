/*
 * Loads report plug-ins from the "riziravevi_*" sub-folders and hands them out by index, together
 * with their file names and button texts. ScanFolders numbers the matching entries and LoadFolder
 * files a library under the current number. The entity map holds raw pointers that this registry
 * owns and UnloadAll deletes. The registry itself is created and deleted by a static object, and
 * GetInstance only returns it.
 */
#include "PluginReportMgr.h"

#include <windows.h>

#include <memory>

#include "LangMgr.h"
#include "PluginReportEntity.h"

namespace {

CPluginReportMgr* g_pPluginReportMgr = nullptr;

// Made during static initialisation, before the main window, and deleted at
// process exit.
struct RegistryLifetime {
  RegistryLifetime() { CPluginReportMgr::Create(); }
  ~RegistryLifetime() {
    delete g_pPluginReportMgr;
    g_pPluginReportMgr = nullptr;
  }
} g_RegistryLifetime;

using TextExport = int(WINAPI*)(WCHAR*, int);

// The member pointer selects which export to ask, so the three button getters share this code. A
// missing plug-in or export leaves the zeroed buffer alone and gives an empty text.
CString AskText(const CPluginReportEntity* entity, TextExport CPluginReportEntity::*slot) {
  WCHAR buffer[CPluginReportMgr::kButtonTextSize] = {};
  if (entity != nullptr && entity->*slot != nullptr) {
    (entity->*slot)(buffer, CPluginReportMgr::kButtonTextSize);
    // Keeps the text bounded even if the plug-in filled the whole buffer without a terminator.
    buffer[CPluginReportMgr::kButtonTextSize - 1] = L'\0';
  }
  return buffer;
}

}  // namespace

void CPluginReportMgr::Create() {
  if (g_pPluginReportMgr == nullptr) g_pPluginReportMgr = new CPluginReportMgr;
}

// Gives null before the static object above is constructed and after it is destroyed, so static
// initialisers in other files cannot count on it.
CPluginReportMgr* CPluginReportMgr::GetInstance() { return g_pPluginReportMgr; }

CPluginReportMgr::~CPluginReportMgr() { UnloadAll(); }

void CPluginReportMgr::ScanFolders(const CString& folder) {
  if (folder.GetLength() >= MAX_PATH) return;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(folder + L"riziravevi_*", &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      LoadFolder(folder + data.cFileName + L"\\");
    }
    // Counts each match, also plain files and folders without a usable library, so indexes can
    // have gaps. With a plug-in folder, a file and a second plug-in folder the plug-ins get 0 and
    // 2, while m_nCount is 2. The count runs on over further scans, so their indexes do not
    // collide.
    ++m_nScanned;
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

void CPluginReportMgr::LoadFolder(const CString& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(folder + L"riziravevi_*.dll", &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    auto entity = std::make_unique<CPluginReportEntity>();
    entity->ClearProcs();
    if (entity->Load(folder + data.cFileName) != 0) continue;
    entity->BindLoaderProcs();
    if (entity->CP_SetMoudle != nullptr) entity->CP_SetMoudle(entity->GetModule());
    if (entity->CP_SetLangPath != nullptr) {
      CStringA language(CLangMgr::GetInstance()->GetCurLangName());
      entity->CP_SetLangPath(language.GetString());
    }
    const int index = m_nScanned;
    // An existing name is not overwritten, so the name and the entity of an index come from the
    // same library, the first that loaded.
    m_Names.emplace(index, CString(data.cFileName));
    // The first plug-in found in a sub-folder owns its index; a second one
    // is freed again rather than left loaded with no owner.
    if (!m_Entities.emplace(index, entity.get()).second) continue;
    // Ownership passes to the map only once the entry is in; until then the unique_ptr frees the
    // entity on each early exit.
    entity.release();
    ++m_nCount;
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

CPluginReportEntity* CPluginReportMgr::FindEntity(int index) const {
  auto found = m_Entities.find(index);
  return found != m_Entities.end() ? found->second : nullptr;
}

CString CPluginReportMgr::GetPluginName(int index) const {
  auto found = m_Names.find(index);
  return found != m_Names.end() ? found->second : CString();
}

void CPluginReportMgr::UnloadAll() {
  for (auto& [index, entity] : m_Entities) {
    // The plug-in has to shut down while its library is still mapped.
    if (entity->CP_UnInitialize != nullptr) entity->CP_UnInitialize();
    entity->Unload();
    delete entity;
  }
  m_Entities.clear();
  m_Names.clear();
  m_nCount = 0;
  // Numbering starts at 0 again, so indexes from before this call must not be used after a new
  // scan.
  m_nScanned = 0;
}

CString CPluginReportMgr::GetBtnCaption(int index) const {
  return AskText(FindEntity(index), &CPluginReportEntity::CP_GetPluginBtnCaption);
}

CString CPluginReportMgr::GetBtnNormalImg(int index) const {
  return AskText(FindEntity(index), &CPluginReportEntity::CP_GetPluginBtnNormalImg);
}

CString CPluginReportMgr::GetBtnOverImg(int index) const {
  return AskText(FindEntity(index), &CPluginReportEntity::CP_GetPluginBtnOverImg);
}

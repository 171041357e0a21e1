/*
 * Holds the CP_ exports of one report plug-in in two groups. GetProcs binds the main group while
 * the base class's Load runs and refuses a library without CP_Initialize. BindLoaderProcs adds the
 * module and button exports and has to be called separately after a successful Load. ClearProcs
 * drops both groups.
 */
#include "PluginReportEntity.h"

namespace {

template <class Fn>
void Bind(HMODULE module, Fn& slot, const char* name) {
  // The name must match the library's export letter for letter; otherwise the slot is just null
  // and the export counts as missing.
  slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

CPluginReportEntity::CPluginReportEntity() { ClearProcs(); }

CPluginReportEntity::~CPluginReportEntity() { ClearProcs(); }

int CPluginReportEntity::GetProcs() {
  Bind(m_hModule, CP_Initialize, "CP_Initialize");
  if (CP_Initialize == nullptr) {
    // Frees the module here, so that a failed Load leaves no library mapped.
    Unload();
    return 1;
  }
  Bind(m_hModule, CP_UnInitialize, "CP_UnInitialize");
  Bind(m_hModule, CP_SetCompetence, "CP_SetCompetence");
  Bind(m_hModule, CP_SetThemePath, "CP_SetThemePath");
  Bind(m_hModule, CP_SetLangPath, "CP_SetLangPath");
  Bind(m_hModule, CP_OpenHandle, "CP_OpenHandle");
  Bind(m_hModule, CP_CloseHandle, "CP_CloseHandle");
  Bind(m_hModule, CP_SetDevList, "CP_SetDevList");
  Bind(m_hModule, CP_MoveWnd, "CP_MoveWnd");
  Bind(m_hModule, CP_SetURL, "CP_SetURL");
  Bind(m_hModule, CP_MSG, "CP_MSG");
  Bind(m_hModule, CP_Test, "CP_Test");
  return 0;
}

// Needs a loaded module, and its slots stay null until it is called. Unload clears them, so a
// reload needs this call again.
void CPluginReportEntity::BindLoaderProcs() {
  Bind(m_hModule, CP_SetMoudle, "CP_SetMoudle");
  Bind(m_hModule, CP_GetPluginBtnCaption, "CP_GetPluginBtnCaption");
  Bind(m_hModule, CP_GetPluginBtnNormalImg, "CP_GetPluginBtnNormalImg");
  Bind(m_hModule, CP_GetPluginBtnOverImg, "CP_GetPluginBtnOverImg");
}

int CPluginReportEntity::ClearProcs() {
  CP_Initialize = nullptr;
  CP_UnInitialize = nullptr;
  CP_SetCompetence = nullptr;
  CP_SetThemePath = nullptr;
  CP_SetLangPath = nullptr;
  CP_OpenHandle = nullptr;
  CP_CloseHandle = nullptr;
  CP_SetDevList = nullptr;
  CP_MoveWnd = nullptr;
  CP_SetURL = nullptr;
  CP_MSG = nullptr;
  CP_Test = nullptr;
  CP_SetMoudle = nullptr;
  CP_GetPluginBtnCaption = nullptr;
  CP_GetPluginBtnNormalImg = nullptr;
  CP_GetPluginBtnOverImg = nullptr;
  return 0;
}

/*
 * Holds the MDVR_ exports of one device configuration library as function pointers. The base
 * class's Load maps the library and then calls GetProcs, whose result becomes the result of Load.
 * MDVR_SetConfigFunction is the one required export; the others stay null when the library lacks
 * them, so callers test them first. ClearProcs returns the entity to the state without a library.
 */
#include "PluginDeviceConfigEntity.h"

namespace {

// The slot's own type decides the signature the address is cast to, so a slot declared differently
// from the library's function would go unnoticed here.
template <class Fn>
void BindConfigExport(HMODULE module, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

CPluginDeviceConfigEntity::CPluginDeviceConfigEntity() { CPluginDeviceConfigEntity::ClearProcs(); }

CPluginDeviceConfigEntity::~CPluginDeviceConfigEntity() { CPluginDeviceConfigEntity::ClearProcs(); }

int CPluginDeviceConfigEntity::GetProcs() {
  BindConfigExport(m_hModule, "MDVR_SetConfigFunction", MDVR_SetConfigFunction);
  // Unload frees the module and clears the slots again, so a refused library leaves nothing
  // behind, and the 1 reaches the caller of Load.
  if (MDVR_SetConfigFunction == nullptr) {
    Unload();
    return 1;
  }
  BindConfigExport(m_hModule, "MDVR_IsLoadConfigFile", MDVR_IsLoadConfigFile);
  BindConfigExport(m_hModule, "MDVR_GetDisplayWidth", MDVR_GetDisplayWidth);
  BindConfigExport(m_hModule, "MDVR_GetDisplayHeight", MDVR_GetDisplayHeight);
  BindConfigExport(m_hModule, "MDVR_SetLangPath", MDVR_SetLangPath);
  BindConfigExport(m_hModule, "MDVR_DisplayConfig", MDVR_DisplayConfig);
  BindConfigExport(m_hModule, "MDVR_DllPreTranslateMessage", MDVR_DllPreTranslateMessage);
  BindConfigExport(m_hModule, "MDVR_ActivePage", MDVR_ActivePage);
  BindConfigExport(m_hModule, "MDVR_SaveLocalCfgFile", MDVR_SaveLocalCfgFile);
  BindConfigExport(m_hModule, "MDVR_SaveLocalCfgFileAll", MDVR_SaveLocalCfgFileAll);
  BindConfigExport(m_hModule, "MDVR_SetDevChannelNum", MDVR_SetDevChannelNum);
  BindConfigExport(m_hModule, "MDVR_SetDevType", MDVR_SetDevType);
  BindConfigExport(m_hModule, "MDVR_SetUserType", MDVR_SetUserType);
  BindConfigExport(m_hModule, "MDVR_IsEnableDll", MDVR_IsEnableDll);
  return 0;
}

// Also runs from the base class's Unload, after the library is freed; a slot left out here would
// keep an address in unmapped code.
int CPluginDeviceConfigEntity::ClearProcs() {
  MDVR_SetConfigFunction = nullptr;
  MDVR_IsLoadConfigFile = nullptr;
  MDVR_GetDisplayWidth = nullptr;
  MDVR_GetDisplayHeight = nullptr;
  MDVR_SetLangPath = nullptr;
  MDVR_DisplayConfig = nullptr;
  MDVR_DllPreTranslateMessage = nullptr;
  MDVR_ActivePage = nullptr;
  MDVR_SaveLocalCfgFile = nullptr;
  MDVR_SaveLocalCfgFileAll = nullptr;
  MDVR_SetDevChannelNum = nullptr;
  MDVR_SetDevType = nullptr;
  MDVR_SetUserType = nullptr;
  MDVR_IsEnableDll = nullptr;
  return 0;
}

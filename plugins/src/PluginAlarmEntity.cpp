/*
 * Loads one alarm plug-in library and holds its PA_ exports as function pointers for the host to
 * call. LoadPlugin clears the old pointers, maps the library through the base class and binds the
 * exports by name; a library without PA_Initialize is unloaded again and reported as 1. The other
 * exports may be missing, so a caller tests a pointer before using it. PA_SetTemperatureUnit is
 * static and shared between entities, and m_bTemperatureUnitOwner marks the entity whose library
 * it points into.
 */
#include "PluginAlarmEntity.h"

#include <cwchar>

FN_PA_SetTemperatureUnit CPluginAlarmEntity::PA_SetTemperatureUnit = nullptr;

namespace {

// Only the common alarm plug-in sets the temperature unit.
constexpr const wchar_t* kCommonPluginFile = L"libDarvelt.dll";

template <class Fn>
void Bind(HMODULE module, Fn& slot, const char* name) {
  // GetProcAddress gives null for a name the library does not export, so the slot also tells
  // whether the export exists.
  slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

CPluginAlarmEntity::CPluginAlarmEntity() { ClearProcs(); }

// The shared pointer has to be reset here, because the base destructor that frees the library no
// longer reaches this class's ClearProcs.
CPluginAlarmEntity::~CPluginAlarmEntity() { ClearProcs(); }

int CPluginAlarmEntity::ClearProcs() {
  PA_SetModule = nullptr;
  PA_Initialize = nullptr;
  PA_UnInitialize = nullptr;
  PA_IsShowAlarm = nullptr;
  PA_FormatAlarmString = nullptr;
  PA_SendMsg = nullptr;
  PA_SetLangPath = nullptr;
  PA_GetAlarmLinkInfo = nullptr;
  PA_SetAlarmActionFilePath = nullptr;
  PA_GetDevAction = nullptr;
  PA_SetDevAction = nullptr;
  PA_GetDefultAction = nullptr;
  PA_SetDefultAction = nullptr;
  PA_UpdateAction = nullptr;
  PA_ReloadAlarmAction = nullptr;
  PA_GetAlarmShield = nullptr;
  PA_GetAlarmHandle = nullptr;
  PA_AlarmProcess = nullptr;
  PA_AlarmPicUpload = nullptr;
  // The shared pointer would otherwise lead into a freed library.
  if (m_bTemperatureUnitOwner) {
    PA_SetTemperatureUnit = nullptr;
    m_bTemperatureUnitOwner = false;
  }
  return 0;
}

int CPluginAlarmEntity::LoadPlugin(LPCWSTR path) {
  ClearProcs();
  if (Load(path) != 0) return 1;
  Bind(m_hModule, PA_Initialize, "PA_Initialize");
  if (PA_Initialize == nullptr) {
    Unload();
    return 1;
  }
  Bind(m_hModule, PA_SetModule, "PA_SetModule");
  Bind(m_hModule, PA_UnInitialize, "PA_UnInitialize");
  Bind(m_hModule, PA_IsShowAlarm, "PA_IsShowAlarm");
  BindTemperatureUnit();
  Bind(m_hModule, PA_FormatAlarmString, "PA_FormatAlarmString");
  Bind(m_hModule, PA_SetLangPath, "PA_SetLangPath");
  Bind(m_hModule, PA_SendMsg, "PA_SendMsg");
  Bind(m_hModule, PA_GetAlarmLinkInfo, "PA_GetAlarmLinkInfo");
  Bind(m_hModule, PA_SetAlarmActionFilePath, "PA_SetAlarmActionFilePath");
  Bind(m_hModule, PA_GetDevAction, "PA_GetDevAction");
  Bind(m_hModule, PA_SetDevAction, "PA_SetDevAction");
  Bind(m_hModule, PA_GetDefultAction, "PA_GetDefultAction");
  Bind(m_hModule, PA_SetDefultAction, "PA_SetDefultAction");
  Bind(m_hModule, PA_UpdateAction, "PA_UpdateAction");
  Bind(m_hModule, PA_ReloadAlarmAction, "PA_ReloadAlarmAction");
  Bind(m_hModule, PA_GetAlarmShield, "PA_GetAlarmShield");
  Bind(m_hModule, PA_GetAlarmHandle, "PA_GetAlarmHandle");
  Bind(m_hModule, PA_AlarmProcess, "PA_AlarmProcess");
  Bind(m_hModule, PA_AlarmPicUpload, "PA_AlarmPicUpload");
  return 0;
}

// Binds the shared pointer only while it is null, so the first matching library keeps it until its
// entity is cleared. The name is sought anywhere in the path and case matters:
// "libpluginalarm_libDarvelt.dll" matches as well.
void CPluginAlarmEntity::BindTemperatureUnit() {
  if (PA_SetTemperatureUnit != nullptr || wcsstr(m_szPath, kCommonPluginFile) == nullptr) return;
  Bind(m_hModule, PA_SetTemperatureUnit, "PA_SetTemperatureUnit");
  // Without the export nobody becomes owner, and a library loaded later can still bind the
  // pointer.
  m_bTemperatureUnitOwner = PA_SetTemperatureUnit != nullptr;
}

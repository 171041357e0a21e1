// The holder of one device-configuration plug-in: its "MDVR_" exports, each
// null until bound. Only MDVR_SetConfigFunction is required; every caller
// tests a pointer first and takes a missing export's result as zero.
#pragma once

#include <windows.h>

#include "PluginEntity.h"

struct DevCfgBuffer;

// The host callbacks handed to a plug-in that drives its own transfers.
using DevCfgTransparentCB = int(WINAPI*)(int command, const DevCfgBuffer* request, DevCfgBuffer* reply, void* user);
using DevCfgFileTransferCB = int(WINAPI*)(int direction, const char* path, void* user);

using FN_MDVR_SetConfigFunction = void(WINAPI*)(DevCfgTransparentCB transparent, DevCfgFileTransferCB transfer,
                                                void* user);
using FN_MDVR_Int = int(WINAPI*)();
using FN_MDVR_SetLangPath = void(WINAPI*)(const char* folder);
using FN_MDVR_DisplayConfig = HWND(WINAPI*)(HWND frame, const char* configFile);
using FN_MDVR_DllPreTranslateMessage = int(WINAPI*)(MSG* msg);
using FN_MDVR_SaveLocalCfgFile = int(WINAPI*)(const char* file, int flag);
using FN_MDVR_SetInt = void(WINAPI*)(int value);
using FN_MDVR_SetUserType = void(WINAPI*)();
using FN_MDVR_IsEnableDll = int(WINAPI*)(int protocol, int factoryType, int mode);

class CPluginDeviceConfigEntity : public CPluginEntity {
 public:
  CPluginDeviceConfigEntity();
  ~CPluginDeviceConfigEntity() override;

  int GetProcs() override;
  int ClearProcs() override;

  FN_MDVR_SetConfigFunction MDVR_SetConfigFunction;
  FN_MDVR_Int MDVR_IsLoadConfigFile;
  FN_MDVR_Int MDVR_GetDisplayWidth;
  FN_MDVR_Int MDVR_GetDisplayHeight;
  FN_MDVR_SetLangPath MDVR_SetLangPath;
  FN_MDVR_DisplayConfig MDVR_DisplayConfig;
  FN_MDVR_DllPreTranslateMessage MDVR_DllPreTranslateMessage;
  FN_MDVR_Int MDVR_ActivePage;
  FN_MDVR_SaveLocalCfgFile MDVR_SaveLocalCfgFile;
  FN_MDVR_SaveLocalCfgFile MDVR_SaveLocalCfgFileAll;
  FN_MDVR_SetInt MDVR_SetDevChannelNum;
  FN_MDVR_SetInt MDVR_SetDevType;
  FN_MDVR_SetUserType MDVR_SetUserType;
  FN_MDVR_IsEnableDll MDVR_IsEnableDll;

  // The answers of the optional exports, zero when one is missing.
  int IsLoadConfigFile() const { return MDVR_IsLoadConfigFile != nullptr ? MDVR_IsLoadConfigFile() : 0; }
  int IsEnableDll(int protocol, int factoryType, int mode) const {
    return MDVR_IsEnableDll != nullptr ? MDVR_IsEnableDll(protocol, factoryType, mode) : 0;
  }
};

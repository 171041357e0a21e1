// The holder of one client page plug-in: its "CP_" exports, each null until
// bound. Callers test a pointer before calling it and skip a missing export.
#pragma once

#include "PluginEntity.h"

#include <atlstr.h>

using FN_CP_Initialize = int(WINAPI*)();
using FN_CP_UnInitialize = int(WINAPI*)();
using FN_CP_SetCompetence = int(WINAPI*)();
using FN_CP_SetThemePath = int(WINAPI*)();
using FN_CP_SetLangPath = int(WINAPI*)(const char* langName);
using FN_CP_OpenHandle = int(WINAPI*)(HWND parent, int* page);
using FN_CP_CloseHandle = int(WINAPI*)();
using FN_CP_SetDevList = int(WINAPI*)(int page, const void* vehicles, int count);
using FN_CP_MoveWnd = int(WINAPI*)(int page);
using FN_CP_SetURL = int(WINAPI*)(const WCHAR* url, int reserved);
using FN_CP_MSG = int(WINAPI*)(int code, int reserved, void* data);
using FN_CP_Test = int(WINAPI*)();
using FN_CP_SetMoudle = int(WINAPI*)(HMODULE module);
using FN_CP_GetPluginText = int(WINAPI*)(WCHAR* buffer, int size);

class CPluginReportEntity : public CPluginEntity {
 public:
  CPluginReportEntity();
  ~CPluginReportEntity() override;

  // CP_Initialize is required; the next eleven exports up to CP_Test are
  // optional.
  int GetProcs() override;
  int ClearProcs() override;
  // The four exports past CP_Test, which only the registry's loader binds.
  void BindLoaderProcs();

  FN_CP_Initialize CP_Initialize;
  FN_CP_UnInitialize CP_UnInitialize;
  FN_CP_SetCompetence CP_SetCompetence;
  FN_CP_SetThemePath CP_SetThemePath;
  FN_CP_SetLangPath CP_SetLangPath;
  FN_CP_OpenHandle CP_OpenHandle;
  FN_CP_CloseHandle CP_CloseHandle;
  FN_CP_SetDevList CP_SetDevList;
  FN_CP_MoveWnd CP_MoveWnd;
  FN_CP_SetURL CP_SetURL;
  FN_CP_MSG CP_MSG;
  FN_CP_Test CP_Test;
  FN_CP_SetMoudle CP_SetMoudle;
  FN_CP_GetPluginText CP_GetPluginBtnCaption;
  FN_CP_GetPluginText CP_GetPluginBtnNormalImg;
  FN_CP_GetPluginText CP_GetPluginBtnOverImg;

 private:
  CString m_strUnused;
};

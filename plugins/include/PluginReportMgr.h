// The registry of the loaded client page plug-ins, by plug-in index. Each
// sub-folder "riziravevi_*" of the page folder holds one plug-in; its index
// is its position among the folder's matching entries.
#pragma once

#include <atlstr.h>

#include <map>

class CPluginReportEntity;

class CPluginReportMgr {
 public:
  enum { kButtonTextSize = 260 };

  CPluginReportMgr() = default;
  ~CPluginReportMgr();
  CPluginReportMgr(const CPluginReportMgr&) = delete;
  CPluginReportMgr& operator=(const CPluginReportMgr&) = delete;

  // The process-wide registry, made before the main window.
  static void Create();
  static CPluginReportMgr* GetInstance();

  void ScanFolders(const CString& folder);
  int GetCount() const { return m_nCount; }
  CPluginReportEntity* FindEntity(int index) const;
  CString GetPluginName(int index) const;
  void UnloadAll();

  // The plug-in's button texts, each empty when it lacks the export.
  CString GetBtnCaption(int index) const;
  CString GetBtnNormalImg(int index) const;
  CString GetBtnOverImg(int index) const;

 private:
  void LoadFolder(const CString& folder);

  std::map<int, CPluginReportEntity*> m_Entities;
  int m_nCount = 0;
  std::map<int, CString> m_Names;
  int m_nScanned = 0;
};

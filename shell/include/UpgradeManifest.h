// The client upgrade manifest "upgrade.ini" in the program folder: the
// product's version, and one section per installed file.
#pragma once

#include <windows.h>
#include <atlstr.h>

#include <map>
#include <string>

struct tagUpgradeProduct {
  char szVersion[32];
  char szSha1[128];
  char szKeyModule[32];
};

struct tagUpgradeFile {
  char szName[32];
  char szVersion[128];
  char szPath[128];
  char szSha1[128];
  int32_t nFileLength;
  int32_t nMainVer;
  int32_t nFunVer;
  int32_t nFunSubVer;
};

class CUpgradeManifest {
 public:
  CUpgradeManifest();

  // The product name and whether Read scans for the newest installer (empty
  // and 0 in this program).
  void SetProduct(const CString& name, BOOL scanInstaller);
  // `folder` ends with a backslash.
  void Read(const CString& folder);
  void Write();
  void Clear() { m_mapFiles.clear(); }
  // The leading decimal number of [PRODUCT] VERSION, 0 without one.
  int GetVersion() const;

  BOOL GetFileLength(const CString& name, int* length) const;
  BOOL GetFileVersion(const CString& name, CString& version) const;
  int IsFileVersionDifferent(const CString& name, const CString& version) const;
  void SetFileInfo(const tagUpgradeFile& file);

  tagUpgradeFile GetInstallerInfo() const { return m_Installer; }
  CString GetPageAddress() const { return m_strPageAddress; }
  int GetMainVersion() const { return m_nMainVer; }
  int GetFunVersion() const { return m_nFunVer; }
  int GetFunSubVersion() const { return m_nFunSubVer; }
  int GetFileCount() const { return static_cast<int>(m_mapFiles.size()); }
  const tagUpgradeFile* FindFile(const std::string& ansiName) const;
  CString GetManifestPath() const { return m_strManifestPath; }

 private:
  void ReadProduct();
  void ReadFileSection(const std::string& section);
  void ScanInstaller();

  CString m_strFolder;
  CString m_strManifestPath;
  CString m_strProductName;
  BOOL m_bScanInstaller = FALSE;
  tagUpgradeProduct m_Product;
  std::map<std::string, tagUpgradeFile> m_mapFiles;
  // This program scans no installer folder, so the record stays empty.
  tagUpgradeFile m_Installer;
  int m_nMainVer = -1;
  int m_nFunVer = -1;
  int m_nFunSubVer = -1;
  CString m_strPageAddress;
};

// CMRUComboBox: a skinned combo box whose items are a most-recently-used
// list kept in the application profile across runs.
#pragma once

#include <afxadv.h>

#include <memory>

#include "SkinComboBox.h"

class CMRUComboBox : public CSkinComboBox {
  DECLARE_DYNAMIC(CMRUComboBox)
 public:
  CMRUComboBox();
  ~CMRUComboBox() override;

  void SetSection(const CString& section);
  BOOL SetEntryFormat(const CString& format);
  int SetMaxEntries(int entries);
  BOOL SetAutoRefreshAfterAdd(BOOL flag);
  BOOL SetAutoSaveAfterAdd(BOOL flag);
  BOOL SetAutoSaveOnDestroy(BOOL flag);
  CString GetSection() const { return m_strSection; }
  CString GetEntryFormat() const { return m_strEntryFormat; }
  int GetMaxEntries() const { return m_nSize; }

  BOOL VerifyParams() const;
  BOOL AllocateMRU();
  BOOL LoadMRU();
  BOOL SaveMRU();
  BOOL AddToMRU(LPCTSTR text);
  void RemoveFromMRU(int index);
  void RemoveTextFromMRU(LPCTSTR text);
  void EmptyMRU();
  int FindInMRU(LPCTSTR text, BOOL exact) const;
  void RefreshCtrl();

  int GetMRUCount() const;
  CString GetMRUEntry(int index) const;
  // The part of an entry after its last backslash.
  static CString ShownText(const CString& entry);
  // The profile section of the list: the program folder and the section, backslashes as "#".
  CString ProfileSection() const;
  static CString ProfileSectionOf(const CString& section);

 private:
  BOOL m_bRebuild = FALSE;
  std::unique_ptr<CRecentFileList> m_pList;
  CString m_strSection;
  CString m_strEntryFormat;
  int m_nSize = 10;
  BOOL m_bSaveOnDestroy = TRUE;
  BOOL m_bSaveAfterAdd = FALSE;
  BOOL m_bRefreshAfterAdd = FALSE;
};

// CRecentFileList: a most-recently-used list of paths kept in the
// application profile under a section, one entry per path ("File1", ...).
#pragma once

#include <windows.h>

#include <vector>

#include "StringT.h"

#define AFX_ABBREV_FILENAME_LEN 30

class CRecentFileList {
 public:
  // `lpszEntryFormat` holds one %d, numbered from `nStart`.
  CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                  int nMaxDispLen = AFX_ABBREV_FILENAME_LEN);
  virtual ~CRecentFileList() = default;

  int GetSize() const { return m_nSize; }
  // Entries beyond the filled ones are empty strings.
  CString& operator[](int nIndex);

  // Puts the path first; a path already in the list (letter case and slash
  // direction ignored) moves there; the oldest drops out of a full list. A
  // bare name is taken as a file of the current folder.
  virtual void Add(LPCTSTR lpszPathName);
  virtual void Remove(int nIndex);
  // The entry shortened for a menu: without `lpszCurDir` when it lies there,
  // then to the display length with "..." for the middle folders.
  virtual BOOL GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir,
                              BOOL bAtLeastName = TRUE) const;
  virtual void ReadList();
  virtual void WriteList();

  CString m_strSectionName;
  CString m_strEntryFormat;
  UINT m_nStart;
  int m_nSize;
  int m_nMaxDisplayLength;

 private:
  CString EntryName(int index) const;

  std::vector<CString> m_arrNames;
};

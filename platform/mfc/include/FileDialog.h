// CFileDialog: the open and save file dialogs. The filter is given as
// "Label (*.txt)|*.txt|Other|*.x;*.y||".
#pragma once

#include "CommonDialog.h"
#include "Position.h"
#include "StringT.h"

class CFileDialog : public CCommonDialog {
 public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // IDOK or IDCANCEL.
  INT_PTR DoModal() override;

  // The chosen path; after a multiple selection, the folder.
  CString GetPathName() const;
  // The chosen file's name, its extension (without the dot) and its name
  // without the extension.
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  // The folder of the chosen file(s).
  CString GetFolderPath() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE; }

  // Walks the chosen files, one or several, as full paths.
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

  OPENFILENAME m_ofn{};

 protected:
  BOOL m_bOpenFileDialog;

 private:
  // True when the result holds "folder\0name\0name\0\0".
  bool HoldsSeveralFiles() const;

  CString filter_;      // with the '|' turned into '\0'
  CString defaultExt_;
  wchar_t fileName_[MAX_PATH]{};
  wchar_t fileTitle_[MAX_PATH]{};
};

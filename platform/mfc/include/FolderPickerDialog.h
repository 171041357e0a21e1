// CFolderPickerDialog: chooses a folder through the folder browser.
#pragma once

#include "FileDialog.h"

class CFolderPickerDialog : public CFileDialog {
 public:
  explicit CFolderPickerDialog(LPCTSTR lpszFolder = nullptr, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr,
                               DWORD dwSize = 0, BOOL fNonFileSystemFolders = FALSE);

  // IDOK with the folder in GetPathName and GetFolderPath, or IDCANCEL.
  INT_PTR DoModal() override;
  CString GetFolderPath() const { return GetPathName(); }

 private:
  static int CALLBACK SelectStartFolder(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);

  CString startFolder_;
};

// The folder-browse kit: the system's folder chooser, titled and opened at a
// given folder.
#pragma once

#include <afxwin.h>

class CXTPBrowseDialog {
 public:
  explicit CXTPBrowseDialog(CWnd* pParent = nullptr);

  void SetTitle(LPCTSTR title) { m_strTitle = title; }
  void SetSelPath(LPCTSTR path) { m_strSelPath = path; }
  // IDOK with the chosen folder in GetSelPath, else IDCANCEL.
  INT_PTR DoModal();
  CString GetSelPath() const { return m_strSelPath; }

 private:
  static int CALLBACK OnBrowseEvent(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);

  CWnd* m_pParent;
  CString m_strTitle;
  CString m_strSelPath;
};

// CMyEditBrowseCtrl: an edit with a browse button that opens an open-file
// dialog and tells its parent (WM_BROWSE_DONE) when a file was chosen.
#pragma once

#include <afxeditbrowsectrl.h>

enum { WM_BROWSE_DONE = 33793 };

class CMyEditBrowseCtrl : public CMFCEditBrowseCtrl {
  DECLARE_DYNAMIC(CMyEditBrowseCtrl)
 public:
  CMyEditBrowseCtrl() = default;

  void SetTitle(const CString& title) { m_strTitle = title; }
  void SetFilter(const CString& filter) { m_strFilter = filter; }
  const CString& GetFilter() const { return m_strFilter; }

  void OnBrowse() override;
  BOOL OnIllegalFileName(CString& strFileName) override;

 private:
  CString m_strTitle;
  CString m_strFilter = L"All Files (*.*)|*.*||";
};

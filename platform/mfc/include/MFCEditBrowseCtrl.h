// CMFCEditBrowseCtrl: an edit with a browse button in its non-client area,
// right of the text. The button opens a file or folder dialog, or calls
// OnBrowse of a derived class.
#pragma once

#include <commdlg.h>
#include <shlobj.h>
#include <tchar.h>

#include "DC.h"
#include "Edit.h"

class CMFCEditBrowseCtrl : public CEdit {
  DECLARE_DYNAMIC(CMFCEditBrowseCtrl)
 public:
  enum BrowseMode { BrowseMode_None, BrowseMode_Default, BrowseMode_File, BrowseMode_Folder };

  CMFCEditBrowseCtrl() = default;
  ~CMFCEditBrowseCtrl() override;

  void EnableBrowseButton(BOOL bEnable = TRUE, LPCTSTR szLabel = _T("..."));
  void EnableFileBrowseButton(LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFilter = nullptr,
                              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  void EnableFolderBrowseButton(LPCTSTR szTitle = nullptr, UINT ulFlags = BIF_RETURNONLYFSDIRS);
  // The button shows the icon, centred, in place of its label; the control
  // destroys it when `bAutoDestroy`. Null goes back to the label.
  void SetBrowseButtonImage(HICON hIcon, BOOL bAutoDestroy = TRUE);
  BrowseMode GetMode() const { return m_Mode; }

  // Opens the dialog of the mode; the chosen path becomes the text.
  virtual void OnBrowse();
  virtual void OnDrawBrowseButton(CDC* pDC, CRect rect, BOOL bIsButtonPressed, BOOL bIsButtonHot);
  // Lays the button out again after the mode or the label changed.
  virtual void OnChangeLayout();
  // Called after a browse changed the text.
  virtual void OnAfterUpdate() {}
  // The text holds characters no file name may hold: FALSE stops the browse.
  virtual BOOL OnIllegalFileName(CString& strFileName);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  BrowseMode m_Mode = BrowseMode_None;
  CString m_strLabel = _T("...");
  CString m_strDefFileExt;
  CString m_strFileFilter;
  DWORD m_dwFileDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  CString m_strFolderBrowseTitle;
  UINT m_ulBrowseFolderFlags = BIF_RETURNONLYFSDIRS;
  int m_nBrowseButtonWidth = 20;
  CRect m_rectBtn;  // window coordinates (origin at the window's top left)
  BOOL m_bIsButtonPressed = FALSE;
  BOOL m_bIsButtonCaptured = FALSE;
  HICON m_hButtonIcon = nullptr;
  BOOL m_bOwnsButtonIcon = FALSE;

 private:
  void BrowseForFile();
  void BrowseForFolder();
  void TakeBrowsedText(const CString& path);
  BOOL ButtonHitFromScreen(CPoint screen) const;
  void RedrawButton();
  void EndButtonCapture();
};

// The download window. Run modally around one file download, it shows that
// a download runs, offers to stop it and ends with IDOK once the file is
// written (IDCANCEL otherwise). Hidden, it hosts the main window's snapshot
// downloads: WM_TASK_PROGRESS starts the download object it carries, which
// reports its outcome to the window's parent.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "strell.h"

class CDownFile;
class CDownObject;

// The messages of the modal download: wParam the code, lParam its parameter.
constexpr UINT WM_DOWNLOAD_FILE_MSG = 5120;

class CDlgDownload : public CDlgPopupBase {
 public:
  enum { IDD = 177 };
  enum { IDC_TEXT = 1110 };
  explicit CDlgDownload(CWnd* pParent = nullptr);
  ~CDlgDownload() override;

  // For the modal use: the download (which stays the caller's), the file
  // and the local path. The dialog starts it as it opens.
  void SetDownFile(CDownFile* download, const RecFileInfo& file, const CString& localPath);

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  // wParam: the result message the object answers with; lParam: the object,
  // which stays its sender's.
  afx_msg LRESULT OnTaskProgress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDownloadMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  int StartDownFile();
  void StopDownFile();

  CWnd* m_pNotify;
  CCxTextButton m_btnStop;
  CDownFile* m_pDownFile = nullptr;
  RecFileInfo m_FileInfo{};
  CString m_strLocalPath;
  // A download that fails with -4 is started once more.
  int m_nRetries = 1;
};

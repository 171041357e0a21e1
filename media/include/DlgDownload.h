// The download window. So far the hidden host of the main window's snapshot
// downloads: WM_TASK_PROGRESS starts the download object it carries, which
// reports its outcome to the window's parent.
#pragma once

#include "DlgPopupBase.h"

class CDownObject;

class CDlgDownload : public CDlgPopupBase {
 public:
  enum { IDD = 177 };
  explicit CDlgDownload(CWnd* pParent = nullptr);

 protected:
  // wParam: the result message the object answers with; lParam: the object,
  // which stays its sender's.
  afx_msg LRESULT OnTaskProgress(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CWnd* m_pNotify;
};

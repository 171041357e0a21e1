// The record search results window. So far its background and the one-off
// repaint of timer 3; the file lists and the timeline come with the search.
#pragma once

#include <afxwin.h>

class CDlgRecSearchInfo : public CDialog {
 public:
  enum { IDD = 338 };
  explicit CDlgRecSearchInfo(CWnd* pParent = nullptr);

 protected:
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()
};

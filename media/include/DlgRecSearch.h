// The record search pane, the main window's record tab. So far its results
// window and the hidden track/record switch panel; the search conditions and
// the playback window come with the search itself.
#pragma once

#include <afxwin.h>

class CDlgRecSearchInfo;
class CDlgTizoResAndBack;

class CDlgRecSearch : public CDialog {
 public:
  enum { IDD = 182 };
  // The results window's one-off repaint after the pane or the main window
  // comes forward.
  enum { TIMER_RESULTS_REPAINT = 3, RESULTS_REPAINT_MS = 100 };

  explicit CDlgRecSearch(CWnd* pParent = nullptr);
  ~CDlgRecSearch() override;
  CDlgRecSearch(const CDlgRecSearch&) = delete;
  CDlgRecSearch& operator=(const CDlgRecSearch&) = delete;

  CDlgRecSearchInfo* GetSearchInfo() const { return m_pSearchInfo; }

 protected:
  BOOL OnInitDialog() override;
  // Enter and Escape never close the pane.
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void RecalcLayout();

  CDlgRecSearchInfo* m_pSearchInfo;
  CDlgTizoResAndBack* m_pTizoResAndBack;
};

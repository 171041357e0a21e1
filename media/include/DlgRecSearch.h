// The record search pane, the main window's record tab: the search
// conditions, the results window and the hidden track/record switch panel,
// with the messages between them relayed here (sent, so each has been
// handled when the relay returns).
#pragma once

#include <afxwin.h>

#include "SplitBar.h"

class CDlgRecSearchCondition;
class CDlgRecPlayback;
class CDlgRecSearchInfo;
class CDlgTizoResAndBack;

class CDlgRecSearch : public CDialog {
 public:
  enum { IDD = 182 };
  // The results window's one-off repaint after the pane or the main window
  // comes forward.
  enum { TIMER_RESULTS_REPAINT = 3, RESULTS_REPAINT_MS = 100 };
  // The split line beside the conditions (templates other than 1).
  enum { kSplitLineWidth = 3, kSplitMin = 200, kSplitMax = 500 };

  explicit CDlgRecSearch(CWnd* pParent = nullptr);
  ~CDlgRecSearch() override;
  CDlgRecSearch(const CDlgRecSearch&) = delete;
  CDlgRecSearch& operator=(const CDlgRecSearch&) = delete;

  CDlgRecSearchInfo* GetSearchInfo() const { return m_pSearchInfo; }
  CDlgRecSearchCondition* GetCondition() const { return m_pCondition; }
  CDlgRecPlayback* GetPlayback() const { return m_pPlayback; }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Enter and Escape never close the pane.
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnSearchFile(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPictureQuery(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVehicleSelected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSearchAlarmType(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSearchReset(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSearchBusy(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayFile(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayFiles(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayStop(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayOptions1078(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowPicture(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayLocalFile(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void RecalcLayout();
  // False when there is no results window to take the message.
  bool RelayToResults(UINT message, WPARAM wParam, LPARAM lParam);

  CDlgRecSearchCondition* m_pCondition;
  CDlgRecSearchInfo* m_pSearchInfo;
  CDlgRecPlayback* m_pPlayback;
  CDlgTizoResAndBack* m_pTizoResAndBack;
  // The conditions' width as the user dragged it; 0 until then.
  int m_nDraggedWidth;
  CSplitBar m_SplitBar;
};

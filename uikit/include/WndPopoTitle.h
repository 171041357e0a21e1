// The title bar (caption and close button) and the bottom bar of a pop-up:
// gradient strips that let the user drag the pop-up.
#pragma once

#include <afxwin.h>

#include "CxButton.h"

class CWndPopoTitle : public CWnd {
  DECLARE_DYNAMIC(CWndPopoTitle)
 public:
  enum { IDC_CLOSE_BUTTON = 2000 };

  explicit CWndPopoTitle(BOOL bottomBar = FALSE) : m_bBottom(bottomBar) {}

  BOOL IsBottomBar() const { return m_bBottom; }
  CCxButton& GetCloseButton() { return m_btnClose; }
  BOOL IsDragging() const { return m_bDragging; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void MoveParentToCursor();

  CCxButton m_btnClose;
  BYTE m_bDragging = 0;
  CPoint m_ptLast;
  BOOL m_bBottom;
};

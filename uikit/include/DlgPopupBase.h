// CDlgPopupBase: the common look of the client's pop-up dialogs: borderless
// with a drop shadow, a 30-pixel gradient title bar with caption and close
// button, a 10-pixel bottom bar, a 1-pixel border and the skin's body colour.
// Subclasses draw in DrawClient and place their controls in OnSizeClient.
#pragma once

#include <afxwin.h>

#include "WndPopoTitle.h"
#include "WndShadow.h"

// Posted to the thread's main window when a pop-up closes (wParam 16) and when
// it is destroyed (wParam 2), so the main window takes the busy window down.
#define WM_WAITING_WINDOW_DONE 10240

class CDlgPopupBase : public CDialog {
  DECLARE_DYNAMIC(CDlgPopupBase)
 public:
  enum { IDC_POPUP_BAR = 300 };
  enum { kTitleHeight = 30, kBottomHeight = 10 };

  CDlgPopupBase(UINT nIDTemplate, CWnd* pParent = nullptr);
  ~CDlgPopupBase() override;

  virtual int OnCreatePopup(LPCREATESTRUCT lpCreateStruct) { return 0; }
  virtual void DrawClient(CDC* pDC) {}
  virtual void OnSizeClient(UINT nType, int cx, int cy) {}
  // Moves the window's top-left corner to (x, y) of its parent, keeping its size.
  virtual void MoveCtrl(int x, int y, CWnd* pWnd);

  CWndPopoTitle& GetTitleBar() { return m_wndTitle; }
  CWndPopoTitle& GetBottomBar() { return m_wndBottom; }
  CWndShadow& GetShadow() { return m_shadow; }

 protected:
  BOOL OnInitDialog() override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void PlaceBars(int cx, int cy);
  static void PostToMainWindow(WPARAM code);

  CWndPopoTitle m_wndTitle;
  CWndPopoTitle m_wndBottom{TRUE};
  CWndShadow m_shadow;
  CBrush m_brushCtrl;
};

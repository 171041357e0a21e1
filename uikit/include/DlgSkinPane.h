// CDlgSkinPane: a child pane of the main window that paints its skin
// background off-screen, without flicker, and keeps Esc and Enter away from
// the dialog's key handling. Subclasses draw their background in DrawBk.
#pragma once

#include <afxwin.h>

class CDlgSkinPane : public CDialog {
  DECLARE_DYNAMIC(CDlgSkinPane)
 public:
  explicit CDlgSkinPane(UINT nIDTemplate, CWnd* pParent = nullptr);
  ~CDlgSkinPane() override;

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  // `pDC` covers the client area at its own origin.
  virtual void DrawBk(CDC* pDC) = 0;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};

// Keeps Esc and Enter away from a dialog's key handling.
bool IsDialogEscOrEnter(const MSG* msg);

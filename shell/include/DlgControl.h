// The left control pane of the client area; it hosts the navigation pane.
#pragma once

#include "DlgSkinPane.h"

class CDlgPaneNav;

class CDlgControl : public CDlgSkinPane {
 public:
  enum { IDD = 132 };
  explicit CDlgControl(CWnd* pParent = nullptr);
  ~CDlgControl() override;

  CDlgPaneNav* GetPaneNav() const { return m_pPaneNav; }

 protected:
  BOOL OnInitDialog() override;
  void DrawBk(CDC* pDC) override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CDlgPaneNav* m_pPaneNav = nullptr;
};

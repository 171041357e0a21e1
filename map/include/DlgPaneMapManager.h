// The map manager of the client area: it holds the main map pane.
#pragma once

#include "DlgSkinPane.h"

class CDlgPaneMapManager : public CDlgSkinPane {
 public:
  enum { IDD = 310 };
  explicit CDlgPaneMapManager(CWnd* pParent = nullptr) : CDlgSkinPane(IDD, pParent) {}

 protected:
  void DrawBk(CDC* pDC) override;
};

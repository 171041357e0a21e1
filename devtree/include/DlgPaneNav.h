// The navigation pane of the control pane: it will hold the device tree and its mode buttons.
#pragma once

#include "DlgSkinPane.h"

class CDlgPaneNav : public CDlgSkinPane {
 public:
  enum { IDD = 199 };
  explicit CDlgPaneNav(CWnd* pParent = nullptr) : CDlgSkinPane(IDD, pParent) {}

 protected:
  void DrawBk(CDC* pDC) override;
};

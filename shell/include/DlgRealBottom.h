// The status bar of the main window; made hidden.
#pragma once

#include "DlgSkinPane.h"

class CDlgRealBottom : public CDlgSkinPane {
 public:
  enum { IDD = 378 };
  explicit CDlgRealBottom(CWnd* pParent = nullptr) : CDlgSkinPane(IDD, pParent) {}

 protected:
  void DrawBk(CDC* pDC) override;
};

// The bottom bar of the main window.
#pragma once

#include "DlgSkinPane.h"

class CDlgBottom : public CDlgSkinPane {
 public:
  enum { IDD = 288 };
  explicit CDlgBottom(CWnd* pParent = nullptr) : CDlgSkinPane(IDD, pParent) {}

 protected:
  void DrawBk(CDC* pDC) override;
};

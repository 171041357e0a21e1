// The top bar of the main window (and, in the title-bar template, the side bar).
#pragma once

#include "DlgSkinPane.h"

class CDlgTopTag : public CDlgSkinPane {
 public:
  enum { IDD = 261 };
  explicit CDlgTopTag(CWnd* pParent = nullptr) : CDlgSkinPane(IDD, pParent) {}

 protected:
  void DrawBk(CDC* pDC) override;
};

// The preview pane: the tabs of video cells of the client area.
#pragma once

#include "DlgSkinPane.h"

class CDlgPanePreview : public CDlgSkinPane {
 public:
  enum { IDD = 186 };
  explicit CDlgPanePreview(CWnd* pParent = nullptr) : CDlgSkinPane(IDD, pParent) {}

 protected:
  void DrawBk(CDC* pDC) override;
};

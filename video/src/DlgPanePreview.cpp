#include "DlgPanePreview.h"

#include "UIManager.h"

void CDlgPanePreview::DrawBk(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CUIManager::Instance().DrawPaneCamBk(pDC, client);
}

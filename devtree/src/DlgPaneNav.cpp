#include "DlgPaneNav.h"

#include "UIManager.h"

void CDlgPaneNav::DrawBk(CDC* pDC) {
  CUIManager::Instance().DrawPaneNavBk(pDC, this);
}

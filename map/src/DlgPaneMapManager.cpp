#include "DlgPaneMapManager.h"

#include "UIManager.h"

void CDlgPaneMapManager::DrawBk(CDC* pDC) {
  CUIManager::Instance().DrawMainWndBk(pDC, this);
}

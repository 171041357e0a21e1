#include "DlgRealBottom.h"

#include "UIManager.h"

void CDlgRealBottom::DrawBk(CDC* pDC) {
  CUIManager::Instance().DrawMainWndBk(pDC, this);
}

#include "DlgBottom.h"

#include "UIManager.h"

void CDlgBottom::DrawBk(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CUIManager::Instance().DrawBottomBarBk(pDC, client);
}

#include "DlgTopTag.h"

#include "UIManager.h"

void CDlgTopTag::DrawBk(CDC* pDC) {
  CUIManager::Instance().DrawTopTagBk(pDC, this);
}

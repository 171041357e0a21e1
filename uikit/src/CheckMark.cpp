#include "CheckMark.h"

void DrawCheckMark(CDC* pDC, const CRect& box, COLORREF color) {
  CPen pen(PS_SOLID, 1, color);
  CPen* oldPen = pDC->SelectObject(&pen);
  int x = box.left + 9, y = box.top + 3;
  for (int i = 0; i < 4; ++i, --x, ++y) {
    pDC->MoveTo(x, y);
    pDC->LineTo(x, y + 3);
  }
  for (int i = 0; i < 3; ++i, --x, --y) {
    pDC->MoveTo(x, y);
    pDC->LineTo(x, y + 3);
  }
  pDC->SelectObject(oldPen);
}

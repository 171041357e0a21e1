// The tick of the kit's list check boxes: seven vertical strokes of 3 pixels,
// four stepping down-left from (box left + 9, box top + 3), then three
// stepping up-left, drawn with a 1-pixel pen.
#pragma once

#include <afxwin.h>

void DrawCheckMark(CDC* pDC, const CRect& box, COLORREF color);

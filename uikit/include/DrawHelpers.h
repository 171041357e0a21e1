// Small drawing and layout tools of the skinned windows.
#pragma once

#include <afxwin.h>

#include <initializer_list>

// Vertical two-colour gradient; nothing for no DC or an empty rectangle.
void DrawGradientV(CDC* pDC, const CRect& rect, COLORREF top, COLORREF bottom);
// A 1-pixel line; the end point is not drawn.
void DrawLine(CDC* pDC, CPoint from, CPoint to, COLORREF color);
void FillRectColor(CDC* pDC, const CRect& rect, COLORREF color);
void FillWndBk(CDC* pDC, CWnd* pWnd, COLORREF color);
void FrameWndRect(CWnd* pWnd, CDC* pDC, COLORREF color);
void DrawFilledEllipse(CDC* pDC, const CRect& rect, COLORREF color);
// A rounded window region over the client rectangle, corners 6 by 6.
void SetRoundWndRgn(CWnd* pWnd);
void MoveWndTo(int x, int y, CWnd* pWnd);
// Lays the children out in one row centred near the parent's bottom (12
// pixels above it), 15 pixels apart for three, 30 for two, 5 otherwise;
// nothing moves when the row is wider than the parent.
void CenterCtrlsAtBottom(HWND hParent, std::initializer_list<CWnd*> children);

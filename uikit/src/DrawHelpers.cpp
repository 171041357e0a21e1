#include "DrawHelpers.h"

#include <vector>

namespace {

TRIVERTEX Vertex(int x, int y, COLORREF color) {
  TRIVERTEX vertex{};
  vertex.x = x;
  vertex.y = y;
  vertex.Red = static_cast<COLOR16>(GetRValue(color) << 8);
  vertex.Green = static_cast<COLOR16>(GetGValue(color) << 8);
  vertex.Blue = static_cast<COLOR16>(GetBValue(color) << 8);
  vertex.Alpha = 0;
  return vertex;
}

int RowGap(size_t count) {
  if (count == 3) return 15;
  if (count == 2) return 30;
  return 5;
}

}  // namespace

void DrawGradientV(CDC* pDC, const CRect& rect, COLORREF top, COLORREF bottom) {
  if (!pDC || !pDC->GetSafeHdc() || rect.IsRectEmpty()) return;
  TRIVERTEX vertices[2] = {Vertex(rect.left, rect.top, top), Vertex(rect.right, rect.bottom, bottom)};
  GRADIENT_RECT mesh{0, 1};
  pDC->GradientFill(vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

void DrawLine(CDC* pDC, CPoint from, CPoint to, COLORREF color) {
  CPen pen(PS_SOLID, 1, color);
  CPen* old = pDC->SelectObject(&pen);
  pDC->MoveTo(from);
  pDC->LineTo(to);
  pDC->SelectObject(old);
}

void FillRectColor(CDC* pDC, const CRect& rect, COLORREF color) {
  CBrush brush(color);
  pDC->FillRect(&rect, &brush);
}

void FillWndBk(CDC* pDC, CWnd* pWnd, COLORREF color) {
  if (!pWnd) return;
  CRect client;
  pWnd->GetClientRect(&client);
  FillRectColor(pDC, client, color);
}

void FrameWndRect(CWnd* pWnd, CDC* pDC, COLORREF color) {
  CRect client;
  pWnd->GetClientRect(&client);
  CBrush brush(color);
  pDC->FrameRect(&client, &brush);
}

void DrawFilledEllipse(CDC* pDC, const CRect& rect, COLORREF color) {
  CPen pen(PS_SOLID, 1, color);
  CBrush brush(color);
  CPen* oldPen = pDC->SelectObject(&pen);
  CBrush* oldBrush = pDC->SelectObject(&brush);
  pDC->Ellipse(&rect);
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
}

void SetRoundWndRgn(CWnd* pWnd) {
  CRect client;
  pWnd->GetClientRect(&client);
  HRGN region = CreateRoundRectRgn(client.left, client.top, client.right + 1, client.bottom + 1, 6, 6);
  pWnd->SetWindowRgn(region, TRUE);
}

void MoveWndTo(int x, int y, CWnd* pWnd) {
  CRect rect;
  pWnd->GetWindowRect(&rect);
  pWnd->MoveWindow(x, y, rect.Width(), rect.Height(), TRUE);
}

void CenterCtrlsAtBottom(HWND hParent, std::initializer_list<CWnd*> children) {
  CRect parent;
  ::GetClientRect(hParent, &parent);
  const int gap = RowGap(children.size());
  std::vector<CRect> sizes;
  int total = 0;
  for (CWnd* child : children) {
    CRect client;
    child->GetClientRect(&client);
    sizes.push_back(client);
    total += client.Width() + gap;
  }
  const int offset = (parent.Width() + gap - total) / 2;
  if (offset <= 0) return;
  int x = parent.left + offset;
  size_t index = 0;
  for (CWnd* child : children) {
    const CRect& size = sizes[index++];
    child->MoveWindow(x, parent.bottom - 12 - size.Height(), size.Width(), size.Height(), TRUE);
    x += size.Width() + gap;
  }
}
